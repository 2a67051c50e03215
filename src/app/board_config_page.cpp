/*
 * Builds the configuration page around a borrowed SerialManagement, which must outlive the page's
 * use of it.
 */
#include "board_config_page.h"

namespace qlx::ui {

MenuParteIndicacao::MenuParteIndicacao(SerialManagement& serialManagement, QWidget* parent)
    : QWidget(parent), serialManagement_(serialManagement) {}

}  // namespace qlx::ui
