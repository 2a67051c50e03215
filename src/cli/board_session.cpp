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

// Turns the board options of a command line into port names, connects to each port in turn and
// hands the connected board to a callback. Connecting resets the device state, opens the link and
// decodes the configuration replies into that state, so it describes one board at a time. A
// connection failure travels as a text, with an empty string for success; forEachBoard prints that
// text and folds it into the worst exit code. The last function words live-value failures from the
// link.
QString noBoardFound() {
    return QStringLiteral(
               "nenhuma placa QLX-4200 encontrada (nenhuma porta serial com o "
               "fabricante USB \"%1\"); qlx4200-cli list mostra as portas")
        .arg(kBoardManufacturer);
}

// --port is taken as typed, without a search, so it can name a port the search does not list; it
// also wins when --all is given as well.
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

// With keepImplausible false, an empty result also means that applyConfigRead accepted the values,
// so the caller can work from the device state without seeing the read.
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
            // Only a name that begins with "/" is tested as a path; a bare name such as "ttyUSB0"
            // falls through to the link's own message below.
            return QStringLiteral("não foi possível abrir %1: dispositivo inexistente").arg(port);
        }
#endif
        return QStringLiteral("não foi possível abrir %1: %2").arg(port, error->message);
    }
    read = decodeConfigRead(wire::readConfigReplies(link));
    // A board that answered nothing is not a factory-fresh one: there is nothing to write to.
    if (!state::applyConfigRead(read) && (!keepImplausible || !read.answered)) {
        // keepImplausible excuses odd values but not silence: with it set, a read that answered
        // goes on to success and one that did not ends here.
        link.closePort();
        return QStringLiteral(
                   "%1: nenhuma configuração válida lida (%2); a placa não respondeu ou "
                   "enviou valores fora da faixa")
            .arg(port, implausibleValueLine(boardValues()).value_or(QStringLiteral("?")));
    }
    return {};
}

// The boards share one link and one device state, so `each` must take what it needs from the state
// before it returns; the next connection resets it.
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
            // connectBoard closes the port itself when it fails, so skipping the closePort below
            // leaves nothing open.
            continue;
        }
        const int code = each(port, read);
        worst = worstOf(worst, code);
        link.closePort();
        // Tested after closePort and worstOf, so the interrupted board is still closed and its
        // code still counts.
        if (code == kInterrupted) {
            break;
        }
    }
    return worst;
}

// What the link says about a live-value request that failed, in words for the user.
QString liveValueFailureText(CommandFailure failure) {
    switch (failure) {
        case CommandFailure::noAnswer:
            return QStringLiteral("a placa parou de responder");
        case CommandFailure::shortReply:
            return QStringLiteral(
                "a placa enviou uma resposta incompleta ao pedido do valor atual");
        case CommandFailure::unframed:
            return QStringLiteral(
                "a placa enviou uma resposta fora do formato ao pedido do valor "
                "atual");
        case CommandFailure::wrongEcho:
            return QStringLiteral(
                "a placa respondeu a outro comando em vez do pedido do valor "
                "atual");
        case CommandFailure::refused:
            return QStringLiteral("a placa recusou o pedido do valor atual");
        case CommandFailure::portError:
            return QStringLiteral("a porta serial falhou ao ler a resposta da placa");
        case CommandFailure::portGone:
            return QStringLiteral("a placa foi desconectada");
        // `none` shares the closing sentence, so a caller that asks with no failure recorded still
        // gets a text.
        case CommandFailure::notSent:
        case CommandFailure::none:
            break;
    }
    return QStringLiteral("o pedido do valor atual não pôde ser enviado");
}

}  // namespace qlx::cli
