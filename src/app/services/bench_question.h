// The question before bench mode writes to its first board.
#pragma once

#include "config_profile.h"
#include "list_question_box.h"

namespace qlx::ui {

inline const QString kStartBenchButton = QStringLiteral("Iniciar modo bancada");

// "Iniciar modo bancada" or "Voltar" before bench mode touches any board: the profile by its file
// and SHA-256, and one row per field it sets on every board, with the value it sets (the name
// only with `withName`; otherwise each board keeps its own).
ListQuestion benchStartQuestion(const ConfigProfile& profile, bool withName);

}  // namespace qlx::ui
