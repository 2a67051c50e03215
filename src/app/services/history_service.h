// Declares the desktop tool's history of writes: the one History of the window, with what its
// sender finds brought to the user-interface thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "history.h"
#include "history_reader.h"

namespace qlx::ui {

class HistoryService : public QObject {
    Q_OBJECT
  public:
    explicit HistoryService(history::HistoryOptions options, QObject* parent = nullptr);
    ~HistoryService() override;
    HistoryService(const HistoryService&) = delete;
    HistoryService& operator=(const HistoryService&) = delete;

    [[nodiscard]] history::History& history() { return *history_; }

    // The text to show once that entries wait for the server; empty when nothing is to be said
    // (nothing waits, or it was said already since the server was last reached).
    QString waitingNoticeOnce(const history::SenderStatus& status);
    // Whether `status` ends what the waiting notice said: the server was reached, or nothing
    // waits any more.
    [[nodiscard]] static bool nothingWaits(const history::SenderStatus& status) {
        return status.reachable || status.waiting <= 0;
    }

    // Runs `work(LocalRead&)` on the history's reader thread, with a connection of its own to
    // the local file, after every earlier read; then `done(result)` on this object's thread while
    // `context` lives. A read whose context goes before it starts is dropped. `work` must
    // capture nothing that belongs to this thread.
    template <typename Work, typename Done>
    void read(QObject* context, Work work, Done done) {
        using Result = std::invoke_result_t<Work&, LocalRead&>;
        auto result = std::make_shared<std::optional<Result>>();
        enqueueRead(
            context,
            [work = std::move(work), result](LocalRead& local) { result->emplace(work(local)); },
            [done = std::move(done), result]() mutable { done(std::move(**result)); });
    }

  signals:
    // On this object's thread, after each of the sender's passes.
    void senderPassed(qlx::history::SenderStatus status);
    // From the sender's thread: statuses wait in pendingStatuses_. Connected once, queued, so
    // the hand-over is a signal-slot connection the thread checkers see.
    void statusesWaiting();
    // From the reader's thread: finished reads wait in finishedReads_. Connected once, queued.
    void readsFinished();

  private:
    struct PendingRead {
        QPointer<QObject> context;
        std::function<void()> done;
        std::shared_ptr<std::atomic<bool>> cancelled;
        QMetaObject::Connection watch;  // cancels the read when its context goes
    };

    // On this object's thread: emits what the sender left, oldest first.
    void deliverStatuses();
    void enqueueRead(QObject* context, std::function<void(LocalRead&)> work,
                     std::function<void()> done);
    // On this object's thread: runs the `done` of each read finished, in order.
    void deliverReads();

    // Written by the sender's thread, taken by this object's, under statusMutex_: the hand-over
    // goes through a lock the thread checkers see, not through Qt's event queue alone.
    std::mutex statusMutex_;
    std::vector<history::SenderStatus> pendingStatuses_;
    // Written by the reader's thread, taken by this object's, under readMutex_.
    std::mutex readMutex_;
    std::vector<quint64> finishedReads_;
    // This object's thread only.
    std::unordered_map<quint64, PendingRead> pendingReads_;
    quint64 lastTicket_ = 0;
    // Declared last: the sender it owns stops before the members above go. Closing waits for it
    // at most HistoryOptions::closing (1 s); a sender still blocked then is told nothing more.
    std::unique_ptr<history::History> history_;
    // Made at the first read; stops before the history and the members above go.
    std::unique_ptr<HistoryReader> reader_;
    bool waitingShown_ = false;
};

}  // namespace qlx::ui

Q_DECLARE_METATYPE(qlx::history::SenderStatus)
