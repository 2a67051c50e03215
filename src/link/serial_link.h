// Declares the link that owns the serial port and runs its work on a thread of its own.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "serial_management.h"

namespace qlx {

class SerialLink;

// How often the link's thread looks at the list of ports for boards that come and go.
inline constexpr int kPortScanIntervalMs = 500;

// Thrown on the link's thread once the link is stopped, to end the running job at its next port
// access or wait. The link catches it; it never reaches a caller.
struct LinkStopped {};

// What a job running on the link's thread may use: the wire (a SerialManagement, which never
// touches the device state), progress reports and pauses. A job's result goes to the owner
// thread, which applies it to the device state in the request's `done`.
class LinkJob {
  public:
    SerialManagement& link();
    // Hands `done` to the request's progress handler on the owner thread; does not wait.
    void reportProgress(int done);
    // Waits `ms` milliseconds; the owner thread goes on meanwhile.
    void pause(int ms);

  private:
    friend class SerialLink;
    explicit LinkJob(SerialLink& link) : owner_(link) {}
    SerialLink& owner_;
};

// The one owner of the serial port: a SerialManagement used only on a thread of its own, so no
// wait for the board holds the thread that made the link (the owner, the user-interface thread).
// The owner asks for work with request(); the requests run one at a time, in the order they were
// made, and each one's result comes back to the owner through its event loop. Every member is
// for the owner thread only, except LinkJob's, which are for the running job.
//
// Between jobs the link's thread also watches the list of ports (every `portScanIntervalMs`; 0:
// never), which works the same on every system and with ports that no device manager
// announces. A board's port counts as new when its name, USB bus or USB address is new, so a
// board unplugged and plugged in again between two looks is seen. The first look is taken at
// once and only sets what is known. When the port held open goes away or changes, the link
// closes it there and then, so the next command fails at once.
class SerialLink : public QObject {
    Q_OBJECT
  public:
    explicit SerialLink(std::shared_ptr<SerialPortBackend> backend,
                        int replyTimeoutMs = kDefaultReplyTimeoutMs,
                        int portScanIntervalMs = kPortScanIntervalMs, QObject* parent = nullptr);
    // Stops the link and waits for its thread: at most until the read in progress returns.
    ~SerialLink() override;
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;
    SerialLink(SerialLink&&) = delete;
    SerialLink& operator=(SerialLink&&) = delete;

    // Runs `work(LinkJob&)` on the link's thread after every earlier request, then
    // `done(result)` on the owner thread. With a `context`, a request whose context is gone by
    // the time it would start is dropped, and `done` and `progress` are only called while the
    // context lives. The closures are made, kept and destroyed on the owner thread; `work`
    // must capture nothing that belongs to the owner thread.
    template <typename Work, typename Done>
    void request(QObject* context, Work work, Done done, std::function<void(int)> progress = {}) {
        using Result = std::invoke_result_t<Work&, LinkJob&>;
        auto result = std::make_shared<std::optional<Result>>();
        enqueue(
            context, [work = std::move(work), result](LinkJob& job) { result->emplace(work(job)); },
            [done = std::move(done), result]() mutable { done(std::move(**result)); },
            std::move(progress));
    }

    // As request(), but only when nothing runs or waits; answers whether it was made.
    template <typename Work, typename Done>
    bool requestIfIdle(QObject* context, Work work, Done done) {
        if (busy() || stopped()) {
            return false;
        }
        request(context, std::move(work), std::move(done));
        return true;
    }

    // A request runs or waits.
    [[nodiscard]] bool busy() const { return running_ != nullptr || !waiting_.empty(); }
    // Forgets the requests that have not started.
    void dropWaiting();
    // Ends the running job at its next port access or wait, without its answer, and closes the
    // port it may have opened; the requests waiting still run after it.
    void cancelRunning();
    // Ends the link's work: nothing waiting starts, no later request is taken, and the running
    // job ends at its next port access, so nothing more is written to the board. The read in
    // progress, if any, runs out on the link's thread.
    void stop();
    [[nodiscard]] bool stopped() const { return stopped_->load(); }

    // The port name and the last open error of the SerialManagement as its last request left
    // them.
    [[nodiscard]] const QString& portNameStr() const { return portNameStr_; }
    [[nodiscard]] const std::optional<PortError>& lastOpenError() const { return lastOpenError_; }

  signals:
    // Emitted on the link's thread when notices wait; connected once, queued, to deliver().
    void noticesWaiting();

    // The port watcher's findings, on the owner thread: a board's port that came, one that went,
    // and the port held open lost (it went away or changed; the link has closed it).
    void boardPortAppeared(const QString& port);
    void boardPortVanished(const QString& port);
    void openPortLost(const QString& port);

  private:
    friend class LinkJob;

    struct Request {
        QPointer<QObject> context;
        bool bound = false;
        std::function<void(LinkJob&)> work;
        std::function<void()> done;
        std::function<void(int)> progress;
        [[nodiscard]] bool alive() const { return !bound || !context.isNull(); }
    };

    // What the link's thread tells the owner, in order.
    struct Notice {
        enum class Kind { progress, finished, ports } kind = Kind::finished;
        int progress = 0;
        bool completed = false;  // finished: the job ran to its end
        QString portNameStr;
        std::optional<PortError> lastOpenError;
        // ports: what the watcher saw change
        QStringList appeared;
        QStringList vanished;
        QString lostOpenPort;
    };

    void enqueue(QObject* context, std::function<void(LinkJob&)> work, std::function<void()> done,
                 std::function<void(int)> progress);
    void startNext();
    void post(Notice notice);
    void deliver();
    void deliverPorts(const Notice& notice);
    void threadMain();
    // One look at the ports, on the link's thread.
    void watchPorts();

    // Set once by stop(), under mutex_ so a wait on wake_ cannot miss it; read anywhere, the
    // port included, which refuses all further work once it is set.
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    // Set by cancelRunning() for the job running, under mutex_; the link's thread clears it, under
    // mutex_ too, when that job ends, so it never reaches the next.
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    SerialManagement management_;  // used on the link's thread only while it runs
    const int portScanIntervalMs_;

    // The link's thread only: the board ports of the last look, and the port held open as it
    // was when first seen open.
    std::optional<QList<BoardPort>> knownPorts_;
    std::optional<BoardPort> openPort_;

    // Owner thread only.
    std::deque<std::shared_ptr<Request>> waiting_;
    std::shared_ptr<Request> running_;
    QString portNameStr_;
    std::optional<PortError> lastOpenError_;

    // Shared with the link's thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    Request* job_ = nullptr;      // the request to start, owned by running_
    Request* current_ = nullptr;  // the request the link's thread runs, owned by running_
    std::deque<Notice> notices_;
    bool deliveryPosted_ = false;

    std::thread thread_;  // started once everything above exists
};

}  // namespace qlx
