// Forwards the local history's waiting writes to the shared server on a thread of its own.
#include "history_sender.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "server_error_text.h"
#include "server_socket.h"
#include "stored_check.h"

namespace qlx::history {

using Clock = std::chrono::steady_clock;

struct HistorySender::Shared {
    QString databasePath;
    ServerAddress server;
    SenderBounds bounds;

    mutable std::mutex mutex;
    std::condition_variable wakeUp;
    std::condition_variable ended;
    bool stop = false;
    bool woken = false;
    bool finishing = false;
    bool done = false;
    std::optional<Clock::time_point> sendUntil;  // the last pass sends nothing after it
    int serverSocket = -1;                       // the open server connection's, or -1
    bool interrupted = false;
    SenderStatus status;

    // Held while onStatus runs, so the owner can take it away before what it reports to goes.
    std::mutex reporting;
    std::function<void(const SenderStatus&)> onStatus;
    AfterServerCommit afterServerCommit;

    // Also when the last pass ends before a batch taking `next` could be through.
    [[nodiscard]] bool stopping(Clock::duration next = {}) const {
        const std::lock_guard lock(mutex);
        return stop || (sendUntil && Clock::now() + next >= *sendUntil);
    }

    void publish(const SenderStatus& found) {
        {
            const std::lock_guard lock(mutex);
            status = found;
        }
        const std::lock_guard lock(reporting);
        if (onStatus) {
            onStatus(found);
        }
    }

    // Under `mutex`: a call waiting on the server ends now, and so does any later one.
    void interruptLocked() {
        interrupted = true;
        interruptSocket(serverSocket);
    }

    void useServerSocket(int socket) {
        const std::lock_guard lock(mutex);
        serverSocket = socket;
        if (interrupted) {
            interruptSocket(serverSocket);
        }
    }
};

namespace {

// A stalled server and a backlog longer than the time given end a pass alike.
QString timeUpText(const ServerAddress& server) {
    return QStringLiteral("o tempo para o envio ao servidor do histórico %1 acabou")
        .arg(server.shown());
}

// The server connection, closed only once its socket can no longer be interrupted, so its
// number is never reused under the owner's hand.
void closeServer(HistorySender::Shared& shared, HistoryDatabase& server) {
    shared.useServerSocket(-1);
    server.close();
}

void pass(HistorySender::Shared& shared, HistoryDatabase& local, HistoryDatabase& server) {
    SenderStatus status;
    if (!local.isOpen()) {
        status.problem = local.openLocal(shared.databasePath);
        if (status.problem.isEmpty()) {
            // Waiting for the disk on each mark would cost as much as the send.
            status.problem = local.commitWithoutWaitingForTheDisk();
        }
        if (!status.problem.isEmpty()) {
            local.close();
            shared.publish(status);
            return;
        }
    }
    if (!server.isOpen()) {
        status.problem = server.openServer(shared.server);
        if (!status.problem.isEmpty()) {
            status.waiting = local.waitingEntries();
            shared.publish(status);
            return;
        }
        shared.useServerSocket(server.serverSocket());
    }
    status.reachable = true;
    // How long the last batch took: the last pass starts none that it expects its end to cut,
    // whose commit answer would be lost and the batch sent again.
    Clock::duration lastBatch{};
    for (;;) {
        if (shared.stopping(lastBatch)) {
            status.problem = timeUpText(shared.server);
            break;
        }
        const Clock::time_point batchStart = Clock::now();
        QString problem;
        const QList<StoredWrite> batch = local.oldestWaiting(kBatchWrites, kBatchEntries, &problem);
        const QList<StoredCheck> checks = problem.isEmpty()
                                              ? local.oldestWaitingChecks(kBatchChecks, &problem)
                                              : QList<StoredCheck>{};
        if (!problem.isEmpty() || (batch.isEmpty() && checks.isEmpty())) {
            status.problem = problem;
            break;
        }
        QStringList uuids;
        for (const StoredWrite& write : batch) {
            uuids << write.uuid;
        }
        QStringList checkUuids;
        for (const StoredCheck& check : checks) {
            checkUuids << check.check.uuid;
        }
        // The writes and the checks each in one server transaction; either sent again after a
        // lost answer is left out there by its UUID.
        if (!batch.isEmpty()) {
            problem = server.store(batch);
        }
        if (problem.isEmpty() && !checks.isEmpty()) {
            problem = server.storeChecks(checks);
        }
        if (problem.isEmpty() && shared.afterServerCommit) {
            problem = shared.afterServerCommit(uuids + checkUuids);
        }
        if (!problem.isEmpty()) {
            // Reconnect on the next pass; what was not committed there is sent again.
            closeServer(shared, server);
            status.reachable = false;
            status.problem = QStringLiteral("o servidor do histórico %1 não recebeu a gravação: %2")
                                 .arg(shared.server.shown(), serverErrorText(problem));
            break;
        }
        problem = local.markSent(uuids);
        if (problem.isEmpty()) {
            problem = local.markChecksSent(checkUuids);
        }
        if (!problem.isEmpty()) {
            status.problem = problem;
            break;
        }
        lastBatch = Clock::now() - batchStart;
    }
    status.waiting = local.waitingEntries();
    if (status.waiting == 0 && status.reachable) {
        status.problem.clear();  // the limit came when nothing was left
    }
    shared.publish(status);
}

void run(const std::shared_ptr<HistorySender::Shared>& shared) {
    {
        HistoryDatabase local;
        HistoryDatabase server;
        server.setStatementTimeout(shared->bounds.statementTimeout);
        for (;;) {
            bool last = false;
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->stop) {
                    break;
                }
                last = shared->finishing;
                shared->woken = false;
            }
            pass(*shared, local, server);
            if (last) {
                break;
            }
            std::unique_lock lock(shared->mutex);
            shared->wakeUp.wait_for(lock, shared->bounds.retry, [&shared] {
                return shared->stop || shared->woken || shared->finishing;
            });
        }
        closeServer(*shared, server);
    }
    {
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
    }
    shared->ended.notify_all();
}

}  // namespace

HistorySender::HistorySender(QString databasePath, ServerAddress server, SenderBounds bounds,
                             std::function<void(const SenderStatus&)> onStatus,
                             AfterServerCommit afterServerCommit)
    : shared_(std::make_shared<Shared>()) {
    shared_->databasePath = std::move(databasePath);
    shared_->server = std::move(server);
    shared_->bounds = bounds;
    shared_->onStatus = std::move(onStatus);
    shared_->afterServerCommit = std::move(afterServerCommit);
    thread_ = std::thread([shared = shared_] { run(shared); });
}

HistorySender::~HistorySender() {
    if (thread_.joinable()) {
        stopAndWait(shared_->bounds.closing);
    }
}

void HistorySender::wake() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->woken = true;
    }
    shared_->wakeUp.notify_all();
}

bool HistorySender::finish(std::chrono::milliseconds within,
                           const std::function<bool()>& stopRequested) {
    if (!thread_.joinable()) {
        return true;
    }
    const Clock::time_point until = Clock::now() + within;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->finishing = true;
        shared_->sendUntil = until;
    }
    shared_->wakeUp.notify_all();
    // Short steps, so a stop asked for meanwhile is seen at once.
    constexpr std::chrono::milliseconds kLookPeriod{20};
    bool ended = false;
    bool stopped = false;
    for (;;) {
        std::unique_lock lock(shared_->mutex);
        const Clock::time_point now = Clock::now();
        ended = shared_->ended.wait_for(lock, std::min<Clock::duration>(kLookPeriod, until - now),
                                        [this] { return shared_->done; });
        if (ended || Clock::now() >= until) {
            break;
        }
        lock.unlock();
        stopped = stopRequested && stopRequested();
        if (stopped) {
            break;
        }
    }
    if (ended) {
        thread_.join();
        return true;
    }
    stopAndWait(kInterruptedPassWait);
    // What the interrupted call failed with (a connection closed under it) would mislead.
    const std::lock_guard lock(shared_->mutex);
    shared_->status.reachable = false;
    shared_->status.problem =
        stopped ? QStringLiteral("o envio ao servidor do histórico %1 foi interrompido")
                      .arg(shared_->server.shown())
                : timeUpText(shared_->server);
    return false;
}

bool HistorySender::stopAndWait(std::chrono::milliseconds wait) {
    bool ended = false;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->stop = true;
        shared_->interruptLocked();
        shared_->wakeUp.notify_all();
        ended = shared_->ended.wait_for(lock, wait, [this] { return shared_->done; });
    }
    if (ended) {
        thread_.join();
        return true;
    }
    // Blocked where it cannot be interrupted (connecting): it ends by itself once libpq gives
    // up, with nobody left to tell.
    {
        const std::lock_guard lock(shared_->reporting);
        shared_->onStatus = nullptr;
    }
    thread_.detach();
    return false;
}

SenderStatus HistorySender::status() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

}  // namespace qlx::history
