// Declares the shift summary of a bench session and its two files, the PDF page and the CSV.
#pragma once

#include <QDateTime>
#include <QString>

#include "bench_mode.h"
#include "shift_summary.h"

namespace qlx::ui {

// The summary of what `bench` did since it started, made by the desktop tool on this computer.
ShiftSummary benchSummary(const BenchMode& bench);

// "Resumo_turno_<yyyyMMdd-HHmmss>.pdf", the time `now` in this computer's time zone.
QString summaryFileName(const QDateTime& now);

// What saving the summary came to, in one line for the band and the console.
struct SummarySave {
    bool saved = false;
    QString text;
};

// The PDF and the CSV saved as new files in `folder` (a name taken gets " (2)"…, nothing is
// replaced).
SummarySave saveSummaryIntoFolder(const QString& folder, const ShiftSummary& summary);

// The PDF saved at the path the save dialog chose and the CSV beside it, by the same name.
SummarySave saveSummaryAt(const QString& chosenPath, const ShiftSummary& summary);

}  // namespace qlx::ui
