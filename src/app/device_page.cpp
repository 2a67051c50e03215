/*
 * Hands the parent to QWidget and stores the port name.
 */
#include "device_page.h"

namespace qlx::ui {

MenuParteDispositivo::MenuParteDispositivo(const QString& nomeDaPorta, QWidget* parent)
    : QWidget(parent), nomeDaPorta_(nomeDaPorta) {}

void MenuParteDispositivo::refresh() {}

}  // namespace qlx::ui
