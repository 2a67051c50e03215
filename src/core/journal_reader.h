// Declares how a recording's journal is read back, and the line format it shares with the writer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "csv_export.h"

namespace qlx {

// One row of a journal as the file holds it: its CSV text, then CR LF.
QByteArray journalLine(const QStringList& row);

// What a journal holds when read back.
struct JournalReading {
    enum class Status {
        rows,        // the header and at least one sample
        empty,       // no sample: nothing was recorded yet
        unreadable,  // no header, or no whole sample before the damage; `problem` says why
    };
    Status status = Status::empty;
    CsvTable table;  // the header row first, then every whole sample row before any damage
    QString problem;
    // Lines from the first one that is not a sample row on; they are not in `table`, and the
    // file must be kept aside rather than deleted once its rows are settled.
    qsizetype damagedLines = 0;
    // The last row had no line end: it was being written when the program stopped.
    bool cutRow = false;

    [[nodiscard]] qsizetype droppedRows() const { return damagedLines + (cutRow ? 1 : 0); }
};

// Reads the bytes of a journal. Every row of a journal ends with CR LF (a lone CR or LF, left
// by a tool that changed the line ends, is taken as well), so a last row without one was being
// written when the program stopped: it is dropped, the rows before it are kept. Damage (a row
// of another width, text that is not UTF-8, a zero byte, a stray quote) ends the reading: the
// whole rows before it are kept and the lines from it on are counted in `damagedLines`.
JournalReading readRecordingJournal(const QByteArray& bytes);
JournalReading readRecordingJournalFile(const QString& path);

// Renames an unreadable journal so that it is neither offered again nor lost; returns the new
// path, or an empty text when it could not be renamed.
QString keepJournalAside(const QString& path);

}  // namespace qlx
