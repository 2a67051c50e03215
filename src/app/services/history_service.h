// Declares the desktop tool's history of writes: the one History of the window, with what its
// sender finds brought to the user-interface thread.
#pragma once

#include <QObject>
#include <memory>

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

  private:
    std::unique_ptr<history::History> history_;
    bool waitingShown_ = false;
};

}  // namespace qlx::ui

Q_DECLARE_METATYPE(qlx::history::SenderStatus)
