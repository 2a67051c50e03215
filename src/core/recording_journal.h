// Declares the on-disk journal of a running recording and how it is read back.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "csv_export.h"

namespace qlx {

// What a journal holds when read back.
struct JournalReading {
    enum class Status {
        rows,        // the header and at least one sample
        empty,       // no sample: nothing was recorded yet
        unreadable,  // not a journal this program wrote; `problem` says why
    };
    Status status = Status::empty;
    CsvTable table;  // the header row first, then every whole sample row
    QString problem;
};

// Reads the bytes of a journal. Every row of a journal ends with CR LF, so a last row without
// one was being written when the program stopped: it is dropped, the rows before it are kept.
JournalReading readRecordingJournal(const QByteArray& bytes);
JournalReading readRecordingJournalFile(const QString& path);

// Renames an unreadable journal so that it is neither offered again nor lost; returns the new
// path, or an empty text when it could not be renamed.
QString keepJournalAside(const QString& path);

// The journal of one recording: the recorded rows on disk as they are taken, in the CSV format
// of the saved file, each row followed by CR LF. A writer thread appends, flushes and syncs each
// row, so the polling tick never waits for the disk. While an object holds the file, a lock file
// beside it tells other running instances that the journal is in use.
class RecordingJournal : public QObject {
    Q_OBJECT
  public:
    // A new journal in `folder` (made when missing) for a recording started at `start`; the
    // header is on disk when it returns. Null, with `error` set, when it cannot be made.
    static std::shared_ptr<RecordingJournal> create(const QString& folder, const QDateTime& start,
                                                    QString* error = nullptr);
    // Takes hold of a journal that an earlier run left behind. Null while a running instance
    // still holds it.
    static std::shared_ptr<RecordingJournal> adopt(const QString& path);

    // The journal files in `folder`, oldest first.
    static QStringList journalsIn(const QString& folder);
    // When the recording of a journal started, from its file name; invalid when not there.
    static QDateTime startOf(const QString& path);

    RecordingJournal(const RecordingJournal&) = delete;
    RecordingJournal& operator=(const RecordingJournal&) = delete;
    RecordingJournal(RecordingJournal&&) = delete;
    RecordingJournal& operator=(RecordingJournal&&) = delete;
    // Writes what is still queued; the file stays for the next start to offer.
    ~RecordingJournal() override;

    // Queues one row for the writer thread. Cheap: no disk access on the caller's thread.
    void append(const QStringList& row);
    // Writes what is queued and stops the writer; the file stays.
    void close();
    // Stops the writer and deletes the file (its table was saved or discarded).
    void remove();

    [[nodiscard]] const QString& path() const;

  signals:
    // An append failed and the journal stopped writing. Sent from the writer thread.
    void failed(const QString& reason);

  private:
    struct Private;
    explicit RecordingJournal(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d_;
};

}  // namespace qlx
