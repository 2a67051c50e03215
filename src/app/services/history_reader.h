// Declares the thread that reads the window's history for the history box: a connection of its
// own to the local file, so no read of a long history holds the user-interface thread.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "history_database.h"

namespace qlx::ui {

// What a read gets on the reader's thread: the reader's own connection to the local file, and
// why it could not be opened (empty when it is open).
struct LocalRead {
    history::HistoryDatabase& database;
    QString problem;
};

// Runs reads one at a time, in the order they were asked for, on a thread of its own (Qt SQL
// connections belong to the thread that opened them). The file is opened at the first read, and
// again at the next one while it cannot be.
class HistoryReader {
  public:
    // `finished` runs on the reader's thread after each read, with its ticket; never once the
    // reader is gone.
    HistoryReader(QString databasePath, std::function<void(quint64 ticket)> finished,
                  std::chrono::milliseconds closing = std::chrono::milliseconds(1000));
    // Stops: no read waiting starts, and the one under way is waited for at most `closing`;
    // a thread still reading then is left to end by itself, with nobody to report to.
    ~HistoryReader();
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    // Runs `read` after the reads asked for before, unless `cancelled` is set by then.
    void read(quint64 ticket, std::function<void(LocalRead&)> read,
              std::shared_ptr<const std::atomic<bool>> cancelled);

    struct Shared;  // what the thread and its owner share; outlives a thread left to end alone

  private:
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace qlx::ui
