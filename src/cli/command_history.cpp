// Shows the history of writes kept on this computer, written as it is read: a history of any
// size goes out in pieces, never whole in memory.
#include <QJsonDocument>
#include <QJsonObject>

#include "commands.h"
#include "counted_text.h"
#include "exit_codes.h"
#include "history_check_rows.h"
#include "history_rows.h"
#include "history_summary.h"
#include "output_format.h"

namespace qlx::cli {

namespace {

// How much output gathers before it goes to the terminal.
constexpr qsizetype kOutputPiece = qsizetype{64} * 1024;

enum class HistoryForm { lines, json, csv };

HistoryForm formOf(const Invocation& invocation) {
    return invocation.has(QStringLiteral("json"))  ? HistoryForm::json
           : invocation.has(QStringLiteral("csv")) ? HistoryForm::csv
                                                   : HistoryForm::lines;
}

// The measurement checks: a board's few a day, read whole.
int showChecks(const CommandRun& run, const history::HistoryFilter& filter) {
    QString problem;
    const QList<history::StoredCheck> checks = run.history->checks(filter, &problem);
    if (!problem.isEmpty()) {
        run.terminal.problem(QStringLiteral("histórico: ") + problem);
        return kLinkFailure;
    }
    switch (formOf(run.invocation)) {
        case HistoryForm::json:
            run.terminal.data(QJsonDocument(history::checksJson(checks)).toJson());
            break;
        case HistoryForm::csv:
            run.terminal.data(history::checksCsv(checks, CsvLineEnd::lf));
            break;
        case HistoryForm::lines:
            run.terminal.lines(checks.isEmpty()
                                   ? QStringList{QStringLiteral("nenhuma verificação no histórico")}
                                   : history::checkLines(checks));
            break;
    }
    return kSuccess;
}

// One line for a source's chains: whole, how much; or the first break.
QString verdictLine(const QString& source, const history::ChainVerdict& verdict) {
    if (verdict.intact()) {
        return QStringLiteral("%1: íntegro, %2 de %3")
            .arg(source,
                 counted(verdict.entries, QStringLiteral("entrada"), QStringLiteral("entradas")),
                 counted(verdict.stations, QStringLiteral("estação"), QStringLiteral("estações")));
    }
    return source + QStringLiteral(": ") + verdict.text;
}

// The chains of the local file and, when one is used, of the server.
int verifyHistory(const CommandRun& run) {
    int exitCode = kSuccess;
    const auto verified = [&](const QString& source,
                              const std::optional<history::ChainVerdict>& verdict,
                              const QString& problem) {
        if (!verdict) {
            run.terminal.problem(
                QStringLiteral("%1 não pôde ser conferido: %2").arg(source, problem));
            exitCode = worstOf(exitCode, kLinkFailure);
            return;
        }
        run.terminal.lines({verdictLine(source, *verdict)});
        if (!verdict->intact()) {
            exitCode = worstOf(exitCode, kHistoryBroken);
        }
    };
    QString problem;
    std::optional<history::ChainVerdict> verdict = run.history->verifyLocalChain(&problem);
    verified(QStringLiteral("Histórico local"), verdict, problem);
    problem.clear();
    verdict = run.history->verifyServerChain(&problem);
    if (verdict || !problem.isEmpty()) {
        verified(QStringLiteral("Histórico do servidor"), verdict, problem);
    }
    return exitCode;
}

}  // namespace

int showHistory(const CommandRun& run) {
    if (run.history == nullptr || !run.history->localProblem().isEmpty()) {
        return kLinkFailure;  // already said why
    }
    if (run.invocation.has(QStringLiteral("verify"))) {
        return verifyHistory(run);
    }
    history::HistoryFilter filter;
    filter.configurations = false;  // the rows show what each field became, not the whole
    filter.serialNumber = run.invocation.value(QStringLiteral("serial"));
    if (run.invocation.has(QStringLiteral("since"))) {
        filter.since = QDate::fromString(run.invocation.value(QStringLiteral("since")),
                                         QStringLiteral("yyyy-MM-dd"));
    }
    if (run.invocation.has(QStringLiteral("checks"))) {
        return showChecks(run, filter);
    }
    if (run.invocation.has(QStringLiteral("summary"))) {
        return showHistorySummary(run, filter);
    }
    const HistoryForm form = formOf(run.invocation);
    QByteArray piece;
    QStringList lines;
    const auto flush = [&run, &piece, &lines] {
        if (!piece.isEmpty()) {
            run.terminal.data(piece);
            piece.resize(0);  // keeps its room for the next piece
        }
        if (!lines.isEmpty()) {
            run.terminal.lines(lines);
            lines.clear();
        }
    };
    history::HistoryJsonArray entries(1);
    if (form == HistoryForm::json) {
        piece += "{\n    \"entries\": ";
        entries.open(piece);
    } else if (form == HistoryForm::csv) {
        piece += history::historyCsvHeader();
    }
    bool any = false;
    // Line feeds between rows on a terminal (the desktop tool's export keeps CR LF), and the
    // cells' own bytes: a CR or a tab in a board's name is quoted, not escaped.
    const QString problem =
        run.history->forEachWrite(filter, [&](const history::StoredWrite& write) {
            any = true;
            if (form == HistoryForm::json) {
                entries.append(piece, write);
            } else if (form == HistoryForm::csv) {
                history::appendHistoryCsvRows(piece, write, CsvLineEnd::lf);
            } else {
                lines << history::historyLines(write);
            }
            if (piece.size() >= kOutputPiece || lines.size() >= kOutputPiece / 128) {
                flush();
            }
            return true;
        });
    if (!problem.isEmpty()) {
        flush();
        run.terminal.problem(QStringLiteral("histórico: ") + problem);
        return kLinkFailure;
    }
    if (form == HistoryForm::json) {
        // Sent by the sender's pass meanwhile or not, an entry listed here counts as waiting.
        const qint64 waiting = run.history->sendsToServer() ? run.history->waitingEntries() : -1;
        entries.close(piece);
        piece += ",\n    \"waitingForServer\": ";
        piece += waiting >= 0 ? QByteArray::number(waiting) : QByteArray("null");
        piece += "\n}\n";
    } else if (form == HistoryForm::csv) {
        piece += '\n';
    } else if (!any) {
        lines << QStringLiteral("nenhuma gravação no histórico");
    }
    flush();
    return kSuccess;  // how many entries wait is said once the sender's last pass is over
}

}  // namespace qlx::cli
