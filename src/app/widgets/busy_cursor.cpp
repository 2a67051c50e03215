// The busy pointer shown while serial work runs.
#include "busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace qlx::ui {

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace qlx::ui
