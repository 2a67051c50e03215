// Declares one page of a board's history as the history box reads it: newest first, a page at a
// time, each going on where the last one ended.
#pragma once

#include <QList>
#include <QString>

#include "history_database.h"
#include "history_reader.h"

namespace qlx::ui {

// Writes per page: the first is shown as soon as it is read, the next when the user scrolls.
inline constexpr int kHistoryPageSize = 50;

struct HistoryPageRequest {
    QString serialNumber;
    QString olderThan;  // the UUID of the last write shown; empty: from the newest
    int size = kHistoryPageSize;
    bool sendsToServer = false;  // without a server nothing waits
    bool simulated = false;      // the demonstration history's writes are marked so
};

struct HistoryPage {
    QList<history::StoredWrite> writes;  // newest first
    bool more = false;                   // older writes follow
    QString problem;                     // why the page could not be read; empty when it was
};

// On the reader's thread.
HistoryPage readHistoryPage(LocalRead& local, const HistoryPageRequest& request);

}  // namespace qlx::ui
