// Declares the thread that forwards the entries waiting in the local history to the shared
// server, oldest first and once each, and that never holds its owner beyond a bound.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "history_database.h"
#include "history_location.h"

namespace qlx::history {

// How long the owner waits for a sender that is told to stop before it leaves the sender's
// thread to end by itself: the desktop tool's window has closed, and its process ends within 2 s.
inline constexpr std::chrono::milliseconds kClosingWait{1000};
// How long a pass whose call was interrupted may take to end.
inline constexpr std::chrono::milliseconds kInterruptedPassWait{250};

// What the sender last found.
struct SenderStatus {
    bool reachable = false;  // the last pass reached the server
    qint64 waiting = -1;     // entries not on the server yet; -1: not known
    QString problem;         // why the last pass stopped short; empty when it did not
};

// The sender's waits and limits; tests shorten them.
struct SenderBounds {
    // How long the sender waits before it tries an unreachable server again.
    std::chrono::milliseconds retry{std::chrono::seconds(30)};
    std::chrono::milliseconds statementTimeout = kStatementTimeout;
    std::chrono::milliseconds closing = kClosingWait;
};

// How many waiting writes, and entries, go to the server in one transaction: a batch that
// commits well within a second, so the last pass's bound falls between batches.
inline constexpr int kBatchWrites = 200;
inline constexpr qsizetype kBatchEntries = 2000;
// How many waiting measurement checks go with them, in a transaction of their own.
inline constexpr int kBatchChecks = 100;

// Runs on the sender's thread once the server committed a batch (the UUIDs of its writes, then
// of its checks), before the batch is marked sent here; a problem it returns is taken as the
// commit's answer lost on the way, and the batch waits.
using AfterServerCommit = std::function<QString(const QStringList& writeUuids)>;

// Keeps its own connections (one to the local file, one to the server) on its own thread. A
// write whose commit answer was lost is sent again and left out by the server, which keeps each
// UUID once; so a pass cut short anywhere loses nothing: what was not marked sent waits. The
// writes go oldest first in batches, each one server transaction and one local one.
class HistorySender {
  public:
    // `onStatus` runs on the sender's thread after each pass, never after the sender is gone.
    HistorySender(QString databasePath, ServerAddress server, SenderBounds bounds,
                  std::function<void(const SenderStatus&)> onStatus = {},
                  AfterServerCommit afterServerCommit = {});
    // Stops at once: a call to the server under way is interrupted, and a thread still not
    // ended after `bounds.closing` is left to end by itself.
    ~HistorySender();
    HistorySender(const HistorySender&) = delete;
    HistorySender& operator=(const HistorySender&) = delete;

    // Something new waits: a pass starts now rather than after the retry period.
    void wake();
    // One last pass that sees every write recorded before this call and sends until `within`
    // has passed or `stopRequested` says so (polled every few tens of milliseconds); a call
    // still blocked then is interrupted. Afterwards nothing more is sent. False when the thread
    // had to be stopped.
    bool finish(std::chrono::milliseconds within, const std::function<bool()>& stopRequested = {});
    [[nodiscard]] SenderStatus status() const;

    struct Shared;  // what the thread and its owner share; outlives a thread left to end alone

  private:
    // Stops the pass, interrupts its call to the server, and waits `wait` for the thread to end;
    // leaves it otherwise.
    bool stopAndWait(std::chrono::milliseconds wait);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace qlx::history
