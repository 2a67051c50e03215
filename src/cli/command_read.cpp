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
    bool shownOne = false;
    const int worst = forEachBoard(
        run.link, run.terminal, *ports, false,
        [&](const QString& port, const ConfigRead& read) {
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
            return kSuccess;
        },
        [&boards](const QString& port, const QString& problem) {
            boards.append(failureJson(port, problem));
        });
    // One board gives one object, its configuration or its failure; --all gives every board's.
    if (json && all) {
        run.terminal.text(jsonText(boards));
    } else if (json) {
        run.terminal.text(jsonText(boards.first()));
    }
    return worst;
}

}  // namespace qlx::cli
