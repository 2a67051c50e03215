// Declares the on-disk journal of a running recording, written by a thread of its own.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "journal_reader.h"  // the journals' callers read them back too

namespace qlx {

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
    // still holds it. A lock whose owner is gone but that cannot be cleared (a full or
    // read-only disk) does not keep the journal from being taken; it goes with the journal.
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
    // Stops the writer and deletes the file (its table was saved or discarded); false, with the
    // reason on the console, when it could not be deleted.
    bool remove();
    // Stops the writer and renames the file with keepJournalAside (its readable rows were
    // settled, the rest is kept for whoever wants to look); returns the new path, or an empty
    // text when it could not be renamed.
    QString setAside();

    [[nodiscard]] const QString& path() const;

  signals:
    // An append failed and the journal stopped writing. Sent from the writer thread.
    void failed(const QString& reason);

  private:
    struct Private;
    explicit RecordingJournal(std::unique_ptr<Private> d);
    void releaseLock();
    std::unique_ptr<Private> d_;
};

}  // namespace qlx
