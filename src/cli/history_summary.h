// Declares history --summary: the shift summary made from the history's writes and checks.
#pragma once

#include "commands.h"
#include "history.h"
#include "shift_summary.h"
#include "stored_check.h"

namespace qlx::cli {

// The summary of `writes` and `checks` (any order) of the order `workOrder` (empty: every
// order): a row per distinct serial number, whose result is its latest write's verification, or,
// for a board only checked, its latest check's verdict; the profile of the latest write that
// applied one, the stations named.
ShiftSummary historySummary(const QList<history::StoredWrite>& writes,
                            const QList<history::StoredCheck>& checks, const QString& workOrder);

// history --summary [--since DATA] [--work-order OS] [--csv | --json]: a table by default.
int showHistorySummary(const CommandRun& run, const history::HistoryFilter& filter);

}  // namespace qlx::cli
