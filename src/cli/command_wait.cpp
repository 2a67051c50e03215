// Waits until a board is plugged in and answers, for scripts that go on with it.
#include "board_session.h"
#include "commands.h"
#include "exit_codes.h"
#include "serial_link.h"

namespace qlx::cli {

namespace {

// As often as the desktop tool looks at the ports.
constexpr std::chrono::milliseconds kLookPeriod{kPortScanIntervalMs};

}  // namespace

int waitForBoard(const CommandRun& run) {
    if (run.environment.catchInterrupts) {
        run.environment.catchInterrupts();
    }
    for (;;) {
        const std::optional<QList<BoardPort>> ports = run.link.listBoardPorts();
        if (ports && !ports->isEmpty()) {
            // The first board, as every command takes it; it answers when it sends its serial
            // number.
            const QString port = ports->first().name;
            run.link.setPort(port);
            run.link.openPort();
            const QString serial = run.link.sendCommand(ComandosUART::requisitaNumeroSerial);
            run.link.closePort();
            if (serial != kCommandError) {
                run.terminal.line(
                    QStringLiteral("%1: placa pronta (número de série %2)").arg(port, serial));
                return kSuccess;
            }
        }
        if (!run.environment.waitUntil(run.deadline.limit(run.deadline.now() + kLookPeriod))) {
            return kInterrupted;
        }
        if (run.deadline.passed()) {
            throw TimeLimitReached{};
        }
    }
}

}  // namespace qlx::cli
