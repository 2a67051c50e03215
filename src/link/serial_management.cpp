// Finds, opens and closes the board's port and exchanges raw text with the board.
#include "serial_management.h"

#include <utility>

#include "console.h"
#include "wire_text.h"

namespace qlx {

namespace {

const QString kNull = QStringLiteral("null");

QString describe(const PortError& error) {
    return error.message + QStringLiteral(" (code ") + QString::number(error.code) +
           QStringLiteral(")");
}

QString textOrNull(const std::optional<QByteArray>& bytes) {
    return bytes ? decodeUsbString(*bytes) : kNull;
}

QString numberOrNull(const std::optional<int>& number) {
    return number ? QString::number(*number) : kNull;
}

PortError noPortError() { return PortError{QStringLiteral("no port is set"), 0, false}; }

}  // namespace

bool isBoardPort(const UsbDescriptors& usb) {
    return usb.manufacturer && decodeUsbString(*usb.manufacturer) == kBoardManufacturer;
}

QString describeBoardPort(const BoardPort& port) {
    if (!port.usbBus || !port.usbAddress) {
        return port.name;
    }
    return port.name + QStringLiteral(" (USB %1:%2)").arg(*port.usbBus).arg(*port.usbAddress);
}

SerialManagement::SerialManagement(std::shared_ptr<SerialPortBackend> backend, int replyTimeoutMs)
    : backend_(std::move(backend)), replyTimeoutMs_(replyTimeoutMs) {}

// Frees the handle with the link, so a dropped instance leaves no open descriptor behind.
SerialManagement::~SerialManagement() { closePort(); }

QStringList SerialManagement::searchPorts() {
    QStringList boards;
    const std::optional<QStringList> names = backend_->listPortNames();
    if (!names) {
        consoleLine(QStringLiteral("Failed listing the serial ports: ") +
                    describe(backend_->lastError()));
        return boards;
    }
    for (const QString& name : *names) {
        // The handle only lives for this inspection; it is released at the end of the step.
        const std::unique_ptr<SerialPortHandle> handle = backend_->portByName(name);
        const UsbDescriptors usb = handle ? handle->usbDescriptors() : UsbDescriptors{};
        if (isBoardPort(usb)) {
            boards.append(name);
            continue;
        }
        consoleLine(QStringLiteral("Manufacturer: ") + textOrNull(usb.manufacturer));
        consoleLine(QStringLiteral("Vendor Id: ") + numberOrNull(usb.vendorId));
        consoleLine(QStringLiteral("Product Name: ") + textOrNull(usb.product));
        consoleLine(QStringLiteral("Product ID: ") + numberOrNull(usb.productId));
    }
    return boards;
}

std::optional<QList<BoardPort>> SerialManagement::listBoardPorts() {
    const std::optional<QStringList> names = backend_->listPortNames();
    if (!names) {
        return std::nullopt;
    }
    QList<BoardPort> boards;
    for (const QString& name : *names) {
        const std::unique_ptr<SerialPortHandle> handle = backend_->portByName(name);
        const UsbDescriptors usb = handle ? handle->usbDescriptors() : UsbDescriptors{};
        if (isBoardPort(usb)) {
            boards.append(BoardPort{name, usb.usbBus, usb.usbAddress});
        }
    }
    return boards;
}

void SerialManagement::setPort(const QString& portName) {
    // A handle still held would otherwise leak with its descriptor.
    closePort();
    port_ = backend_->portByName(portName);
    portNameStr_ = portName;
    if (!port_) {
        lastOpenError_ = backend_->lastError();
    }
}

void SerialManagement::openPort() {
    if (!port_) {
        const PortError error = lastOpenError_.value_or(noPortError());
        lastOpenError_ = error;
        consoleLine(QStringLiteral("Failed opening the port: ") + describe(error));
        return;
    }
    if (!port_->open() || !port_->configure115200_8N1()) {
        lastOpenError_ = backend_->lastError();
        consoleLine(QStringLiteral("Failed opening the port: ") + describe(*lastOpenError_));
        return;
    }
    lastOpenError_.reset();
    discardWaitingInput();  // a device gone shows at the first command
}

void SerialManagement::closePort() {
    if (port_) {
        port_->close();
        port_.reset();
    }
    portNameStr_.clear();
}

void SerialManagement::sendText(const QString& text) { writeFrame(text); }

bool SerialManagement::writeFrame(const QString& text) {
    if (!port_) {
        consoleLine(QStringLiteral("Failed sending command to device: ") + describe(noPortError()));
        return true;
    }
    const int written = port_->nonblockingWrite(toWireBytes(text));
    if (written < 0) {
        const PortError error = backend_->lastError();
        consoleLine(QStringLiteral("Failed sending command to device: ") + describe(error));
        return !error.deviceGone;
    }
    // Part of a frame counts: the board may have taken it.
    lastCommandWritten_ = lastCommandWritten_ || written > 0;
    return true;
}

QString SerialManagement::receiveText(int expectedLength, const QString& frame) {
    if (!port_) {
        // "catched" as the console line has always read; scripts and support match it.
        consoleLine(QStringLiteral("Error catched: ") + describe(noPortError()));
        lastCommandFailure_ = CommandFailure::notSent;
        return kCommandError;
    }
    // A blocking read on a port whose device is gone sees only silence until its timeout; the
    // write and the input query see the error, so the command ends there.
    if (!discardWaitingInput() || !writeFrame(frame)) {
        lastCommandFailure_ = CommandFailure::portGone;
        return kCommandError;
    }
    QByteArray bytes;
    if (port_->blockingRead(bytes, expectedLength, replyTimeoutMs_) < 0) {
        const PortError error = backend_->lastError();
        consoleLine(QStringLiteral("Error catched: ") + describe(error));
        lastCommandFailure_ =
            error.deviceGone ? CommandFailure::portGone : CommandFailure::portError;
        return kCommandError;
    }
    QString text = QString::fromLatin1(bytes);
    const bool accepted = expectedLength >= 2 && text.size() >= expectedLength &&
                          text.startsWith(QLatin1Char('(')) &&
                          text.mid(expectedLength - 1) == QStringLiteral(")");
    if (!accepted) {
        consoleLine(QStringLiteral("ERROR - String = '") + text + QStringLiteral("'"));
        lastCommandFailure_ = text.isEmpty()                 ? CommandFailure::noAnswer
                              : text.size() < expectedLength ? CommandFailure::shortReply
                                                             : CommandFailure::unframed;
        return kCommandError;
    }
    return text;
}

// Replies are read by length alone, so a byte left over from an earlier exchange (a late reply,
// the rest of a reply cut short, line noise) would shift every later reply. Dropping what is
// waiting before a frame goes out means a reply read afterwards was sent after that frame. A
// failure here is left to the write and read that follow, which report it, unless the device
// is gone.
bool SerialManagement::discardWaitingInput() {
    const int discarded = port_ ? port_->discardInput() : 0;
    if (discarded > 0) {
        consoleLine(QStringLiteral("Discarded bytes waiting on the port: ") +
                    QString::number(discarded));
    }
    if (discarded < 0) {
        const PortError error = backend_->lastError();
        if (error.deviceGone) {
            consoleLine(QStringLiteral("Error catched: ") + describe(error));
            return false;
        }
    }
    return true;
}

QString SerialManagement::getDeviceName() {
    const std::optional<QByteArray> product =
        port_ ? port_->usbDescriptors().product : std::nullopt;
    if (!product || product->isEmpty()) {
        return QStringLiteral("Placa sem nome");
    }
    return decodeUsbString(*product);
}

}  // namespace qlx
