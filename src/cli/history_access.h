// Declares how qlx4200-cli opens the history of writes and says what is wrong with it.
#pragma once

#include <memory>

#include "commands.h"
#include "history.h"

namespace qlx::cli {

// The history as the environment and --history set it (with --sim, the demonstration history,
// which no server receives); a bad URL, a server a simulated board's history does not use, a
// server reached without verified TLS or an unusable local file is said on standard error, and
// the history keeps what it can. Nothing when the environment keeps no history.
std::unique_ptr<history::History> openHistory(const Invocation& invocation,
                                              const Environment& environment, Terminal& terminal);

// Sends what waits before the program ends, within the time --timeout leaves (or
// HistorySetup::finishing without it) and until Ctrl+C, and says how many entries still wait:
// when some do, or always for the history command.
void finishHistory(history::History& history, const CommandRun& run);

}  // namespace qlx::cli
