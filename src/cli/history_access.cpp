// Opens the history for a qlx4200-cli command and reports on it.
#include "history_access.h"

#include <algorithm>

#include "counted_text.h"
#include "history_location.h"

namespace qlx::cli {

std::unique_ptr<history::History> openHistory(const Invocation& invocation,
                                              const Environment& environment, Terminal& terminal) {
    const HistorySetup& setup = environment.history;
    if (setup.databasePath.isEmpty()) {
        return nullptr;
    }
    const QString url = history::configuredServerUrl(
        {invocation.value(QStringLiteral("history")), setup.environmentUrl, setup.settingsPath});
    // --sim keeps the simulated board's writes in the demonstration history, never on a server.
    history::HistoryOptions options{.databasePath = setup.databasePath,
                                    .serverUrl = url,
                                    .retry = setup.retry,
                                    .onSenderStatus = {},
                                    .simulatedBoard = invocation.sim};
    options.statementTimeout = setup.statementTimeout;
    auto opened = std::make_unique<history::History>(std::move(options));
    if (!opened->serverProblem().isEmpty()) {
        terminal.problem(opened->serverProblem());
    }
    if (!opened->unverifiedNotice().isEmpty()) {
        terminal.problem(opened->unverifiedNotice());
    }
    if (!opened->localProblem().isEmpty()) {
        terminal.problem(QStringLiteral("histórico: ") + opened->localProblem());
    }
    return opened;
}

namespace {

// "1 entrada espera o servidor", "2 entradas esperam o servidor".
QString waitingText(qint64 waiting) {
    return counted(waiting, QStringLiteral("entrada"), QStringLiteral("entradas")) +
           countedWord(waiting, QStringLiteral(" espera o servidor"),
                       QStringLiteral(" esperam o servidor"));
}

}  // namespace

void finishHistory(history::History& history, const CommandRun& run) {
    if (!history.sendsToServer()) {
        return;
    }
    Terminal& terminal = run.terminal;
    const bool alwaysSay = run.invocation.command == Command::history;
    // Ctrl+C ends the pass at once, as it ends a wait; the server's part waits for the next run.
    history.finishSending(run.deadline.left().value_or(run.environment.history.finishing),
                          run.environment.stopRequested);
    const history::SenderStatus status = history.senderStatus();
    const qint64 waiting = history.waitingEntries();
    if (waiting > 0) {
        terminal.problem(QStringLiteral("histórico: %1 (%2); %3 na próxima execução que o alcançar")
                             .arg(waitingText(waiting), status.problem,
                                  countedWord(waiting, QStringLiteral("será enviada"),
                                              QStringLiteral("serão enviadas"))));
    } else if (alwaysSay) {
        terminal.problem(QStringLiteral("histórico: ") + waitingText(std::max<qint64>(waiting, 0)));
    }
}

}  // namespace qlx::cli
