// Declares the side journal beside the local database: a write the database cannot take now
// (busy, damaged, of a newer schema) waits there, whole, until the next successful open takes it
// in, so no entry is lost while the disk has room for a line.
#pragma once

#include <QString>

#include "history_database.h"

namespace qlx::history {

// "<database>.pendentes": one self-checking line per write or measurement check, appended and
// synced; a torn last line (a crash in the middle of an append) is ignored. Appending and taking in
// are serialised between processes by a lock file beside it, so a line appended while another
// program takes the journal in is never removed unread.
class PendingWrites {
  public:
    explicit PendingWrites(const QString& databasePath);

    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] bool waiting() const;

    // Appends `write` (with its UUIDs) and syncs it. Empty when it is on the disk; otherwise
    // why not, in Portuguese.
    QString append(const StoredWrite& write);
    // Appends a measurement check the same way.
    QString append(const StoredCheck& check);

    // Stores the waiting writes into `local` (open on the database) in the order they came,
    // then removes the journal. A write taken in before is left out by its UUID. Empty when
    // nothing is left waiting (or another program is taking them in); otherwise why not.
    QString takeInto(HistoryDatabase& local);

  private:
    QString appendLine(const QByteArray& line);

    QString path_;
};

}  // namespace qlx::history
