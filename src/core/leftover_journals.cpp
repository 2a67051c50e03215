// Finds the recording journals an earlier run left behind and what each of them can offer.
#include "leftover_journals.h"

#include <QFileInfo>

#include "console.h"

namespace qlx {

LeftoverJournals findLeftoverJournals(const QString& folder) {
    LeftoverJournals found;
    for (const QString& path : RecordingJournal::journalsIn(folder)) {
        // Adopting comes before reading, so the file is held while its rows are read and its fate
        // is settled.
        std::shared_ptr<RecordingJournal> journal = RecordingJournal::adopt(path);
        if (!journal) {
            continue;  // another running instance is recording into it
        }
        JournalReading reading = readRecordingJournalFile(path);
        if (reading.status == JournalReading::Status::empty) {
            journal->remove();  // stopped before its first sample: nothing to offer
            continue;
        }
        if (reading.status == JournalReading::Status::unreadable) {
            // setAside returns the new path, or an empty text when the rename failed, which picks
            // between the two console wordings below. The message uses `unoffered`, so it must be
            // built before the move into the list.
            UnofferedJournal unoffered{path, journal->setAside(), reading.problem};
            consoleLine(
                (unoffered.keptAs.isEmpty()
                     ? QStringLiteral("Unreadable recording journal left at ") + path
                     : QStringLiteral("Unreadable recording journal kept as ") + unoffered.keptAs) +
                QStringLiteral(" (") + reading.problem + QStringLiteral(")"));
            found.setAside.push_back(std::move(unoffered));
            continue;
        }
        if (reading.damagedLines > 0) {
            // Row 0 of the table is the header, hence the minus one: a table of 11 rows reports 10
            // readable. The journal is still offered with those rows.
            consoleLine(QStringLiteral("Damaged recording journal ") + path + QStringLiteral(": ") +
                        QString::number(reading.table.size() - 1) +
                        QStringLiteral(" rows readable, ") + QString::number(reading.damagedLines) +
                        QStringLiteral(" lines not (") + reading.problem + QStringLiteral(")"));
        }
        LeftoverJournal leftover;
        leftover.end = QFileInfo(path).lastModified();
        leftover.start = RecordingJournal::startOf(path);
        // With no valid start from the path, the last change stands in for it, so start and end
        // are equal.
        if (!leftover.start.isValid()) {
            leftover.start = leftover.end;
        }
        // The journal moves into the entry, which keeps it held for as long as the entry lives.
        leftover.journal = std::move(journal);
        leftover.reading = std::move(reading);
        found.offered.push_back(std::move(leftover));
    }
    return found;
}

}  // namespace qlx
