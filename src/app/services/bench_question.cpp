// The question before bench mode writes to its first board.
#include "bench_question.h"

#include "bench_band.h"
#include "history_texts.h"

namespace qlx::ui {

// Builds the list question shown before a bench session: one row per board field with the
// profile's value as text, under a line naming the profile. Without withName the name row is left
// out and the text says that each board keeps its own.
ListQuestion benchStartQuestion(const ConfigProfile& profile, bool withName) {
    ListQuestion question;
    question.title = QStringLiteral("Modo bancada");
    question.columns = {QStringLiteral("Campo"), QStringLiteral("Valor gravado")};
    for (const BoardField field : kAllBoardFields) {
        if (field != BoardField::name || withName) {
            question.rows.append(
                {fieldLabel(field), history::shownText(field, profile.values[field])});
        }
    }
    question.text =
        benchProfileText(profile.origin.fileName, profile.origin.sha256) +
        QStringLiteral(
            "\nEm cada placa conectada, estes campos serão gravados e conferidos pela leitura "
            "de volta") +
        (withName ? QStringLiteral(":") : QStringLiteral("; o nome de cada placa é mantido:"));
    // The two indexes below point into this list, 1 being "Voltar", so reordering the buttons
    // means changing them too.
    question.buttons = {kStartBenchButton, QStringLiteral("Voltar")};
    question.defaultButton = 1;  // nothing is written on a stray Enter
    question.escapeButton = 1;
    return question;
}

}  // namespace qlx::ui
