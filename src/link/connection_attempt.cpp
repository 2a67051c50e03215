// Runs one connection attempt: finds the board's port, opens it and reads the configuration.
#include "connection_attempt.h"

#include "config_transfer.h"
#include "serial_link.h"
#include "serial_management.h"

namespace qlx {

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
    attempt.read = decodeConfigRead(readConfigReplies(link, steps.configCommandDone));
    if (!attempt.read->plausible) {
        link.closePort();
        attempt.outcome = ConnectionOutcome::configReadFailed;
    }
    return attempt;
}

ConnectionAttempt attemptConnection(LinkJob& job, int waitBeforeOpenMs) {
    ConnectionSteps steps;
    if (waitBeforeOpenMs > 0) {
        steps.beforeOpen = [&job, waitBeforeOpenMs] { job.pause(waitBeforeOpenMs); };
    }
    steps.configCommandDone = [&job](int done) { job.reportProgress(done); };
    return attemptConnection(job.link(), steps);
}

}  // namespace wire

}  // namespace qlx
