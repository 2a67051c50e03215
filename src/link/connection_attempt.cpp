// Runs one connection attempt: finds the board's port, opens it and reads the configuration.
#include "connection_attempt.h"

#include <memory>

#include "config_transfer.h"
#include "serial_link.h"
#include "serial_management.h"

namespace qlx {

// Tries the first port found, reads the whole configuration through it and closes it again when
// the values are not plausible. The LinkJob form runs the same attempt with hooks that report each
// finished command and each started try as one packed number, which unpacks into the same
// position. The outcome maps to the connection state's number.
integer estadoDaConexaoFor(ConnectionOutcome outcome) {
    switch (outcome) {
        case ConnectionOutcome::noBoard:
            return enumIndex(ListaEstadosDaConexao::placaDesconectada);
        case ConnectionOutcome::configReadFailed:
            return enumIndex(ListaEstadosDaConexao::falhaNaConexao);
        case ConnectionOutcome::connected:
            return enumIndex(ListaEstadosDaConexao::conectada);
    }
    return enumIndex(ListaEstadosDaConexao::placaDesconectada);
}

namespace {

// Four bits hold attempts 1 to 15. The assertion keeps a plain count of commands within the same
// mask, so it stays apart from a packed pair, which is at least (1 << 4) | 1 = 17.
constexpr int kAttemptBits = 4;
constexpr int kAttemptMask = (1 << kAttemptBits) - 1;
static_assert(kConnectionCommandCount <= kAttemptMask);

}  // namespace

int packConnectionProgress(const ConnectionProgress& progress) {
    if (progress.attempt <= 0) {
        return progress.commandsDone;
    }
    // Command 3 on attempt 2 packs as (3 << 4) | 2 = 50. The count done is not stored: unpacking
    // takes it as command - 1, here 2.
    return (progress.command << kAttemptBits) | progress.attempt;
}

ConnectionProgress unpackConnectionProgress(int packed) {
    if (packed <= kAttemptMask) {
        return {packed, 0, 0};
    }
    const int command = packed >> kAttemptBits;
    return {command - 1, command, packed & kAttemptMask};
}

namespace wire {

ConnectionAttempt attemptConnection(SerialManagement& link, const ConnectionSteps& steps) {
    const QStringList ports = link.searchPorts();
    if (ports.isEmpty()) {
        return {};
    }
    ConnectionAttempt attempt{ConnectionOutcome::connected, ports.first(), std::nullopt};
    if (steps.beforeOpen) {
        steps.beforeOpen();
    }
    link.setPort(attempt.port);
    link.openPort();
    attempt.read = decodeConfigRead(
        readConfigReplies(link, steps.configCommandDone, steps.giveUpWhenFirstCommandUnanswered));
    if (!attempt.read->plausible) {
        link.closePort();
        attempt.outcome = ConnectionOutcome::configReadFailed;
    }
    return attempt;
}

ConnectionAttempt attemptConnection(LinkJob& job, int waitBeforeOpenMs,
                                    bool giveUpWhenFirstCommandUnanswered) {
    ConnectionSteps steps;
    steps.giveUpWhenFirstCommandUnanswered = giveUpWhenFirstCommandUnanswered;
    if (waitBeforeOpenMs > 0) {
        steps.beforeOpen = [&job, waitBeforeOpenMs] { job.pause(waitBeforeOpenMs); };
    }
    // Both hooks refer to this local, so it is declared ahead of `reset`, which clears the link's
    // hook before `done` goes away.
    int done = 0;
    steps.configCommandDone = [&job, &done](int commandsDone) {
        done = commandsDone;
        job.reportProgress(packConnectionProgress({commandsDone, 0, 0}));
    };
    SerialManagement& link = job.link();
    link.setAttemptStarted([&job, &done](int attempt) {
        // The command on the wire is the one after those done.
        job.reportProgress(packConnectionProgress({done, done + 1, attempt}));
    });
    // The hook never outlives this attempt, whether it ends or is stopped.
    const std::unique_ptr<SerialManagement, void (*)(SerialManagement*)> reset(
        &link, [](SerialManagement* used) { used->setAttemptStarted({}); });
    return attemptConnection(link, steps);
}

}  // namespace wire

}  // namespace qlx
