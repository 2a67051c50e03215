// Runs one qlx4200-cli command line: help, version, argument errors, then the command.
#include "runner.h"

#include <chrono>
#include <memory>
#include <optional>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "deadline.h"
#include "exit_codes.h"
#include "help_text.h"
#include "history_access.h"
#include "report_application.h"

namespace qlx::cli {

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
        case Command::wait:
            return waitForBoard(run);
        case Command::history:
            return showHistory(run);
        case Command::report:
            return reportBoard(run);
        case Command::check:
            return checkBoard(run);
        case Command::none:
            break;
    }
    return kInvalidArguments;
}

// The command under --timeout: a limit reached closes the port and says so.
int runBounded(const CommandRun& run, const Deadline& deadline) {
    try {
        return runCommand(run);
    } catch (const TimeLimitReached&) {
        run.link.closePort();
        run.terminal.problem(deadline.reachedText());
        return kLinkFailure;
    }
}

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

    // The link's lines are for someone tracing the wire: without --verbose an empty sink drops
    // them, so standard error holds only the program's problems.
    std::optional<ConsoleSinkScope> silent;
    if (!invocation.verbose) {
        silent.emplace(ConsoleSink());
    }
    const LinkSetup setup = environment.linkFor(invocation.sim);
    const auto deadline = std::make_shared<const Deadline>(
        environment.now ? environment.now : [] { return std::chrono::steady_clock::now(); },
        invocation.timeoutSeconds);
    SerialManagement link(
        invocation.timeoutSeconds ? boundedBy(setup.backend, deadline) : setup.backend,
        environment.replyTimeoutMs);
    // The PDF writer, loaded for report, check --certificate and write --report-dir, needs a GUI
    // application. It starts before the history opens and ends after the history's last pass: once
    // an application has ended, the process's open Qt SQL connections answer "database not open",
    // and the sender's pass and the count of waiting entries fail with them.
    ReportApplication report;
    if (invocation.command == Command::report ||
        (invocation.command == Command::write && invocation.has(QStringLiteral("report-dir"))) ||
        (invocation.command == Command::check && invocation.has(QStringLiteral("certificate")))) {
        report = startReportApplication(environment.reportModule);
    }
    // Only the commands that write or show the history open it.
    std::unique_ptr<history::History> history;
    if (invocation.command == Command::write || invocation.command == Command::history ||
        invocation.command == Command::report || invocation.command == Command::check) {
        history = openHistory(invocation, environment, terminal);
    }
    // With a server, Ctrl+C is caught from the start, so the one that comes while the history's
    // last pass waits on the server ends that pass at once rather than the program mid-line.
    if (history && history->sendsToServer() && environment.catchInterrupts) {
        environment.catchInterrupts();
    }
    const CommandRun run{invocation, environment, setup,         link,
                         terminal,   *deadline,   history.get(), &report};
    const int code = runBounded(run, *deadline);
    // A write recorded before the limit was reached is sent in the time left; the rest waits.
    if (history) {
        finishHistory(*history, run);
    }
    return code;
}

}  // namespace qlx::cli
