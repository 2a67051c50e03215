// The time limit of a run: ports whose waits stop at it, and the words for it.
#include "deadline.h"

#include <algorithm>
#include <utility>

namespace qlx::cli {

// Turns the limit into a fixed point on the clock once, so every later wait counts against the
// same end: 2.5 s gives the moment of construction plus 2.5 s. The cast is needed because a
// duration in double does not convert implicitly to the clock's integer ticks. Without a limit
// `at_` stays empty, which the other methods read as no end.
Deadline::Deadline(std::function<Clock::time_point()> now, std::optional<double> seconds)
    : now_(std::move(now)), seconds_(seconds) {
    if (seconds_) {
        at_ = now_() +
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*seconds_));
    }
}

// The exact moment of the limit already counts as passed.
bool Deadline::passed() const { return at_ && now_() >= *at_; }

// With 300 ms left, a timeout of 1000 becomes 300; with 5000 ms left it stays 1000. The time left
// is truncated to whole milliseconds, so less than one counts as none.
int Deadline::cut(int timeoutMs) const {
    if (!at_) {
        return timeoutMs;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*at_ - now_());
    if (left.count() <= 0) {
        if (givesUp()) {
            throw TimeLimitReached{};
        }
        return 1;  // the shortest wait there is: 0 would wait for ever
    }
    // Compared as long long because the time left may not fit an int; the result never exceeds
    // `timeoutMs`, so the cast back is exact.
    return static_cast<int>(std::min<long long>(timeoutMs, left.count()));
}

// Never throws, unlike cut(): a caller that waits until this point has to ask passed() afterwards.
Deadline::Clock::time_point Deadline::limit(Clock::time_point due) const {
    return at_ ? std::min(due, *at_) : due;
}

std::optional<std::chrono::milliseconds> Deadline::left() const {
    if (!at_) {
        return std::nullopt;
    }
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(*at_ - now_()));
}

QString Deadline::reachedText() const {
    return QStringLiteral("tempo esgotado: o comando não terminou em %1 s (--timeout)")
        .arg(QString::number(seconds_.value_or(0)));
}

namespace {

// Wraps a port so that opening, writing and reading keep to the deadline, while the remaining
// calls go straight through. It owns the wrapped port and shares the deadline, which therefore
// lives as long as any port using it.
class BoundedPort final : public SerialPortHandle {
  public:
    BoundedPort(std::unique_ptr<SerialPortHandle> port, std::shared_ptr<const Deadline> deadline)
        : port_(std::move(port)), deadline_(std::move(deadline)) {}

    UsbDescriptors usbDescriptors() override { return port_->usbDescriptors(); }
    bool open() override {
        giveUpIfPassed();
        return port_->open();
    }
    bool configure115200_8N1() override { return port_->configure115200_8N1(); }
    int nonblockingWrite(const QByteArray& bytes) override {
        giveUpIfPassed();
        return port_->nonblockingWrite(bytes);
    }
    int blockingRead(QByteArray& into, int count, int timeoutMs) override {
        const int read = port_->blockingRead(into, count, deadline_->cut(timeoutMs));
        // A short read may also be an ordinary timeout, so this throws only if the limit has
        // really passed. A full read is returned even when the limit passed meanwhile, and the
        // next open, write or read gives up instead.
        if (read < count) {
            giveUpIfPassed();  // the wait ran into the limit
        }
        return read;
    }
    int discardInput() override { return port_->discardInput(); }
    void close() override { port_->close(); }

  private:
    void giveUpIfPassed() const {
        // During a WriteInProgress givesUp() is false, so calls go on past the limit and the write
        // loop decides where to stop.
        if (deadline_->givesUp() && deadline_->passed()) {
            throw TimeLimitReached{};
        }
    }

    std::unique_ptr<SerialPortHandle> port_;
    std::shared_ptr<const Deadline> deadline_;
};

class BoundedBackend final : public SerialPortBackend {
  public:
    BoundedBackend(std::shared_ptr<SerialPortBackend> backend,
                   std::shared_ptr<const Deadline> deadline)
        : backend_(std::move(backend)), deadline_(std::move(deadline)) {}

    std::optional<QStringList> listPortNames() override { return backend_->listPortNames(); }
    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        std::unique_ptr<SerialPortHandle> port = backend_->portByName(name);
        // A null port is handed on as null, so the caller still sees the failure and can ask
        // lastError(), which reaches the wrapped backend.
        return port ? std::make_unique<BoundedPort>(std::move(port), deadline_) : nullptr;
    }
    PortError lastError() override { return backend_->lastError(); }

  private:
    std::shared_ptr<SerialPortBackend> backend_;
    std::shared_ptr<const Deadline> deadline_;
};

}  // namespace

std::shared_ptr<SerialPortBackend> boundedBy(std::shared_ptr<SerialPortBackend> backend,
                                             std::shared_ptr<const Deadline> deadline) {
    return std::make_shared<BoundedBackend>(std::move(backend), std::move(deadline));
}

}  // namespace qlx::cli
