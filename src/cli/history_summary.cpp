// Makes the shift summary from the history's writes and checks, as a table, CSV or JSON.
#include "history_summary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

#include "board_fields.h"
#include "exit_codes.h"
#include "history_rows.h"
#include "measurement_check.h"
#include "person_time.h"
#include "qlx_version.h"

namespace qlx::cli {

namespace {

// Turns history records into a shift summary and prints it. showHistorySummary gathers writes and
// checks from the shared server or the local history and gives up at the first problem. It then
// calls historySummary, which keeps the records of one work order, converts them with
// resultOfWrite or resultOfCheck, sorts them by time and hands them to summarizeShift. Both
// converters fill the same BoardResult, so later steps need not know where a result came from. The
// finished summary goes out as JSON, CSV or a table.
BoardResult resultOfWrite(const history::WriteRecord& write) {
    BoardResult result;
    result.serialNumber = write.board.serialNumber;
    result.time = write.time;
    // Gathers a label and verdict for each field that did not verify. One such field is enough to
    // fail the board, and the text names them all. A write with no recorded fields leaves the list
    // empty and counts as passed.
    QStringList failed;
    for (const history::FieldWrite& field : write.fields) {
        if (!field.verified) {
            failed.append(fieldLabel(field.field) + QStringLiteral(": ") +
                          history::verdictText(field));
        }
    }
    result.outcome = failed.isEmpty() ? BoardOutcome::passed : BoardOutcome::failed;
    result.failure = failed.join(QStringLiteral(", "));
    result.operatorName = write.operatorName;
    result.workOrder = write.workOrder;
    return result;
}

BoardResult resultOfCheck(const MeasurementCheck& check) {
    BoardResult result;
    result.serialNumber = check.serialNumber;
    // A check without a valid end is placed by its start, because historySummary orders results by
    // this time.
    result.time = check.ended.isValid() ? check.ended : check.started;
    result.outcome = checkPassed(check) ? BoardOutcome::passed : BoardOutcome::failed;
    if (result.outcome == BoardOutcome::failed) {
        result.failure = QStringLiteral("verificação de medição reprovada");
    }
    result.operatorName = check.operatorName;
    result.workOrder = check.workOrder;
    return result;
}

// Serves the table only; summaryJson passes an empty name on as an empty string, so a consumer can
// tell it from real text.
QString orNotGiven(const QString& text) {
    return text.isEmpty() ? QStringLiteral("não informado") : text;
}

QJsonObject summaryJson(const ShiftSummary& summary) {
    QJsonArray boards;
    for (const BoardResult& board : summary.boards) {
        // The time is converted to UTC with milliseconds, so output from benches in different time
        // zones compares directly. The outcome appears twice: as a boolean for programs and as the
        // text the table also shows.
        boards.append(QJsonObject{
            {QStringLiteral("serialNumber"), board.serialNumber},
            {QStringLiteral("time"), board.time.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("passed"), board.outcome == BoardOutcome::passed},
            {QStringLiteral("result"), boardOutcomeText(board.outcome)},
            {QStringLiteral("failure"), board.failure},
            {QStringLiteral("operator"), board.operatorName},
            {QStringLiteral("workOrder"), board.workOrder},
            {QStringLiteral("connections"), board.connections},
        });
    }
    const ShiftContext& context = summary.context;
    return QJsonObject{
        {QStringLiteral("boards"), boards},
        {QStringLiteral("passed"), summary.passed},
        {QStringLiteral("failed"), summary.failed},
        {QStringLiteral("profile"), context.profileName},
        {QStringLiteral("profileSha256"), context.profileSha256},
        {QStringLiteral("station"), context.station},
        {QStringLiteral("tool"), context.tool},
        {QStringLiteral("toolVersion"), context.toolVersion},
    };
}

QStringList summaryLines(const ShiftSummary& summary) {
    QStringList lines;
    for (const BoardResult& board : summary.boards) {
        // All texts go into one arg call, which fills the placeholders in a single pass. Chained
        // calls would treat a "%1" inside an operator name or work order as a placeholder. The
        // failure brings its own two leading spaces, so a board without one leaves no trailing
        // blanks.
        lines.append(
            QStringLiteral("%1  %2  %3  operador %4  OS %5%6")
                .arg(board.serialNumber, personTime(board.time), boardOutcomeText(board.outcome),
                     orNotGiven(board.operatorName), orNotGiven(board.workOrder),
                     board.failure.isEmpty() ? QString() : QStringLiteral("  ") + board.failure));
    }
    // An empty summary still gets its totals and context lines below, so the output keeps its
    // closing part.
    if (summary.boards.isEmpty()) {
        lines.append(QStringLiteral("nenhuma placa no histórico"));
    }
    const ShiftContext& context = summary.context;
    lines.append(
        QStringLiteral("Aprovadas: %1  Reprovadas: %2").arg(summary.passed).arg(summary.failed));
    lines.append(QStringLiteral("Perfil: %1 (SHA-256 %2)")
                     .arg(orNotGiven(context.profileName), orNotGiven(context.profileSha256)));
    lines.append(QStringLiteral("Estação: %1").arg(orNotGiven(context.station)));
    lines.append(QStringLiteral("Ferramenta: %1 %2").arg(context.tool, context.toolVersion));
    return lines;
}

}  // namespace

ShiftSummary historySummary(const QList<history::StoredWrite>& writes,
                            const QList<history::StoredCheck>& checks, const QString& workOrder) {
    // An empty work order lets every record through; otherwise the match is exact, including case
    // and blanks.
    const auto inOrder = [&workOrder](const QString& order) {
        return workOrder.isEmpty() || order == workOrder;
    };
    QList<BoardResult> results;
    // Serial numbers of writes that passed the order filter. Because skipped writes are not
    // entered, a board written under order A and checked under order B still gets its check's
    // result in a summary of B.
    QSet<QString> written;
    QStringList stations;
    // Points into the caller's list, which stays unchanged for the whole call, so no record is
    // copied.
    const history::WriteRecord* withProfile = nullptr;
    for (const history::StoredWrite& stored : writes) {
        const history::WriteRecord& write = stored.record;
        if (!inOrder(write.workOrder)) {
            continue;
        }
        results.append(resultOfWrite(write));
        written.insert(write.board.serialNumber);
        if (!stations.contains(write.station)) {
            stations.append(write.station);
        }
        // Comparing times makes the choice independent of the order in which writes arrive. Writes
        // without a profile name are passed over, so a later write that applied none does not
        // blank the profile shown.
        if (!write.profileName.isEmpty() &&
            (withProfile == nullptr || withProfile->time < write.time)) {
            withProfile = &write;
        }
    }
    for (const history::StoredCheck& stored : checks) {
        const MeasurementCheck& check = stored.check;
        // A write's verification decides a written board's result.
        if (!inOrder(check.workOrder) || written.contains(check.serialNumber)) {
            continue;
        }
        results.append(resultOfCheck(check));
        if (!stations.contains(check.station)) {
            stations.append(check.station);
        }
    }
    // Oldest first, so that of equal times the later stored counts.
    std::stable_sort(results.begin(), results.end(),
                     [](const BoardResult& a, const BoardResult& b) { return a.time < b.time; });
    // Without a write that names a profile, both profile texts stay empty and the table shows them
    // as not given.
    ShiftContext context;
    if (withProfile != nullptr) {
        context.profileName = withProfile->profileName;
        context.profileSha256 = withProfile->profileSha256;
    }
    // Sorted so that the same set of stations gives the same text, whatever order the records came
    // in.
    stations.sort();
    context.station = stations.join(QStringLiteral(", "));
    context.tool = QStringLiteral("qlx4200-cli");
    context.toolVersion = QStringLiteral(QLX_VERSION);
    return summarizeShift(results, context);
}

int showHistorySummary(const CommandRun& run, const history::HistoryFilter& filter) {
    QList<history::StoredWrite> writes;
    // The flag is cleared on a copy used for the writes alone; the checks are queried with the
    // caller's filter as it came.
    history::HistoryFilter withoutConfigurations = filter;
    withoutConfigurations.configurations = false;
    // One visitor serves both sources, so server and local writes end up in the same list. It
    // returns true for every record.
    const auto collect = [&writes](const history::StoredWrite& write) {
        writes.append(write);
        return true;
    };
    QList<history::StoredCheck> checks;
    QString problem;
    if (run.invocation.has(QStringLiteral("from-server"))) {
        // The benches' shared history: every station's boards, not only this computer's.
        problem = run.history->readServer([&](history::HistoryDatabase& server) {
            // Checks are read only after the writes came through without a failure, and either
            // step's message leaves through the same string. The local branch below keeps the same
            // order.
            QString failure = server.forEachWrite(withoutConfigurations, collect);
            if (failure.isEmpty()) {
                checks = server.checks(filter, &failure);
            }
            return failure;
        });
    } else {
        problem = run.history->forEachWrite(withoutConfigurations, collect);
        if (problem.isEmpty()) {
            checks = run.history->checks(filter, &problem);
        }
    }
    // Stops before anything reaches standard output: a summary from half-read records would show
    // wrong totals that look complete.
    if (!problem.isEmpty()) {
        run.terminal.problem(QStringLiteral("histórico: ") + problem);
        return kLinkFailure;
    }
    const ShiftSummary summary =
        historySummary(writes, checks, run.invocation.value(QStringLiteral("work-order")));
    // JSON wins when both format options are present, and the table is the fallback.
    if (run.invocation.has(QStringLiteral("json"))) {
        run.terminal.data(QJsonDocument(summaryJson(summary)).toJson());
    } else if (run.invocation.has(QStringLiteral("csv"))) {
        run.terminal.data(shiftSummaryCsv(summary));
    } else {
        run.terminal.lines(summaryLines(summary));
    }
    return kSuccess;
}

}  // namespace qlx::cli
