// Forwards the local history's waiting writes to the shared server on a thread of its own.
#include "history_sender.h"

#include "history_database.h"

namespace qlx::history {

HistorySender::HistorySender(QString databasePath, ServerAddress server,
                             std::chrono::milliseconds retry,
                             std::function<void(const SenderStatus&)> onStatus)
    : databasePath_(std::move(databasePath)),
      server_(std::move(server)),
      retry_(retry),
      onStatus_(std::move(onStatus)),
      thread_([this] { run(); }) {}

HistorySender::~HistorySender() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wakeUp_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void HistorySender::wake() {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wakeUp_.notify_all();
}

void HistorySender::finish() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wakeUp_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

SenderStatus HistorySender::status() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

bool HistorySender::stopping() const {
    const std::lock_guard lock(mutex_);
    return stop_;
}

void HistorySender::publish(const SenderStatus& status) {
    {
        const std::lock_guard lock(mutex_);
        status_ = status;
    }
    if (onStatus_) {
        onStatus_(status);
    }
}

void HistorySender::run() {
    HistoryDatabase local;
    HistoryDatabase server;
    for (;;) {
        bool last = false;
        {
            const std::lock_guard lock(mutex_);
            if (stop_) {
                break;
            }
            last = finishing_;
            woken_ = false;
        }
        pass(local, server);
        if (last) {
            break;
        }
        std::unique_lock lock(mutex_);
        wakeUp_.wait_for(lock, retry_, [this] { return stop_ || woken_ || finishing_; });
    }
}

void HistorySender::pass(HistoryDatabase& local, HistoryDatabase& server) {
    SenderStatus status;
    if (!local.isOpen()) {
        status.problem = local.openLocal(databasePath_);
        if (!status.problem.isEmpty()) {
            publish(status);
            return;
        }
    }
    if (!server.isOpen()) {
        status.problem = server.openServer(server_);
        if (!status.problem.isEmpty()) {
            status.waiting = local.waitingEntries();
            publish(status);
            return;
        }
    }
    status.reachable = true;
    while (!stopping()) {
        QString problem;
        const std::optional<StoredWrite> write = local.oldestWaiting(&problem);
        if (!problem.isEmpty() || !write) {
            status.problem = problem;
            break;
        }
        problem = server.store(*write);
        if (!problem.isEmpty()) {
            // Reconnect on the next pass; what was not committed there is sent again.
            server.close();
            status.reachable = false;
            status.problem = QStringLiteral("o servidor do histórico %1 não recebeu a gravação: %2")
                                 .arg(server_.shown(), problem);
            break;
        }
        problem = local.markSent(write->uuid);
        if (!problem.isEmpty()) {
            status.problem = problem;
            break;
        }
    }
    status.waiting = local.waitingEntries();
    publish(status);
}

}  // namespace qlx::history
