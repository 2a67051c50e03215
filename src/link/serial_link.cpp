// Runs the serial link's jobs one at a time on a thread of their own.
#include "serial_link.h"

#include <chrono>

namespace qlx {

namespace {

// A port that refuses all further work once the link has stopped: the job that uses it ends
// instead of writing to the board.
class StoppablePort final : public SerialPortHandle {
  public:
    StoppablePort(std::unique_ptr<SerialPortHandle> port,
                  std::shared_ptr<const std::atomic<bool>> stopped)
        : port_(std::move(port)), stopped_(std::move(stopped)) {}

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
        if (stopped_->load()) {
            throw LinkStopped{};
        }
    }

    std::unique_ptr<SerialPortHandle> port_;
    std::shared_ptr<const std::atomic<bool>> stopped_;
};

class StoppableBackend final : public SerialPortBackend {
  public:
    StoppableBackend(std::shared_ptr<SerialPortBackend> backend,
                     std::shared_ptr<const std::atomic<bool>> stopped)
        : backend_(std::move(backend)), stopped_(std::move(stopped)) {}

    std::optional<QStringList> listPortNames() override { return backend_->listPortNames(); }
    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        std::unique_ptr<SerialPortHandle> port = backend_->portByName(name);
        if (!port) {
            return nullptr;
        }
        return std::make_unique<StoppablePort>(std::move(port), stopped_);
    }
    PortError lastError() override { return backend_->lastError(); }

  private:
    std::shared_ptr<SerialPortBackend> backend_;
    std::shared_ptr<const std::atomic<bool>> stopped_;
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
                          [this] { return owner_.stopped_->load(); });
    if (owner_.stopped_->load()) {
        throw LinkStopped{};
    }
}

// --- SerialLink ---

SerialLink::SerialLink(std::shared_ptr<SerialPortBackend> backend, int replyTimeoutMs,
                       QObject* parent)
    : QObject(parent),
      management_(std::make_shared<StoppableBackend>(std::move(backend), stopped_), replyTimeoutMs),
      thread_([this] { threadMain(); }) {
    // A queued signal rather than a queued call per notice: the connection, made here on the
    // owner thread, is the only thing the link's thread touches, so nothing that thread
    // allocates is handed over through Qt's event queue, whose locking ThreadSanitizer cannot
    // see. The link's thread runs no job before the owner requests one, after this.
    connect(this, &SerialLink::noticesWaiting, this, &SerialLink::deliver, Qt::QueuedConnection);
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

void SerialLink::threadMain() {
    LinkJob job(*this);
    for (;;) {
        Request* request = nullptr;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopped_->load() || job_ != nullptr; });
            if (stopped_->load()) {
                return;
            }
            request = std::exchange(job_, nullptr);
        }
        Notice finished;
        finished.completed = true;
        try {
            request->work(job);
        } catch (const LinkStopped&) {
            finished.completed = false;
        }
        finished.portNameStr = management_.portNameStr();
        finished.lastOpenError = management_.lastOpenError();
        const bool completed = finished.completed;
        post(std::move(finished));
        if (!completed) {
            return;
        }
    }
}

}  // namespace qlx
