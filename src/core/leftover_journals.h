// Finds the recording journals an earlier run left behind and what each of them can offer.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

#include "recording_journal.h"

namespace qlx {

// A journal with samples to offer, held (locked when its disk allows) while it is offered.
struct LeftoverJournal {
    std::shared_ptr<RecordingJournal> journal;
    QDateTime start;         // when its recording started
    QDateTime end;           // its last change
    JournalReading reading;  // status rows: the header and at least one sample
};

// A journal that cannot be offered: nothing in it could be read.
struct UnofferedJournal {
    QString path;
    QString keptAs;  // the name it was kept under; empty when it could not be renamed
    QString problem;
};

struct LeftoverJournals {
    std::vector<LeftoverJournal> offered;  // oldest first
    std::vector<UnofferedJournal> setAside;
};

// Looks at every journal in `folder` that no running instance holds: one with samples is
// offered, one with none is deleted, one that cannot be read is renamed with keepJournalAside.
// Each journal that is not offered is named on the console.
LeftoverJournals findLeftoverJournals(const QString& folder);

}  // namespace qlx
