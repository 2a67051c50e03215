// Serves simulated boards through the serial port seam inside the process, on their own clock.
#include "in_process_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace qlx {

namespace {

// Error codes as the real backend reports them: libserialport's for argument errors, errno for
// OS errors.
constexpr int kInvalidArguments = -1;

PortError deviceNotFound() {
    return {QStringLiteral("Device not found"), kInvalidArguments, false};
}
PortError portNotOpen() { return {QStringLiteral("Port not open"), kInvalidArguments, false}; }
PortError noSuchDevice() { return {QStringLiteral("No such device"), ENODEV, false, true}; }
PortError inputOutputError() { return {QStringLiteral("Input/output error"), EIO, false, true}; }

struct SharedError {
    PortError last{QStringLiteral("No error"), 0, false};
};

// The serial line of one port: the board's replies in the order they leave it, each with the
// time (on the board's clock) its bytes come in. It outlives the handles, as a terminal's input
// buffer does while the other side stays open, so bytes left in it are there after a reopen.
class Line {
  public:
    explicit Line(std::shared_ptr<SimulatedBoard> board) : board_(std::move(board)) {}

    void write(const QByteArray& frame) {
        if (!board_) {
            return;  // nobody at the other end
        }
        const BoardReply reply = board_->handleFrame(frame);
        if (reply.bytes.isEmpty()) {
            return;
        }
        // A board answers one frame after the other: a reply never overtakes an earlier one.
        std::int64_t arrivesUs = now() + std::int64_t{reply.delayMs} * kUsPerMs;
        if (!incoming_.isEmpty()) {
            arrivesUs = std::max(arrivesUs, incoming_.back().arrivesUs);
        }
        incoming_.append({reply.bytes, arrivesUs});
    }

    // Takes up to `count` bytes that come within `timeoutMs`; the board's clock moves on to the
    // last byte taken, or to the end of the wait when fewer came.
    QByteArray read(int count, int timeoutMs) {
        const std::int64_t deadlineUs = now() + std::int64_t{timeoutMs} * kUsPerMs;
        QByteArray taken;
        std::int64_t lastByteUs = now();
        while (taken.size() < count && !incoming_.isEmpty() &&
               incoming_.front().arrivesUs <= deadlineUs) {
            Incoming& next = incoming_.front();
            const QByteArray part = next.bytes.left(count - taken.size());
            taken.append(part);
            lastByteUs = std::max(lastByteUs, next.arrivesUs);
            next.bytes.remove(0, part.size());
            if (next.bytes.isEmpty()) {
                incoming_.removeFirst();
            }
        }
        moveClockTo(taken.size() == count ? lastByteUs : deadlineUs);
        return taken;
    }

    // Drops the bytes that have come by now; those still on their way stay.
    int discardArrived() {
        int dropped = 0;
        while (!incoming_.isEmpty() && incoming_.front().arrivesUs <= now()) {
            dropped += static_cast<int>(incoming_.front().bytes.size());
            incoming_.removeFirst();
        }
        return dropped;
    }

  private:
    static constexpr std::int64_t kUsPerMs = 1000;

    struct Incoming {
        QByteArray bytes;
        std::int64_t arrivesUs;
    };

    [[nodiscard]] std::int64_t now() const { return board_ ? board_->clockMicroseconds() : 0; }

    void moveClockTo(std::int64_t us) {
        if (board_ && us > now()) {
            board_->advanceSeconds(static_cast<double>(us - now()) / 1e6);
        }
    }

    std::shared_ptr<SimulatedBoard> board_;
    QList<Incoming> incoming_;
};

class InProcessHandle final : public SerialPortHandle {
  public:
    InProcessHandle(FakePort port, std::shared_ptr<Line> line, std::shared_ptr<SharedError> error)
        : port_(std::move(port)), line_(std::move(line)), error_(std::move(error)) {}

    UsbDescriptors usbDescriptors() override {
        UsbDescriptors usb{port_.manufacturer, port_.product, port_.vendorId, port_.productId};
        if (port_.board) {
            usb.usbBus = port_.usbBus;
            usb.usbAddress = port_.board->usbAddress();
        }
        return usb;
    }

    bool open() override {
        if (port_.openError) {
            return fail(*port_.openError);
        }
        if (unplugged()) {
            return fail(noSuchDevice());
        }
        open_ = true;
        openAddress_ = port_.board ? port_.board->usbAddress() : 0;
        return true;
    }

    bool configure115200_8N1() override { return open_ || fail(portNotOpen()); }

    int nonblockingWrite(const QByteArray& bytes) override {
        if (!usable()) {
            return -1;
        }
        line_->write(bytes);
        return static_cast<int>(bytes.size());
    }

    // Never sleeps: the wait passes on the board's clock.
    int blockingRead(QByteArray& into, int count, int timeoutMs) override {
        into.clear();
        if (!usable()) {
            return -1;
        }
        into = line_->read(count, timeoutMs);
        return static_cast<int>(into.size());
    }

    int discardInput() override { return usable() ? line_->discardArrived() : -1; }

    void close() override { open_ = false; }

  private:
    [[nodiscard]] bool unplugged() const { return port_.board && !port_.board->pluggedIn(); }
    // Unplugged since it was opened, even if plugged in again: the device opened is gone.
    [[nodiscard]] bool goneSinceOpened() const {
        return unplugged() || (port_.board && port_.board->usbAddress() != openAddress_);
    }

    bool usable() {
        if (!open_) {
            return fail(portNotOpen());
        }
        if (goneSinceOpened()) {
            return fail(inputOutputError());
        }
        return true;
    }

    bool fail(const PortError& error) {
        error_->last = error;
        return false;
    }

    FakePort port_;
    std::shared_ptr<Line> line_;
    std::shared_ptr<SharedError> error_;
    bool open_ = false;
    int openAddress_ = 0;
};

class InProcessBackend final : public SerialPortBackend {
  public:
    explicit InProcessBackend(QList<FakePort> ports) : ports_(std::move(ports)) {
        for (const FakePort& port : std::as_const(ports_)) {
            lines_.append(std::make_shared<Line>(port.board));
        }
    }

    std::optional<QStringList> listPortNames() override {
        QStringList names;
        for (const FakePort& port : std::as_const(ports_)) {
            if (listed(port)) {
                names.append(port.portName);
            }
        }
        return names;
    }

    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        for (qsizetype i = 0; i < ports_.size(); ++i) {
            if (ports_.at(i).portName == name && listed(ports_.at(i))) {
                return std::make_unique<InProcessHandle>(ports_.at(i), lines_.at(i), error_);
            }
        }
        error_->last = deviceNotFound();
        return nullptr;
    }

    PortError lastError() override { return error_->last; }

  private:
    static bool listed(const FakePort& port) { return !port.board || port.board->pluggedIn(); }

    QList<FakePort> ports_;
    QList<std::shared_ptr<Line>> lines_;  // one per port, in the same order
    std::shared_ptr<SharedError> error_ = std::make_shared<SharedError>();
};

}  // namespace

FakePort boardPort(std::shared_ptr<SimulatedBoard> board, InProcessPortInfo info) {
    return FakePort{std::move(info.portName),
                    std::move(info.manufacturer),
                    std::move(info.product),
                    info.vendorId,
                    info.productId,
                    std::move(board),
                    std::nullopt};
}

std::shared_ptr<SerialPortBackend> makeInProcessBackend(std::shared_ptr<SimulatedBoard> board,
                                                        InProcessPortInfo info) {
    return makeInProcessBackend(QList<FakePort>{boardPort(std::move(board), std::move(info))});
}

std::shared_ptr<SerialPortBackend> makeSimulatedPortBackend(std::shared_ptr<SimulatedBoard> board) {
    InProcessPortInfo port;
    port.portName = QStringLiteral("simulada");
    return makeInProcessBackend(std::move(board), std::move(port));
}

std::shared_ptr<SerialPortBackend> makeInProcessBackend(QList<FakePort> ports) {
    return std::make_shared<InProcessBackend>(std::move(ports));
}

}  // namespace qlx
