// Runs the serial link's jobs one at a time on a thread of their own.
#include "serial_link.h"

#include <algorithm>
#include <chrono>

#include "console.h"

namespace qlx {

namespace {

// A port that refuses all further work once the link has stopped: the job that uses it ends
// instead of writing to the board.
class StoppablePort final : public SerialPortHandle {
  public:
    StoppablePort(std::unique_ptr<SerialPortHandle> port,
                  std::shared_ptr<const std::atomic<bool>> stopped,
                  std::shared_ptr<const std::atomic<bool>> cancelled)
        : port_(std::move(port)), stopped_(std::move(stopped)), cancelled_(std::move(cancelled)) {}

    UsbDescriptors usbDescriptors() override { return port_->usbDescriptors(); }
    bool open() override {
        throwIfStopped();
        return port_->open();
    }
    bool configure115200_8N1() override {
        throwIfStopped();
        return port_->configure115200_8N1();
    }
    int nonblockingWrite(const QByteArray& bytes) override {
        throwIfStopped();
        return port_->nonblockingWrite(bytes);
    }
    int blockingRead(QByteArray& into, int count, int timeoutMs) override {
        throwIfStopped();
        const int read = port_->blockingRead(into, count, timeoutMs);
        throwIfStopped();
        return read;
    }
    int discardInput() override {
        throwIfStopped();
        return port_->discardInput();
    }
    void close() override { port_->close(); }

  private:
    void throwIfStopped() const {
        if (stopped_->load() || cancelled_->load()) {
            throw LinkStopped{};
        }
    }

    std::unique_ptr<SerialPortHandle> port_;
    std::shared_ptr<const std::atomic<bool>> stopped_;
    std::shared_ptr<const std::atomic<bool>> cancelled_;
};

class StoppableBackend final : public SerialPortBackend {
  public:
    StoppableBackend(std::shared_ptr<SerialPortBackend> backend,
                     std::shared_ptr<const std::atomic<bool>> stopped,
                     std::shared_ptr<const std::atomic<bool>> cancelled)
        : backend_(std::move(backend)),
          stopped_(std::move(stopped)),
          cancelled_(std::move(cancelled)) {}

    std::optional<QStringList> listPortNames() override { return backend_->listPortNames(); }
    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        std::unique_ptr<SerialPortHandle> port = backend_->portByName(name);
        if (!port) {
            return nullptr;
        }
        return std::make_unique<StoppablePort>(std::move(port), stopped_, cancelled_);
    }
    PortError lastError() override { return backend_->lastError(); }

  private:
    std::shared_ptr<SerialPortBackend> backend_;
    std::shared_ptr<const std::atomic<bool>> stopped_;
    std::shared_ptr<const std::atomic<bool>> cancelled_;
};

}  // namespace

// --- LinkJob ---

SerialManagement& LinkJob::link() { return owner_.management_; }

void LinkJob::reportProgress(int done) {
    SerialLink::Notice notice;
    notice.kind = SerialLink::Notice::Kind::progress;
    notice.progress = done;
    owner_.post(std::move(notice));
}

void LinkJob::pause(int ms) {
    std::unique_lock lock(owner_.mutex_);
    owner_.wake_.wait_for(lock, std::chrono::milliseconds(ms),
                          [this] { return owner_.stopped_->load() || owner_.cancelled_->load(); });
    if (owner_.stopped_->load() || owner_.cancelled_->load()) {
        throw LinkStopped{};
    }
}

// --- SerialLink ---

SerialLink::SerialLink(std::shared_ptr<SerialPortBackend> backend, int replyTimeoutMs,
                       int portScanIntervalMs, QObject* parent)
    : QObject(parent),
      management_(std::make_shared<StoppableBackend>(std::move(backend), stopped_, cancelled_),
                  replyTimeoutMs),
      portScanIntervalMs_(portScanIntervalMs) {
    // A queued signal rather than a queued call per notice: the connection, made here on the
    // owner thread, is the only thing the link's thread touches, so nothing that thread
    // allocates is handed over through Qt's event queue, whose locking ThreadSanitizer cannot
    // see. It is made before the thread starts, whose port watcher may post at once.
    connect(this, &SerialLink::noticesWaiting, this, &SerialLink::deliver, Qt::QueuedConnection);
    thread_ = std::thread([this] { threadMain(); });
}

SerialLink::~SerialLink() {
    stop();
    thread_.join();
}

void SerialLink::enqueue(QObject* context, std::function<void(LinkJob&)> work,
                         std::function<void()> done, std::function<void(int)> progress) {
    if (stopped()) {
        return;
    }
    auto request = std::make_shared<Request>();
    request->context = context;
    request->bound = context != nullptr;
    request->work = std::move(work);
    request->done = std::move(done);
    request->progress = std::move(progress);
    waiting_.push_back(std::move(request));
    startNext();
}

void SerialLink::startNext() {
    if (running_ || stopped()) {
        return;
    }
    while (!waiting_.empty()) {
        std::shared_ptr<Request> next = std::move(waiting_.front());
        waiting_.pop_front();
        if (!next->alive()) {
            continue;  // asked for by a page that is gone
        }
        running_ = std::move(next);
        {
            const std::lock_guard lock(mutex_);
            job_ = running_.get();
        }
        wake_.notify_all();
        return;
    }
}

void SerialLink::dropWaiting() { waiting_.clear(); }

void SerialLink::cancelRunning() {
    {
        const std::lock_guard lock(mutex_);
        // Only the job still running on the link's thread: one that has just ended keeps its
        // answer, and the next one starts clean.
        if (current_ == nullptr || current_ != running_.get()) {
            return;
        }
        cancelled_->store(true);
    }
    wake_.notify_all();
    running_->done = nullptr;
    running_->progress = nullptr;
}

void SerialLink::stop() {
    if (stopped()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stopped_->store(true);
    }
    wake_.notify_all();
    waiting_.clear();
    // Its answer will not be given; what the answer would have used can go now.
    if (running_) {
        running_->done = nullptr;
        running_->progress = nullptr;
    }
}

void SerialLink::post(Notice notice) {
    bool schedule = false;
    {
        const std::lock_guard lock(mutex_);
        notices_.push_back(std::move(notice));
        schedule = !std::exchange(deliveryPosted_, true);
    }
    if (schedule) {
        emit noticesWaiting();
    }
}

void SerialLink::deliver() {
    const QPointer<SerialLink> self(this);
    for (;;) {
        Notice notice;
        {
            const std::lock_guard lock(mutex_);
            if (notices_.empty()) {
                deliveryPosted_ = false;
                return;
            }
            notice = std::move(notices_.front());
            notices_.pop_front();
        }
        switch (notice.kind) {
            case Notice::Kind::progress:
                if (running_ && running_->alive() && running_->progress) {
                    running_->progress(notice.progress);
                }
                break;
            case Notice::Kind::ports:
                deliverPorts(notice);
                break;
            case Notice::Kind::finished: {
                portNameStr_ = notice.portNameStr;
                lastOpenError_ = notice.lastOpenError;
                std::shared_ptr<Request> finished = std::exchange(running_, nullptr);
                if (notice.completed && !stopped() && finished && finished->alive() &&
                    finished->done) {
                    finished->done();
                }
                // Its closures may hold the last reference to whatever holds this link.
                finished.reset();
                if (self) {
                    startNext();
                }
                break;
            }
        }
        if (!self) {
            return;
        }
    }
}

void SerialLink::deliverPorts(const Notice& notice) {
    const QPointer<SerialLink> self(this);
    if (!notice.lostOpenPort.isEmpty()) {
        portNameStr_ = notice.portNameStr;
        lastOpenError_ = notice.lastOpenError;
    }
    // A receiver may destroy the link; what is left is then not told.
    for (const QString& port : notice.vanished) {
        emit boardPortVanished(port);
        if (!self) {
            return;
        }
    }
    if (!notice.lostOpenPort.isEmpty()) {
        emit openPortLost(notice.lostOpenPort);
        if (!self) {
            return;
        }
    }
    for (const QString& port : notice.appeared) {
        emit boardPortAppeared(port);
        if (!self) {
            return;
        }
    }
}

void SerialLink::threadMain() {
    using Clock = std::chrono::steady_clock;
    const bool watching = portScanIntervalMs_ > 0;
    Clock::time_point nextLook = Clock::now();
    LinkJob job(*this);
    for (;;) {
        Request* request = nullptr;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] { return stopped_->load() || job_ != nullptr; };
            if (watching) {
                wake_.wait_until(lock, nextLook, ready);
            } else {
                wake_.wait(lock, ready);
            }
            if (stopped_->load()) {
                return;
            }
            // A look that is due comes before the next job, so jobs back to back never keep
            // a lost port from being seen.
            if (!watching || Clock::now() < nextLook) {
                request = std::exchange(job_, nullptr);
                current_ = request;
            }
        }
        if (request == nullptr) {
            try {
                watchPorts();
            } catch (const LinkStopped&) {
                return;
            }
            nextLook = Clock::now() + std::chrono::milliseconds(portScanIntervalMs_);
            continue;
        }
        Notice finished;
        finished.completed = true;
        try {
            request->work(job);
        } catch (const LinkStopped&) {
            finished.completed = false;
        }
        // A cancelled job leaves no port open behind it; the link goes on with the next one.
        bool cancelled = false;
        {
            const std::lock_guard lock(mutex_);
            current_ = nullptr;
            cancelled = cancelled_->exchange(false) && !stopped_->load();
        }
        if (cancelled) {
            management_.closePort();
        }
        finished.portNameStr = management_.portNameStr();
        finished.lastOpenError = management_.lastOpenError();
        const bool completed = finished.completed;
        post(std::move(finished));
        if (!completed && !cancelled) {
            return;
        }
    }
}

namespace {

const BoardPort* findPort(const QList<BoardPort>& ports, const QString& name) {
    const auto found = std::find_if(ports.cbegin(), ports.cend(),
                                    [&name](const BoardPort& port) { return port.name == name; });
    return found == ports.cend() ? nullptr : &*found;
}

}  // namespace

void SerialLink::watchPorts() {
    const std::optional<QList<BoardPort>> ports = management_.listBoardPorts();
    if (!ports) {
        return;  // the list could not be had this time; the next look tries again
    }
    Notice notice;
    notice.kind = Notice::Kind::ports;
    if (knownPorts_) {
        for (const BoardPort& port : std::as_const(*knownPorts_)) {
            if (!ports->contains(port)) {
                consoleLine(QStringLiteral("Board port went away: ") + describeBoardPort(port));
                notice.vanished.append(port.name);
            }
        }
        for (const BoardPort& port : std::as_const(*ports)) {
            if (!knownPorts_->contains(port)) {
                consoleLine(QStringLiteral("Board port appeared: ") + describeBoardPort(port));
                notice.appeared.append(port.name);
            }
        }
    }

    const QString held = management_.portNameStr();
    if (held.isEmpty()) {
        openPort_.reset();
    } else {
        if (!openPort_ || openPort_->name != held) {
            // Opened since the last look: as it was then, or as it is now when it is new.
            const BoardPort* before = knownPorts_ ? findPort(*knownPorts_, held) : nullptr;
            const BoardPort* now = findPort(*ports, held);
            openPort_ = before != nullptr ? std::optional(*before)
                        : now != nullptr  ? std::optional(*now)
                                          : std::nullopt;
        }
        const BoardPort* now = findPort(*ports, held);
        if (now == nullptr || !openPort_ || *now != *openPort_) {
            consoleLine(QStringLiteral("Closing the board's port ") + held +
                        QStringLiteral(": it went away"));
            management_.closePort();
            openPort_.reset();
            notice.lostOpenPort = held;
        }
    }
    knownPorts_ = *ports;

    if (!notice.appeared.isEmpty() || !notice.vanished.isEmpty() ||
        !notice.lostOpenPort.isEmpty()) {
        notice.portNameStr = management_.portNameStr();
        notice.lastOpenError = management_.lastOpenError();
        post(std::move(notice));
    }
}

}  // namespace qlx
