// Declares a board's one-page report: what it holds, as a plain value (its PDF: report_pdf.h).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "config_read.h"
#include "history.h"
#include "measurement_check.h"
#include "write_record.h"

namespace qlx::report {

// Everything the page shows.
struct BoardReport {
    QString tool;
    QString toolVersion;
    QString station;
    QString user;
    QDateTime generated;  // UTC
    history::BoardIdentity board;
    QString boardName;
    // What the board holds, read when the report was made; nothing when the report was made from
    // the history alone, without a board.
    std::optional<history::ConfigurationTexts> current;
    // The board's latest write in the history, whose as-found and as-left configurations and
    // verification the page shows; nothing when the history has none.
    std::optional<history::StoredWrite> lastWrite;
    QList<history::StoredWrite> recentWrites;  // newest first
    QString historyProblem;                    // why the history could not be read
    // The board's latest measurement check in the history; nothing when it has none.
    std::optional<MeasurementCheck> latestCheck;
    // A simulated board's, with its writes from the demonstration history: says "simulada".
    bool simulated = false;
    // Who made the report and for which work order (empty: not given), as the station and the
    // user say where.
    QString operatorName;
    QString workOrder;
};

// How many of the board's writes the page lists at most.
inline constexpr int kRecentWrites = 8;

// The report of the board `read` has just read, with its writes from `history` (none: no
// history), made by `tool`.
BoardReport reportOfBoard(const ConfigRead& read, history::History* history, const QString& tool);

// The report of the board with `serialNumber` from its writes in `history` alone, no board read.
BoardReport reportFromHistory(const QString& serialNumber, history::History* history,
                              const QString& tool);

// The report the desktop's "Relatório…" makes after reading the board afresh: of the board
// `read` found when it answered, else of the board with `serialNumber` from the history alone.
BoardReport reportOfBoardNow(const ConfigRead& read, const QString& serialNumber,
                             history::History* history, const QString& tool);

// The fields whose configuration read now differs from the one the latest recorded write left,
// compared by the text the board sent (a real's 8 hexadecimal digits, not its shown value), in
// reading order; none without a board read or a write.
QList<BoardField> changedSinceLastWrite(const BoardReport& report);

// The verification of a write in one line.
QString verificationText(const history::StoredWrite& write);

// What the report says of the board's verification: the latest write's own only when the board
// read now holds what that write left.
QString boardVerificationText(const BoardReport& report);

// A text as given, or "não informado" when empty.
QString givenOrNot(const QString& text);

// "Operador: Ana    Ordem de serviço: 4711", "não informado" for what is empty.
QString onDutyLine(const QString& operatorName, const QString& workOrder);

// The latest check in one line: "2026-03-02 09:05:00 UTC-03:00, Como deixada, Aprovada,
// verificação <uuid>"; "nenhuma verificação no histórico" without one.
QString latestCheckText(const BoardReport& report);

// Appends ".pdf" unless the path ends with it.
QString pdfPathFor(const QString& chosenPath);

}  // namespace qlx::report
