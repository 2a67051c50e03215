// Declares a board's one-page report: what it holds, as a plain value, and its PDF.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "history.h"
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
    history::ConfigurationTexts current;  // as read when the report was made
    // The board's latest write in the history, whose as-found and as-left configurations and
    // verification the page shows; nothing when the history has none.
    std::optional<history::StoredWrite> lastWrite;
    QList<history::StoredWrite> recentWrites;  // newest first
    QString historyProblem;                    // why the history could not be read
    // A simulated board's, with its writes from the demonstration history: says "simulada".
    bool simulated = false;
};

// How many of the board's writes the page lists at most.
inline constexpr int kRecentWrites = 8;

// The report of the board in the device state, with its writes from `history` (none: no
// history), made by `tool`.
BoardReport reportOfConnectedBoard(history::History* history, const QString& tool);

// The page as PDF, A4 (needs a QGuiApplication).
QByteArray reportPdf(const BoardReport& report);

// The verification of a write in one line.
QString verificationText(const history::StoredWrite& write);

// Appends ".pdf" unless the path ends with it.
QString pdfPathFor(const QString& chosenPath);

}  // namespace qlx::report
