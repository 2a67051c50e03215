// Declares the in-process serial backend that wires simulated boards to fake USB ports.
#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "serial_port_seam.h"
#include "simulated_board.h"

namespace qlx {

struct InProcessPortInfo {
    QString portName = QStringLiteral("/dev/ttyACM0");
    QByteArray manufacturer = "KORVAN - KVQLX4200";
    QByteArray product = "QLX-4200";
    int vendorId = 0x0483;
    int productId = 0x5740;
};

// A backend with one USB port wired to `board` (listed only while the board is plugged in).
// Reads never sleep: replies are timed on the board's clock, and a read that waits moves that
// clock on. A reply later than the read's timeout stays on its way and comes during a later
// read, or is dropped by a discard once it has come, as late bytes on a real line would.
std::shared_ptr<SerialPortBackend> makeInProcessBackend(std::shared_ptr<SimulatedBoard> board,
                                                        InProcessPortInfo info = {});

// The simulated board of --sim and --demo, on a port named "simulada" so that no one takes it for
// a real one.
std::shared_ptr<SerialPortBackend> makeSimulatedPortBackend(std::shared_ptr<SimulatedBoard> board);

// One port of the in-process backend, for discovery and error-path tests: any descriptors, a
// board wired to it (or none: writes vanish, reads time out) and an optional error for open.
struct FakePort {
    QString portName;
    std::optional<QByteArray> manufacturer;
    std::optional<QByteArray> product;
    std::optional<int> vendorId;
    std::optional<int> productId;
    std::shared_ptr<SimulatedBoard> board;  // a port with a board is listed only while plugged in
    std::optional<PortError> openError;     // e.g. {"Permission denied", EACCES, true}
    int usbBus = 1;                         // with a board: its bus (the board gives the address)
};

// The port that makeInProcessBackend(board, info) lists.
FakePort boardPort(std::shared_ptr<SimulatedBoard> board, InProcessPortInfo info = {});

// A backend listing `ports` in this order.
std::shared_ptr<SerialPortBackend> makeInProcessBackend(QList<FakePort> ports);

}  // namespace qlx
