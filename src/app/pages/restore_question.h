// The question before a past configuration is written back to the board.
#pragma once

#include <QDateTime>

#include "board_fields.h"
#include "list_question_box.h"

namespace qlx::ui {

inline const QString kRestoreButton = QStringLiteral("Restaurar");

// "Restaurar" or "Cancelar" a write of `target` to a board holding `held` (reals as their
// singles) and showing `shown`: one row per field it changes, as the board has it now and as
// restored, and the reason the write will be kept with. No rows when nothing would change.
ListQuestion restoreQuestion(const FieldValues& held, const FieldValues& shown,
                             const FieldValues& target, const QString& reason);

// The reason a restore proposes: "Restaurado como encontrado em <data>", the configuration's
// time in this computer's time zone (person_time.h).
QString restoreReason(const QDateTime& foundAt);

}  // namespace qlx::ui
