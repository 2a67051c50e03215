// Questions put to the user in a message box that keeps the window usable.
#pragma once

#include "app_services.h"

namespace qlx::ui {

// Puts a question to the user in a message box over `parent`'s window; the window stays usable
// unless the question locks it.
void messageBoxAsker(QWidget* parent, const Question& question,
                     std::function<void(int button)> answered);

}  // namespace qlx::ui
