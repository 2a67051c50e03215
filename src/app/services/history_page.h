// Declares one page of a board's history as the history box reads it: newest first, a page at a
// time, each going on where the last one ended, with the measurement checks of the same span.
#pragma once

#include <QDateTime>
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
    // Where the checks shown so far end: the page's checks started before it; invalid: from
    // the newest.
    QDateTime checksBefore;
    int size = kHistoryPageSize;
    bool sendsToServer = false;  // without a server nothing waits
    bool simulated = false;      // the demonstration history's writes are marked so
};

// A measurement check as a row of the box shows it.
struct CheckRow {
    QDateTime started;  // UTC
    QString stage;      // "Como encontrada", …
    QString verdict;    // "Aprovada" / "Reprovada"
    QString points;     // "3/5 pontos aprovados"
    QString station;
    QString user;  // the computer's
    QString toolVersion;
    QString operatorName;  // as typed at the bench; empty when not given
    QString workOrder;
};

struct HistoryPage {
    QList<history::StoredWrite> writes;  // newest first
    bool more = false;                   // older writes follow
    // The board's checks of the page's span (from its oldest write on, or every older one on
    // the last page), newest first, and where that span begins (invalid on the last page).
    QList<CheckRow> checks;
    QDateTime checksFrom;
    QString problem;  // why the page could not be read; empty when it was
};

// On the reader's thread.
HistoryPage readHistoryPage(LocalRead& local, const HistoryPageRequest& request);

}  // namespace qlx::ui
