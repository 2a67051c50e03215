// The question before a past configuration is written back to the board.
#include "restore_question.h"

#include "config_profile.h"
#include "history_texts.h"
#include "person_time.h"

namespace qlx::ui {

// Builds the question only; the caller shows it. `held` decides which fields get a row, while
// `shown` supplies just the text of the middle column, so a row can appear even where both texts
// read alike.
ListQuestion restoreQuestion(const FieldValues& held, const FieldValues& shown,
                             const FieldValues& target, const QString& reason) {
    ListQuestion question;
    question.title = QStringLiteral("Restaurar como encontrado");
    question.columns = {QStringLiteral("Campo"), QStringLiteral("Na placa agora"),
                        QStringLiteral("Restaurado")};
    const ConfigSendPlan plan = profilePlan(target, held, false);
    for (const BoardField field : kAllBoardFields) {
        if (plan.of(field)) {
            question.rows.append({fieldLabel(field), history::shownText(field, shown[field]),
                                  history::shownText(field, target[field])});
        }
    }
    question.text = QStringLiteral("Estes campos serão gravados na placa:");
    // The reason goes in front with its own line break, so it stands on a separate line above the
    // text; an empty one leaves no "Motivo:" line.
    if (!reason.isEmpty()) {
        question.text.prepend(QStringLiteral("Motivo: %1\n").arg(reason));
    }
    // The order matters: the two indexes below point into this list, where 0 restores and 1
    // cancels.
    question.buttons = {kRestoreButton, QStringLiteral("Cancelar")};
    question.defaultButton = 1;  // nothing is written on a stray Enter
    question.escapeButton = 1;
    return question;
}

QString restoreReason(const QDateTime& foundAt) {
    return QStringLiteral("Restaurado como encontrado em ") + personTime(foundAt);
}

}  // namespace qlx::ui
