// Writes the one-page report of a connected board.
#include "commands.h"
#include "exit_codes.h"

namespace qlx::cli {

int reportBoard(const CommandRun& run) {
    run.terminal.problem(QStringLiteral("report ainda não disponível"));
    return kLinkFailure;
}

}  // namespace qlx::cli
