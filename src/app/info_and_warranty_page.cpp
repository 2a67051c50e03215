/*
 * Hands the parent to QWidget and builds no content.
 */
#include "info_and_warranty_page.h"

namespace qlx::ui {

MenuParteInformacoesGarantia::MenuParteInformacoesGarantia(QWidget* parent) : QWidget(parent) {}

}  // namespace qlx::ui
