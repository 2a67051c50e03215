// Keeps the desktop tool's history and brings its sender's news to the window.
#include "history_service.h"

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

// The sender stops before the object it reports to goes.
HistoryService::~HistoryService() { history_.reset(); }

QString HistoryService::waitingNoticeOnce(const history::SenderStatus& status) {
    if (status.reachable || status.waiting <= 0) {
        waitingShown_ = false;
        return {};
    }
    if (std::exchange(waitingShown_, true)) {
        return {};
    }
    return QStringLiteral(
               "O histórico está esperando o servidor: %1 entradas aguardam neste "
               "computador e serão enviadas quando ele responder (%2)")
        .arg(QString::number(status.waiting), status.problem);
}

}  // namespace qlx::ui
