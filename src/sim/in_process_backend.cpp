#include "in_process_backend.h"

#include <cerrno>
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
PortError noSuchDevice() { return {QStringLiteral("No such device"), ENODEV, false}; }
PortError inputOutputError() { return {QStringLiteral("Input/output error"), EIO, false}; }

struct SharedError {
    PortError last{QStringLiteral("No error"), 0, false};
};

class InProcessHandle final : public SerialPortHandle {
  public:
    InProcessHandle(FakePort port, std::shared_ptr<SharedError> error)
        : port_(std::move(port)), error_(std::move(error)) {}

    UsbDescriptors usbDescriptors() override {
        return {port_.manufacturer, port_.product, port_.vendorId, port_.productId};
    }

    bool open() override {
        if (port_.openError) {
            return fail(*port_.openError);
        }
        if (unplugged()) {
            return fail(noSuchDevice());
        }
        open_ = true;
        return true;
    }

    bool configure115200_8N1() override { return open_ || fail(portNotOpen()); }

    int nonblockingWrite(const QByteArray& bytes) override {
        if (!usable()) {
            return -1;
        }
        if (port_.board) {
            pending_.append(port_.board->handleFrame(bytes));
        }
        return static_cast<int>(bytes.size());
    }

    // Replies due within the timeout are delivered now; later ones only reach the next read.
    int blockingRead(QByteArray& into, int count, int timeoutMs) override {
        into.clear();
        if (!usable()) {
            return -1;
        }
        QByteArray arrivingLater;
        for (const BoardReply& reply : std::as_const(pending_)) {
            (reply.delayMs <= timeoutMs ? inbox_ : arrivingLater).append(reply.bytes);
        }
        pending_.clear();
        into = inbox_.left(count);
        inbox_.remove(0, into.size());
        inbox_.append(arrivingLater);
        return static_cast<int>(into.size());
    }

    void close() override {
        open_ = false;
        inbox_.clear();
        pending_.clear();
    }

  private:
    [[nodiscard]] bool unplugged() const { return port_.board && !port_.board->pluggedIn(); }

    bool usable() {
        if (!open_) {
            return fail(portNotOpen());
        }
        if (unplugged()) {
            return fail(inputOutputError());
        }
        return true;
    }

    bool fail(const PortError& error) {
        error_->last = error;
        return false;
    }

    FakePort port_;
    std::shared_ptr<SharedError> error_;
    bool open_ = false;
    QList<BoardReply> pending_;  // replies to frames written since the last read
    QByteArray inbox_;           // bytes that have come and are not read yet
};

class InProcessBackend final : public SerialPortBackend {
  public:
    explicit InProcessBackend(QList<FakePort> ports) : ports_(std::move(ports)) {}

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
        for (const FakePort& port : std::as_const(ports_)) {
            if (port.portName == name && listed(port)) {
                return std::make_unique<InProcessHandle>(port, error_);
            }
        }
        error_->last = deviceNotFound();
        return nullptr;
    }

    PortError lastError() override { return error_->last; }

  private:
    static bool listed(const FakePort& port) { return !port.board || port.board->pluggedIn(); }

    QList<FakePort> ports_;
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

std::shared_ptr<SerialPortBackend> makeInProcessBackend(QList<FakePort> ports) {
    return std::make_shared<InProcessBackend>(std::move(ports));
}

}  // namespace qlx
