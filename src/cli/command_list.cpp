// Lists the serial ports and marks those that carry a QLX-4200 board.
#include <QJsonArray>

#include "commands.h"
#include "exit_codes.h"
#include "output_format.h"

namespace qlx::cli {

int listPorts(const CommandRun& run) {
    SerialPortBackend& backend = *run.setup.backend;
    // No list means that the listing failed, and is an error; an empty list is a valid answer and
    // ends in success.
    const std::optional<QStringList> names = backend.listPortNames();
    if (!names) {
        run.terminal.problem(QStringLiteral("não foi possível listar as portas seriais: ") +
                             backend.lastError().message);
        return kLinkFailure;
    }
    QList<PortListing> ports;
    for (const QString& name : *names) {
        PortListing listing{name, {}, false};
        // A port for which the backend gives no handle is still listed, with empty USB
        // descriptors, and isBoardPort judges it by those.
        if (const std::unique_ptr<SerialPortHandle> handle = backend.portByName(name)) {
            listing.usb = handle->usbDescriptors();
        }
        listing.board = isBoardPort(listing.usb);
        ports.append(listing);
    }

    // Handled before the test for no ports, so that a script reading the JSON gets an empty array
    // and not a sentence.
    if (run.invocation.has(QStringLiteral("json"))) {
        QJsonArray array;
        for (const PortListing& listing : ports) {
            array.append(portJson(listing));
        }
        run.terminal.text(jsonText(array));
        return kSuccess;
    }
    if (ports.isEmpty()) {
        run.terminal.line(QStringLiteral("nenhuma porta serial encontrada"));
        return kSuccess;
    }
    for (const QString& line : portTable(ports)) {
        run.terminal.line(line);
    }
    return kSuccess;
}

}  // namespace qlx::cli
