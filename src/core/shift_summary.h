// Declares the summary of a bench shift as plain data: the distinct boards of a session with
// their latest results, the counts, the profile, the station and the tool; and its CSV.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include "csv_export.h"

namespace qlx {

enum class BoardOutcome { passed, failed };
QString boardOutcomeText(BoardOutcome outcome);  // "Aprovada" / "Reprovada"

// What became of one board in a session.
struct BoardResult {
    QString serialNumber;
    QDateTime time;  // UTC
    BoardOutcome outcome = BoardOutcome::passed;
    QString failure;  // what failed, in one line; empty when it passed
    QString operatorName;
    QString workOrder;
    QString reportFileName;  // the file name alone; empty when no report was written
    // The connections this result stands for; in a summary's row, all of the board's.
    int connections = 1;

    friend bool operator==(const BoardResult&, const BoardResult&) = default;
};

// What the whole session shares.
struct ShiftContext {
    QString profileName;
    QString profileSha256;
    QString station;
    QString tool;
    QString toolVersion;
};

struct ShiftSummary {
    // One row per distinct board: its latest result (the latest time; of equal times, the one
    // given last) with the connections of all its results added up. A board without a serial
    // number cannot be told from another and is a row of its own. Ordered by their times, equal
    // times in the order given.
    QList<BoardResult> boards;
    int passed = 0;  // of the rows
    int failed = 0;
    ShiftContext context;
};

[[nodiscard]] ShiftSummary summarizeShift(const QList<BoardResult>& results,
                                          const ShiftContext& context);

// The summary as a table: the header ("Número de série", "Hora", "Resultado", "O que falhou",
// "Operador", "Ordem de serviço", "Relatório", "Conexões"), a row per board with its time as
// personTime in `zone`, an empty row, then one row per total: "Aprovadas", "Reprovadas",
// "Perfil", "SHA-256 do perfil", "Estação", "Ferramenta" (name and version). Every cell goes
// through inertCell, since operator, order and failure texts are typed or come from a board.
[[nodiscard]] CsvTable shiftSummaryTable(const ShiftSummary& summary, const QTimeZone& zone);

// The table as csvText writes it (UTF-8, CR LF between rows).
[[nodiscard]] QByteArray shiftSummaryCsv(const ShiftSummary& summary, const QTimeZone& zone);
// The same in this computer's time zone.
[[nodiscard]] QByteArray shiftSummaryCsv(const ShiftSummary& summary);

}  // namespace qlx
