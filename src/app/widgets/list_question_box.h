// A question about several things at once: a table of them above the answer buttons.
#pragma once

#include "app_services.h"

namespace qlx::ui {

inline const QString kListQuestionBoxName = QStringLiteral("listQuestionBox");

// Puts `question` to the user in a box over `parent`'s window, with one table row per entry of
// `question.rows`; the window is locked until it is answered.
void listQuestionAsker(QWidget* parent, const ListQuestion& question,
                       std::function<void(int button)> answered);

}  // namespace qlx::ui
