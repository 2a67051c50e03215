// Runs one qlx4200-cli command line: help, version, argument errors, then the command.
#include "runner.h"

#include <optional>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "exit_codes.h"
#include "help_text.h"
#include "history_access.h"

namespace qlx::cli {

namespace {
int runCommand(const CommandRun& run);
}  // namespace

int runCli(const QStringList& arguments, const Environment& environment, Terminal& terminal) {
    terminal.cutEchoesOf(arguments);
    const ParsedArguments parsed = parseArguments(arguments);
    const Invocation& invocation = parsed.invocation;
    if (invocation.help) {
        terminal.text(helpText(invocation.command));
        return kSuccess;
    }
    if (invocation.version) {
        terminal.line(versionText());
        return kSuccess;
    }
    if (!parsed.error.isEmpty()) {
        const QString command = commandName(invocation.command);
        terminal.problem(parsed.error + QStringLiteral(" (veja qlx4200-cli ") +
                         (command.isEmpty() ? QString() : command + QLatin1Char(' ')) +
                         QStringLiteral("--help)"));
        return kInvalidArguments;
    }

    // An empty sink drops the link's lines; results and problems still reach the terminal.
    std::optional<ConsoleSinkScope> quiet;
    if (invocation.quiet) {
        quiet.emplace(ConsoleSink());
    }
    const LinkSetup setup = environment.linkFor(invocation.sim);
    SerialManagement link(setup.backend, environment.replyTimeoutMs);
    // Only the commands that write or show the history open it.
    std::unique_ptr<history::History> history;
    if (invocation.command == Command::write || invocation.command == Command::history ||
        invocation.command == Command::report) {
        history = openHistory(invocation, environment, terminal);
    }
    const CommandRun run{invocation, environment, setup, link, terminal, history.get()};
    const int code = runCommand(run);
    if (history) {
        finishHistory(*history, terminal, invocation.command == Command::history);
    }
    return code;
}

namespace {

int runCommand(const CommandRun& run) {
    switch (run.invocation.command) {
        case Command::list:
            return listPorts(run);
        case Command::read:
            return readBoards(run);
        case Command::write:
            return writeBoards(run);
        case Command::watch:
            return watchBoard(run);
        case Command::history:
            return showHistory(run);
        case Command::report:
            return reportBoard(run);
        case Command::none:
            break;
    }
    return kInvalidArguments;
}

}  // namespace

}  // namespace qlx::cli
