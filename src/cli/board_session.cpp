// Chooses the boards a command works on and connects to them as the desktop tool does.
#include "board_session.h"

#include <QFileInfo>
#include <QtGlobal>

#include "exit_codes.h"
#include "global_variables.h"
#include "sensor_ranges.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#endif

namespace qlx::cli {

namespace {

// The group that owns the device file; "dialout" when it cannot be told.
QString owningGroup(const QString& port) {
    QString group = QStringLiteral("dialout");
#ifdef Q_OS_UNIX
    struct stat info {};
    if (!port.isEmpty() && ::stat(port.toLocal8Bit().constData(), &info) == 0) {
        if (const struct group* owner = ::getgrgid(info.st_gid)) {
            group = QString::fromLocal8Bit(owner->gr_name);
        }
    }
#endif
    return group;
}

}  // namespace

QString permissionHint(const QString& port) {
    return QStringLiteral(
               "Sem permissão para abrir %1: adicione seu usuário ao grupo \"%2\" com "
               "\"sudo usermod -aG %2 $USER\" e entre novamente na sessão.")
        .arg(port, owningGroup(port));
}

std::optional<QStringList> chooseBoards(SerialManagement& link, const Invocation& invocation,
                                        Terminal& terminal) {
    if (invocation.has(QStringLiteral("port"))) {
        return QStringList{invocation.value(QStringLiteral("port"))};
    }
    const QStringList boards = link.searchPorts();
    if (boards.isEmpty()) {
        terminal.problem(
            QStringLiteral("nenhuma placa QLX-4200 encontrada (nenhuma porta serial com "
                           "o fabricante USB \"%1\"); qlx4200-cli list mostra as "
                           "portas")
                .arg(kBoardManufacturer));
        return std::nullopt;
    }
    if (invocation.has(QStringLiteral("all"))) {
        return boards;
    }
    return QStringList{boards.first()};
}

QString connectBoard(SerialManagement& link, const QString& port) {
    // Each board starts from the state the desktop tool has before its first connection.
    resetDeviceState();
    link.setPort(port);
    link.openPort();
    if (const std::optional<PortError>& error = link.lastOpenError()) {
        link.closePort();
        if (error->permissionDenied) {
            return permissionHint(port);
        }
#ifdef Q_OS_UNIX
        // libserialport only says "Invalid arguments" for a device file that is not there.
        if (port.startsWith(QLatin1Char('/')) && !QFileInfo::exists(port)) {
            return QStringLiteral("não foi possível abrir %1: dispositivo inexistente").arg(port);
        }
#endif
        return QStringLiteral("não foi possível abrir %1: %2").arg(port, error->message);
    }
    if (!link.receiveConfigFromDevice()) {
        link.closePort();
        return QStringLiteral(
                   "%1: nenhuma configuração válida lida (%2); a placa não respondeu ou "
                   "enviou valores fora da faixa")
            .arg(port, implausibleValueLine(boardValues()).value_or(QStringLiteral("?")));
    }
    return {};
}

}  // namespace qlx::cli
