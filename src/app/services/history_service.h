// Declares the desktop tool's history of writes: the one History of the window, with what its
// sender finds brought to the user-interface thread.
#pragma once

#include <QObject>
#include <memory>
#include <mutex>
#include <vector>

#include "history.h"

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

  signals:
    // On this object's thread, after each of the sender's passes.
    void senderPassed(qlx::history::SenderStatus status);
    // From the sender's thread: statuses wait in pendingStatuses_. Connected once, queued, so
    // the hand-over is a signal-slot connection the thread checkers see.
    void statusesWaiting();

  private:
    // On this object's thread: emits what the sender left, oldest first.
    void deliverStatuses();

    // Written by the sender's thread, taken by this object's, under statusMutex_: the hand-over
    // goes through a lock the thread checkers see, not through Qt's event queue alone.
    std::mutex statusMutex_;
    std::vector<history::SenderStatus> pendingStatuses_;
    // Declared last: the sender it owns stops before the members above go. Closing waits for it
    // at most HistoryOptions::closing (1 s); a sender still blocked then is told nothing more.
    std::unique_ptr<history::History> history_;
    bool waitingShown_ = false;
};

}  // namespace qlx::ui

Q_DECLARE_METATYPE(qlx::history::SenderStatus)
