// Declares the shift summary's one PDF page, drawn like a board's report.
#pragma once

#include <QByteArray>
#include <QTimeZone>

#include "shift_summary.h"

namespace qlx::report {

// The summary on one A4 page: the tool, the station, the profile with its SHA-256, the counts,
// then a row per board (serial number, time in `zone`, result, what failed, operator, work
// order, report file); rows that do not fit are named by their count (the CSV has them all).
// Needs a QGuiApplication.
QByteArray shiftSummaryPdf(const ShiftSummary& summary, const QTimeZone& zone);

}  // namespace qlx::report
