// Declares the drawing of a board's report: the one part of the report that needs Qt Gui.
#pragma once

#include <QByteArray>

#include "board_report.h"

namespace qlx::report {

// The page as PDF, A4 (needs a QGuiApplication).
QByteArray reportPdf(const BoardReport& report);

}  // namespace qlx::report
