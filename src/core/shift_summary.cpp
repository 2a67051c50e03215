// Sums up a bench shift (see shift_summary.h).
#include "shift_summary.h"

#include <QHash>
#include <algorithm>

#include "person_time.h"

namespace qlx {

QString boardOutcomeText(BoardOutcome outcome) {
    return outcome == BoardOutcome::passed ? QStringLiteral("Aprovada")
                                           : QStringLiteral("Reprovada");
}

ShiftSummary summarizeShift(const QList<BoardResult>& results, const ShiftContext& context) {
    ShiftSummary summary;
    summary.context = context;
    // Maps a serial number to its row's index in summary.boards. Indices hold while rows are only
    // appended; the sort further down makes them stale, so it has to wait until all results are
    // merged.
    QHash<QString, qsizetype> rowOfSerial;
    for (const BoardResult& result : results) {
        // An empty serial number counts as not found, which gives each such result its own row.
        const auto known = result.serialNumber.isEmpty()
                               ? rowOfSerial.cend()
                               : rowOfSerial.constFind(result.serialNumber);
        if (known == rowOfSerial.cend()) {
            if (!result.serialNumber.isEmpty()) {
                rowOfSerial.insert(result.serialNumber, summary.boards.size());
            }
            summary.boards.append(result);
            continue;
        }
        BoardResult& row = summary.boards[*known];
        // Added up before the row may be overwritten, which would lose its count. A result at
        // 10:00 with 1 connection, followed by one from 09:00 with 2, keeps the 10:00 result and
        // shows 3.
        const int connections = row.connections + result.connections;
        if (result.time >= row.time) {
            row = result;
        }
        row.connections = connections;
    }
    // Rows with equal times stay in the order in which their boards first appeared.
    std::stable_sort(summary.boards.begin(), summary.boards.end(),
                     [](const BoardResult& a, const BoardResult& b) { return a.time < b.time; });
    // Counted after merging, so a board that failed and later passed adds one to passed and
    // nothing to failed.
    for (const BoardResult& row : summary.boards) {
        ++(row.outcome == BoardOutcome::passed ? summary.passed : summary.failed);
    }
    return summary;
}

CsvTable shiftSummaryTable(const ShiftSummary& summary, const QTimeZone& zone) {
    CsvTable table{{QStringLiteral("Número de série"), QStringLiteral("Hora"),
                    QStringLiteral("Resultado"), QStringLiteral("O que falhou"),
                    QStringLiteral("Operador"), QStringLiteral("Ordem de serviço"),
                    QStringLiteral("Relatório"), QStringLiteral("Conexões")}};
    for (const BoardResult& row : summary.boards) {
        table.append({row.serialNumber, personTime(row.time, zone), boardOutcomeText(row.outcome),
                      row.failure, row.operatorName, row.workOrder, row.reportFileName,
                      QString::number(row.connections)});
    }
    const ShiftContext& c = summary.context;
    table.append(QStringList{});
    table.append({QStringLiteral("Aprovadas"), QString::number(summary.passed)});
    table.append({QStringLiteral("Reprovadas"), QString::number(summary.failed)});
    table.append({QStringLiteral("Perfil"), c.profileName});
    table.append({QStringLiteral("SHA-256 do perfil"), c.profileSha256});
    table.append({QStringLiteral("Estação"), c.station});
    table.append({QStringLiteral("Ferramenta"), QStringList{c.tool, c.toolVersion}.join(u' ')});
    // Runs once the table is complete, so the header, labels and totals are covered too; a row
    // appended after this loop would miss inertCell.
    for (QStringList& row : table) {
        for (QString& cell : row) {
            cell = inertCell(cell);
        }
    }
    return table;
}

QByteArray shiftSummaryCsv(const ShiftSummary& summary, const QTimeZone& zone) {
    return csvText(shiftSummaryTable(summary, zone));
}

QByteArray shiftSummaryCsv(const ShiftSummary& summary) {
    return shiftSummaryCsv(summary, QTimeZone::systemTimeZone());
}

}  // namespace qlx
