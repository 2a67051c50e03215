// The question before a past configuration is written back to the board.
#pragma once

#include "board_fields.h"
#include "list_question_box.h"

namespace qlx::ui {

inline const QString kRestoreButton = QStringLiteral("Restaurar");

// "Restaurar" or "Cancelar" a write of `target` to a board holding `held` (reals as their
// singles) and showing `shown`: one row per field it changes, as the board has it now and as
// restored. No rows when nothing would change.
ListQuestion restoreQuestion(const FieldValues& held, const FieldValues& shown,
                             const FieldValues& target);

}  // namespace qlx::ui
