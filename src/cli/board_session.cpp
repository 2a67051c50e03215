// Chooses the boards a command works on and connects to them as the desktop tool does.
#include "board_session.h"

#include <QFileInfo>
#include <QtGlobal>

#include "config_transfer.h"
#include "device_config_state.h"
#include "exit_codes.h"
#include "global_variables.h"
#include "permission_hint.h"
#include "sensor_ranges.h"

namespace qlx::cli {

QString noBoardFound() {
    return QStringLiteral(
               "nenhuma placa QLX-4200 encontrada (nenhuma porta serial com o "
               "fabricante USB \"%1\"); qlx4200-cli list mostra as portas")
        .arg(kBoardManufacturer);
}

std::optional<QStringList> chooseBoards(SerialManagement& link, const Invocation& invocation,
                                        Terminal& terminal) {
    if (invocation.has(QStringLiteral("port"))) {
        return QStringList{invocation.value(QStringLiteral("port"))};
    }
    const QStringList boards = link.searchPorts();
    if (boards.isEmpty()) {
        terminal.problem(noBoardFound());
        return std::nullopt;
    }
    if (invocation.has(QStringLiteral("all"))) {
        return boards;
    }
    return QStringList{boards.first()};
}

QString connectBoard(SerialManagement& link, const QString& port) {
    ConfigRead read;
    return connectBoard(link, port, read, false);
}

QString connectBoard(SerialManagement& link, const QString& port, ConfigRead& read,
                     bool keepImplausible) {
    // Each board starts from the state the desktop tool has before its first connection.
    resetDeviceState();
    link.setPort(port);
    link.openPort();
    if (const std::optional<PortError>& error = link.lastOpenError()) {
        link.closePort();
        if (error->permissionDenied) {
            return permissionHintText(port);
        }
#ifdef Q_OS_UNIX
        // libserialport only says "Invalid arguments" for a device file that is not there.
        if (port.startsWith(QLatin1Char('/')) && !QFileInfo::exists(port)) {
            return QStringLiteral("não foi possível abrir %1: dispositivo inexistente").arg(port);
        }
#endif
        return QStringLiteral("não foi possível abrir %1: %2").arg(port, error->message);
    }
    read = decodeConfigRead(wire::readConfigReplies(link));
    // A board that answered nothing is not a factory-fresh one: there is nothing to write to.
    if (!state::applyConfigRead(read) && (!keepImplausible || !read.answered)) {
        link.closePort();
        return QStringLiteral(
                   "%1: nenhuma configuração válida lida (%2); a placa não respondeu ou "
                   "enviou valores fora da faixa")
            .arg(port, implausibleValueLine(boardValues()).value_or(QStringLiteral("?")));
    }
    return {};
}

int forEachBoard(SerialManagement& link, Terminal& terminal, const QStringList& ports,
                 bool keepImplausible, const ConnectedBoard& each,
                 const UnconnectedBoard& unconnected) {
    int worst = kSuccess;
    for (const QString& port : ports) {
        ConfigRead read;
        const QString problem = connectBoard(link, port, read, keepImplausible);
        if (!problem.isEmpty()) {
            terminal.problem(problem);
            worst = worstOf(worst, kLinkFailure);
            if (unconnected) {
                unconnected(port, problem);
            }
            continue;
        }
        const int code = each(port, read);
        worst = worstOf(worst, code);
        link.closePort();
        if (code == kInterrupted) {
            break;
        }
    }
    return worst;
}

}  // namespace qlx::cli
