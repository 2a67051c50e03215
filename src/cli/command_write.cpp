// Checks the requested changes like the configuration page and saves them to the boards.
#include "board_session.h"
#include "commands.h"
#include "config_fields.h"
#include "config_session.h"
#include "device_config_state.h"
#include "exit_codes.h"
#include "field_validation.h"
#include "write_capture.h"
#include "write_request.h"

namespace qlx::cli {

namespace {

struct Change {
    BoardField field;
    QString from;
    QString to;
};

QString changeLine(const QString& port, const Change& change, const QString& outcome) {
    return QStringLiteral("%1: %2: %3 -> %4: %5")
        .arg(port, fieldLabel(change.field), change.from, change.to, outcome);
}

// What the save left on the board for one field, as the field's line ends. A value that is
// neither the old nor the new one is shown as the board's value, which the read-back has set.
QString outcomeText(BoardField field, SavedField saved, bool interrupted) {
    switch (saved) {
        case SavedField::unchanged:
        case SavedField::acknowledged:
            return QStringLiteral("confirmado");
        case SavedField::newValueHeld:
            return QStringLiteral("a placa tem o novo valor (confirmação perdida)");
        case SavedField::previousValueHeld:
            return QStringLiteral("não gravado: a placa manteve o valor anterior");
        case SavedField::otherValueHeld:
            return QStringLiteral("não gravado: a placa tem ") + boardText(field);
        case SavedField::notReadBack:
            return interrupted ? QStringLiteral("sem confirmação: não lido de volta (interrompido)")
                               : QStringLiteral("sem confirmação: não foi possível ler de volta");
        case SavedField::notSent:
            break;
    }
    return QStringLiteral("não enviado (interrompido)");
}

// What went out and what the board holds, with one line on standard error for each kind of
// trouble; returns the board's exit code.
int reportSave(const CommandRun& run, const QString& port, const QList<Change>& changes,
               const ConfigSaveOutcome& outcome, bool interrupted) {
    qsizetype lost = 0;
    qsizetype notWritten = 0;
    qsizetype unknown = 0;
    qsizetype notSent = 0;
    for (const Change& change : changes) {
        const SavedField saved = outcome.at(fieldIndex(change.field));
        run.terminal.line(changeLine(port, change, outcomeText(change.field, saved, interrupted)));
        lost += saved == SavedField::newValueHeld ? 1 : 0;
        notWritten +=
            saved == SavedField::previousValueHeld || saved == SavedField::otherValueHeld ? 1 : 0;
        unknown += saved == SavedField::notReadBack ? 1 : 0;
        notSent += saved == SavedField::notSent ? 1 : 0;
    }
    const QString total = QString::number(changes.size());
    if (lost > 0) {
        run.terminal.problem(QStringLiteral("%1: %2 de %3 campos sem confirmação limpa; lidos de "
                                            "volta, a placa tem os novos valores")
                                 .arg(port, QString::number(lost), total));
    }
    if (notWritten > 0) {
        run.terminal.problem(
            QStringLiteral("%1: a placa não gravou %2 de %3 campos (conferido lendo de volta)")
                .arg(port, QString::number(notWritten), total));
    }
    if (unknown > 0) {
        run.terminal.problem(QStringLiteral("%1: %2 de %3 campos sem confirmação e sem leitura de "
                                            "volta; não se sabe o que a placa tem")
                                 .arg(port, QString::number(unknown), total));
    }
    if (interrupted) {
        run.terminal.problem(QStringLiteral("%1: interrompido (Ctrl+C); %2 de %3 campos não foram "
                                            "enviados")
                                 .arg(port, QString::number(notSent), total));
        return kInterrupted;
    }
    return notWritten + unknown > 0 ? kFieldNotWritten : kSuccess;
}

// One connected board: the configuration page's checks, then the save, checked by reading the
// configuration back when an acknowledgement is not clean.
int writeBoard(const CommandRun& run, const QString& port, const WriteRequest& request,
               bool& catchingInterrupts) {
    const QStringList problems = applyToEditedValues(request);
    if (!problems.isEmpty()) {
        for (const QString& problem : problems) {
            run.terminal.problem(port + QStringLiteral(": ") + problem);
        }
        run.terminal.problem(port + QStringLiteral(": nada foi enviado"));
        return kInvalidArguments;
    }
    // The save button's own test: valid changes are waiting.
    if (validateChanges()) {
        run.terminal.line(port + QStringLiteral(": nada a alterar"));
        return kSuccess;
    }

    QList<Change> changes;
    for (const BoardField field : differingFields()) {
        changes.append({field, boardText(field), editedText(field)});
    }
    if (request.dryRun) {
        for (const Change& change : changes) {
            run.terminal.line(changeLine(port, change, QStringLiteral("seria enviado")));
        }
        return kSuccess;
    }

    // From the first field on, Ctrl+C stops between fields, so what was done can be told;
    // before that it ends the program at once, with nothing sent.
    if (!catchingInterrupts && run.environment.catchInterrupts) {
        run.environment.catchInterrupts();
    }
    catchingInterrupts = true;
    const auto stopRequested = [&run] {
        return run.environment.stopRequested && run.environment.stopRequested();
    };
    const history::RecordedSave saved =
        history::recordedSave(run.history, QStringLiteral("qlx4200-cli"), state::planConfigSave(),
                              [&] { return saveConfigWithReadBack(run.link, stopRequested); });
    if (!saved.history.kept && !saved.history.problem.isEmpty()) {
        run.terminal.problem(port + QStringLiteral(": ") + history::notKeptWarning(saved.history));
    }
    return reportSave(run, port, changes, saved.outcome, stopRequested());
}

}  // namespace

int writeBoards(const CommandRun& run) {
    const CheckedRequest checked = checkWriteArguments(run.invocation);
    if (!checked.problems.isEmpty()) {
        for (const QString& problem : checked.problems) {
            run.terminal.problem(problem);
        }
        return kInvalidArguments;
    }
    const std::optional<QStringList> ports = chooseBoards(run.link, run.invocation, run.terminal);
    if (!ports) {
        return kLinkFailure;
    }
    int worst = kSuccess;
    bool catchingInterrupts = false;
    for (const QString& port : *ports) {
        const QString problem = connectBoard(run.link, port);
        if (!problem.isEmpty()) {
            run.terminal.problem(problem);
            worst = worstOf(worst, kLinkFailure);
            continue;
        }
        const int code = writeBoard(run, port, checked.request, catchingInterrupts);
        worst = worstOf(worst, code);
        run.link.closePort();
        if (code == kInterrupted) {
            break;  // the boards after this one are left as they are
        }
    }
    return worst;
}

}  // namespace qlx::cli
