// Declares why the local history could not take a write, in the user's words. A file is called
// damaged only when SQLite says so; a busy database, a folder or disk that cannot be written and
// a full disk are named as what they are, so no message invites deleting a healthy file.
#pragma once

#include <QSqlError>
#include <QString>

namespace qlx::history {

// `message` (with SQLite's result `code`, -1 when not known) as a reason that names the
// database at `databasePath` or its folder. A message that is not one of SQLite's comes back
// as it is.
QString localFailureReason(const QString& databasePath, const QString& message, int code = -1);
QString localFailureReason(const QString& databasePath, const QSqlError& error);

// Why a file at `path` could not be made or written (`detail`: the file's own error text): the
// folder's disk read-only or full, or the folder not writable by this user.
QString fileFailureReason(const QString& path, const QString& detail);

}  // namespace qlx::history
