// Declares the thread that forwards the entries waiting in the local history to the shared
// server, oldest first and once each.
#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "history_location.h"

namespace qlx::history {

class HistoryDatabase;

// What the sender last found.
struct SenderStatus {
    bool reachable = false;  // the last pass reached the server
    qint64 waiting = -1;     // entries not on the server yet; -1: not known
    QString problem;         // why the last pass stopped short; empty when it did not
};

// Keeps its own connections (one to the local file, one to the server) on its own thread. A
// write whose commit answer was lost is sent again and left out by the server, which keeps each
// UUID once.
class HistorySender {
  public:
    // `onStatus` runs on the sender's thread after each pass.
    HistorySender(QString databasePath, ServerAddress server, std::chrono::milliseconds retry,
                  std::function<void(const SenderStatus&)> onStatus = {});
    ~HistorySender();
    HistorySender(const HistorySender&) = delete;
    HistorySender& operator=(const HistorySender&) = delete;

    // Something new waits: a pass starts now rather than after the retry period.
    void wake();
    // One last pass that sees every write recorded before this call, then the thread ends.
    void finish();
    [[nodiscard]] SenderStatus status() const;

  private:
    void run();
    void pass(HistoryDatabase& local, HistoryDatabase& server);
    [[nodiscard]] bool stopping() const;
    void publish(const SenderStatus& status);

    QString databasePath_;
    ServerAddress server_;
    std::chrono::milliseconds retry_;
    std::function<void(const SenderStatus&)> onStatus_;

    mutable std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool stop_ = false;
    bool woken_ = false;
    bool finishing_ = false;
    SenderStatus status_;
    std::thread thread_;
};

}  // namespace qlx::history
