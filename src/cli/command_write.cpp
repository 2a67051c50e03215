// Checks the requested changes like the configuration page and saves them to the boards.
#include "board_session.h"
#include "commands.h"
#include "config_fields.h"
#include "exit_codes.h"
#include "field_validation.h"
#include "write_request.h"

namespace qlx::cli {

namespace {

struct Change {
    ConfigField field;
    QString from;
    QString to;
};

QString changeLine(const QString& port, const Change& change, const QString& outcome) {
    return QStringLiteral("%1: %2: %3 -> %4: %5")
        .arg(port, fieldLabel(change.field), change.from, change.to, outcome);
}

// One connected board: the configuration page's checks, then the save.
int writeBoard(const CommandRun& run, const QString& port, const WriteRequest& request) {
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
    for (const ConfigField field : differingFields()) {
        changes.append({field, boardText(field), editedText(field)});
    }
    if (request.dryRun) {
        for (const Change& change : changes) {
            run.terminal.line(changeLine(port, change, QStringLiteral("seria enviado")));
        }
        return kSuccess;
    }

    run.link.sendConfigToDevice();
    // A field the board acknowledged took its edited value over; the others still differ.
    const QList<ConfigField> unwritten = differingFields();
    for (const Change& change : changes) {
        const bool acknowledged = !unwritten.contains(change.field);
        run.terminal.line(
            changeLine(port, change,
                       acknowledged ? QStringLiteral("confirmado") : QStringLiteral("recusado")));
    }
    if (unwritten.isEmpty()) {
        return kSuccess;
    }
    run.terminal.problem(
        QStringLiteral("%1: a placa recusou ou não confirmou %2 de %3 campos; eles mantêm "
                       "os valores anteriores")
            .arg(port, QString::number(unwritten.size()), QString::number(changes.size())));
    return kFieldNotWritten;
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
    for (const QString& port : *ports) {
        const QString problem = connectBoard(run.link, port);
        if (!problem.isEmpty()) {
            run.terminal.problem(problem);
            worst = worstOf(worst, kLinkFailure);
            continue;
        }
        worst = worstOf(worst, writeBoard(run, port, checked.request));
        run.link.closePort();
    }
    return worst;
}

}  // namespace qlx::cli
