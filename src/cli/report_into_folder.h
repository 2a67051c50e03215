// Declares write --report-dir: each written board's report saved into a folder, no file replaced.
#pragma once

#include <optional>

#include "commands.h"

namespace qlx::cli {

// Why --report-dir cannot be used (no drawing, no graphical application, a folder that cannot
// be written), checked before any board is asked; nothing when it can, or when it is not given.
std::optional<QString> reportFolderProblem(const CommandRun& run);

// The report of the board on `port`, read afresh and made as `report` makes it, saved into the
// --report-dir folder as "Relatorio_<série>_<AAAAMMDD-HHMMSS>.pdf" (a taken name gets " (2)"…);
// its line, or a problem line and kLinkFailure.
int saveReportIntoFolder(const CommandRun& run, const QString& port);

}  // namespace qlx::cli
