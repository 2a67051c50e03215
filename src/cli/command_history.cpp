// Shows the history of writes kept on this computer.
#include <QJsonObject>

#include "commands.h"
#include "exit_codes.h"
#include "history_rows.h"
#include "output_format.h"

namespace qlx::cli {

int showHistory(const CommandRun& run) {
    if (run.history == nullptr || !run.history->localProblem().isEmpty()) {
        return kLinkFailure;  // already said why
    }
    history::HistoryFilter filter;
    filter.serialNumber = run.invocation.value(QStringLiteral("serial"));
    if (run.invocation.has(QStringLiteral("since"))) {
        filter.since = QDate::fromString(run.invocation.value(QStringLiteral("since")),
                                         QStringLiteral("yyyy-MM-dd"));
    }
    QString problem;
    const QList<history::StoredWrite> writes = run.history->writes(filter, &problem);
    if (!problem.isEmpty()) {
        run.terminal.problem(QStringLiteral("histórico: ") + problem);
        return kLinkFailure;
    }
    // Sent by the sender's pass meanwhile or not, an entry listed here counts as waiting.
    const qint64 waiting = run.history->sendsToServer() ? run.history->waitingEntries() : -1;
    if (run.invocation.has(QStringLiteral("json"))) {
        run.terminal.text(
            jsonText(QJsonObject{{QStringLiteral("entries"), history::historyJson(writes)},
                                 {QStringLiteral("waitingForServer"),
                                  waiting >= 0 ? QJsonValue(waiting) : QJsonValue()}}));
    } else if (run.invocation.has(QStringLiteral("csv"))) {
        // Line feeds between rows on a terminal (the desktop tool's export keeps CR LF), and the
        // cells' own bytes: a CR or a tab in a board's name is quoted, not escaped.
        run.terminal.data(history::historyCsv(writes, CsvLineEnd::lf) + '\n');
    } else {
        for (const QString& line : history::historyLines(writes)) {
            run.terminal.line(line);
        }
        if (writes.isEmpty()) {
            run.terminal.line(QStringLiteral("nenhuma gravação no histórico"));
        }
    }
    return kSuccess;  // how many entries wait is said once the sender's last pass is over
}

}  // namespace qlx::cli
