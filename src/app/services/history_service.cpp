// Keeps the desktop tool's history and brings its sender's news to the window.
#include "history_service.h"

#include "counted_text.h"

namespace qlx::ui {

HistoryService::HistoryService(history::HistoryOptions options, QObject* parent) : QObject(parent) {
    QObject::connect(this, &HistoryService::statusesWaiting, this, &HistoryService::deliverStatuses,
                     Qt::QueuedConnection);
    // Runs on the sender's thread, never after this object has gone (the sender stops calling
    // it before it is left to end by itself): hands the status over to this object's thread.
    options.onSenderStatus = [this](const history::SenderStatus& status) {
        {
            const std::lock_guard lock(statusMutex_);
            pendingStatuses_.push_back(status);
        }
        emit statusesWaiting();
    };
    history_ = std::make_unique<history::History>(std::move(options));
}

void HistoryService::deliverStatuses() {
    std::vector<history::SenderStatus> statuses;
    {
        const std::lock_guard lock(statusMutex_);
        statuses.swap(pendingStatuses_);
    }
    for (const history::SenderStatus& status : statuses) {
        emit senderPassed(status);
    }
}

// The reader and the sender stop before the object they report to goes.
HistoryService::~HistoryService() {
    reader_.reset();
    history_.reset();
}

void HistoryService::enqueueRead(QObject* context, std::function<void(LocalRead&)> work,
                                 std::function<void()> done) {
    if (!reader_) {
        QObject::connect(this, &HistoryService::readsFinished, this, &HistoryService::deliverReads,
                         Qt::QueuedConnection);
        // Runs on the reader's thread, never after the reader has gone.
        reader_ = std::make_unique<HistoryReader>(history_->databasePath(), [this](quint64 ticket) {
            {
                const std::lock_guard lock(readMutex_);
                finishedReads_.push_back(ticket);
            }
            emit readsFinished();
        });
    }
    const quint64 ticket = ++lastTicket_;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    PendingRead pending{context, std::move(done), cancelled, {}};
    pending.watch = QObject::connect(context, &QObject::destroyed, this, [this, ticket] {
        const auto found = pendingReads_.find(ticket);
        if (found != pendingReads_.end()) {
            found->second.cancelled->store(true);
            pendingReads_.erase(found);
        }
    });
    pendingReads_.emplace(ticket, std::move(pending));
    reader_->read(ticket, std::move(work), std::move(cancelled));
}

void HistoryService::deliverReads() {
    std::vector<quint64> finished;
    {
        const std::lock_guard lock(readMutex_);
        finished.swap(finishedReads_);
    }
    for (const quint64 ticket : finished) {
        const auto found = pendingReads_.find(ticket);
        if (found == pendingReads_.end()) {
            continue;  // its context went meanwhile
        }
        PendingRead read = std::move(found->second);
        pendingReads_.erase(found);
        QObject::disconnect(read.watch);
        if (read.context) {
            read.done();
        }
    }
}

QString HistoryService::waitingNoticeOnce(const history::SenderStatus& status) {
    if (nothingWaits(status)) {
        waitingShown_ = false;
        return {};
    }
    if (std::exchange(waitingShown_, true)) {
        return {};
    }
    return QStringLiteral(
               "O histórico está esperando o servidor: %1 neste computador %2 "
               "quando ele responder (%3)")
        .arg(counted(status.waiting, QStringLiteral("entrada aguarda"),
                     QStringLiteral("entradas aguardam")),
             countedWord(status.waiting, QStringLiteral("e será enviada"),
                         QStringLiteral("e serão enviadas")),
             status.problem);
}

}  // namespace qlx::ui
