// Reads and prints the configuration of one board or of every board found.
#include <QJsonArray>

#include "board_session.h"
#include "commands.h"
#include "exit_codes.h"
#include "output_format.h"

namespace qlx::cli {

namespace {

// A board that could not be read, for scripts that parse standard output: its port (null when
// none was found), why, and the exit code.
QJsonObject failureJson(const QJsonValue& port, const QString& problem) {
    return {{QStringLiteral("port"), port},
            {QStringLiteral("error"), problem},
            {QStringLiteral("exitCode"), kLinkFailure}};
}

}  // namespace

int readBoards(const CommandRun& run) {
    const bool json = run.invocation.has(QStringLiteral("json"));
    const bool all = run.invocation.has(QStringLiteral("all"));
    const std::optional<QStringList> ports = chooseBoards(run.link, run.invocation, run.terminal);
    if (!ports) {
        if (json) {
            const QJsonObject failure = failureJson(QJsonValue::Null, noBoardFound());
            run.terminal.text(all ? jsonText(QJsonArray{failure}) : jsonText(failure));
        }
        return kLinkFailure;
    }
    QJsonArray boards;
    int worst = kSuccess;
    bool shownOne = false;
    for (const QString& port : *ports) {
        ConfigRead read;
        const QString problem = connectBoard(run.link, port, read, false);
        if (!problem.isEmpty()) {
            run.terminal.problem(problem);
            worst = worstOf(worst, kLinkFailure);
            boards.append(failureJson(port, problem));
            continue;
        }
        if (json) {
            boards.append(configurationJson(port, read.held));
        } else {
            // A blank line between boards.
            if (shownOne) {
                run.terminal.line(QString());
            }
            for (const QString& line : configurationLines(port)) {
                run.terminal.line(line);
            }
            shownOne = true;
        }
        run.link.closePort();
    }
    // One board gives one object, its configuration or its failure; --all gives every board's.
    if (json && all) {
        run.terminal.text(jsonText(boards));
    } else if (json) {
        run.terminal.text(jsonText(boards.first()));
    }
    return worst;
}

}  // namespace qlx::cli
