#pragma once

#include <QString>
#include <memory>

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
// Reads never sleep: a reply whose delay exceeds the read's timeout is not delivered by that
// read and its bytes arrive at the start of the next one, as late bytes on a real line would.
std::shared_ptr<SerialPortBackend> makeInProcessBackend(std::shared_ptr<SimulatedBoard> board,
                                                        InProcessPortInfo info = {});

}  // namespace qlx
