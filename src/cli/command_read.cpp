// Reads and prints the configuration of one board or of every board found.
#include <QJsonArray>

#include "board_session.h"
#include "commands.h"
#include "exit_codes.h"
#include "output_format.h"

namespace qlx::cli {

int readBoards(const CommandRun& run) {
    const std::optional<QStringList> ports = chooseBoards(run.link, run.invocation, run.terminal);
    if (!ports) {
        return kLinkFailure;
    }
    const bool json = run.invocation.has(QStringLiteral("json"));
    const bool all = run.invocation.has(QStringLiteral("all"));
    QJsonArray boards;
    int worst = kSuccess;
    bool shownOne = false;
    for (const QString& port : *ports) {
        const QString problem = connectBoard(run.link, port);
        if (!problem.isEmpty()) {
            run.terminal.problem(problem);
            worst = worstOf(worst, kLinkFailure);
            boards.append(
                QJsonObject{{QStringLiteral("port"), port}, {QStringLiteral("error"), problem}});
            continue;
        }
        if (json) {
            boards.append(configurationJson(port));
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
    // One board gives one object, and nothing when it failed; --all gives every board's entry.
    if (json && all) {
        run.terminal.text(jsonText(boards));
    } else if (json && worst == kSuccess) {
        run.terminal.text(jsonText(boards.first()));
    }
    return worst;
}

}  // namespace qlx::cli
