// Runs one connection attempt: finds the board's port, opens it and reads the configuration.
#include "connection_attempt.h"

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

ConnectionAttempt attemptConnection(SerialManagement& link, const ConnectionSteps& steps) {
    const QStringList ports = link.searchPorts();
    if (ports.isEmpty()) {
        return {};
    }
    ConnectionAttempt attempt{ConnectionOutcome::connected, ports.first()};
    if (steps.beforeOpen) {
        steps.beforeOpen();
    }
    link.setPort(attempt.port);
    link.openPort();
    const ConfigReadReplies replies = readConfigReplies(link, steps.configCommandDone);
    const bool valid = steps.applyConfig ? steps.applyConfig(replies) : applyConfigReplies(replies);
    if (!valid) {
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
    steps.applyConfig = [&job](const ConfigReadReplies& replies) {
        bool valid = false;
        job.runOnOwner([&] { valid = applyConfigReplies(replies); });
        return valid;
    };
    return attemptConnection(job.link(), steps);
}

}  // namespace qlx
