// Tells a busy, read-only, full or damaged local history apart.
#include "local_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#if !defined(Q_OS_WIN)
#include <sys/statvfs.h>
#endif

namespace qlx::history {

namespace {

// SQLite's primary result codes, and the fixed texts it gives them.
enum class SqliteFailure { busy, readOnly, cannotOpen, diskFull, diskError, damaged, other };

constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqlitePermission = 3;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCannotOpen = 14;
constexpr int kSqliteNotADatabase = 26;
// SQLite's extended codes keep the primary code in their low byte: 266 & 0xff is 10, so a failed
// read counts as a disk error like any other.
constexpr int kPrimaryCodeMask = 0xff;

SqliteFailure failureOfCode(int code) {
    switch (code & kPrimaryCodeMask) {
        case kSqliteBusy:
        case kSqliteLocked:
            return SqliteFailure::busy;
        case kSqlitePermission:
        case kSqliteReadOnly:
            return SqliteFailure::readOnly;
        case kSqliteCannotOpen:
            return SqliteFailure::cannotOpen;
        case kSqliteFull:
            return SqliteFailure::diskFull;
        case kSqliteIoError:
            return SqliteFailure::diskError;
        case kSqliteCorrupt:
        case kSqliteNotADatabase:
            return SqliteFailure::damaged;
        default:
            return SqliteFailure::other;
    }
}

// Fallback for when the code says nothing. It compares the start of the text, case included, so a
// message with details after the fixed text still matches, but one with a prefix before it falls
// to `other`.
SqliteFailure failureOfMessage(const QString& message) {
    struct Known {
        const char* start;
        SqliteFailure failure;
    };
    static constexpr Known kKnown[] = {
        {"database is locked", SqliteFailure::busy},
        {"database table is locked", SqliteFailure::busy},
        {"attempt to write a readonly database", SqliteFailure::readOnly},
        {"access permission denied", SqliteFailure::readOnly},
        {"unable to open database file", SqliteFailure::cannotOpen},
        {"database or disk is full", SqliteFailure::diskFull},
        {"disk I/O error", SqliteFailure::diskError},
        {"database disk image is malformed", SqliteFailure::damaged},
        {"file is not a database", SqliteFailure::damaged},
    };
    for (const Known& known : kKnown) {
        if (message.startsWith(QLatin1String(known.start))) {
            return known.failure;
        }
    }
    return SqliteFailure::other;
}

// What the folder's disk allows.
enum class FolderState { writable, readOnlyDisk, notWritable, diskFull };

// The order picks the most telling reason: a folder on a read-only disk also fails the permission
// test, so the disk is asked first, and free space counts only once writing is allowed at all.
FolderState folderState(const QString& folder) {
#if !defined(Q_OS_WIN)
    // Asked of the folder itself: QStorageInfo goes by the mount table's paths, which a folder
    // reached through another mount namespace (/proc/<pid>/root) does not match.
    struct statvfs fileSystem {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fileSystem) == 0) {
        if ((fileSystem.f_flag & ST_RDONLY) != 0) {
            return FolderState::readOnlyDisk;
        }
        if (!QFileInfo(folder).isWritable()) {
            return FolderState::notWritable;
        }
        // f_bavail leaves out the blocks reserved for the superuser, so a disk can count as full
        // here while it still has free blocks.
        return fileSystem.f_bavail == 0 ? FolderState::diskFull : FolderState::writable;
    }
#endif
    // Reached on Windows, or elsewhere when statvfs fails, as for a folder that does not exist.
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.isReadOnly()) {
        return FolderState::readOnlyDisk;
    }
    if (!QFileInfo(folder).isWritable()) {
        return FolderState::notWritable;
    }
    // A disk Qt knows nothing about is never called full; the folder then passes as writable and
    // the callers keep their own reason.
    return disk.isValid() && disk.bytesAvailable() == 0 ? FolderState::diskFull
                                                        : FolderState::writable;
}

// For messages only: the separators are the platform's, and a relative path is resolved against
// the current directory.
QString folderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// The folder's state as a reason; empty when the folder can be written.
QString folderReason(const QString& path, const QString& detail) {
    const QString folder = folderOf(path);
    switch (folderState(QFileInfo(path).absolutePath())) {
        case FolderState::readOnlyDisk:
            return QStringLiteral("o disco de %1 está somente para leitura (%2)")
                .arg(folder, detail);
        case FolderState::notWritable:
            return QStringLiteral("sem permissão de escrita na pasta %1 (%2)").arg(folder, detail);
        case FolderState::diskFull:
            return QStringLiteral("o disco de %1 está cheio (%2)").arg(folder, detail);
        case FolderState::writable:
            break;
    }
    return {};
}

}  // namespace

QString localFailureReason(const QString& databasePath, const QString& message, int code) {
    // A code that names a failure wins over the text. Code 5 is busy whatever the message says;
    // code 1, SQLite's generic error, gives `other`, so the message decides, as it does for -1.
    const SqliteFailure failure = code >= 0 && failureOfCode(code) != SqliteFailure::other
                                      ? failureOfCode(code)
                                      : failureOfMessage(message);
    const QString file = QDir::toNativeSeparators(databasePath);
    switch (failure) {
        case SqliteFailure::busy:
            return QStringLiteral("outro programa está gravando no histórico %1 (%2)")
                .arg(file, message);
        case SqliteFailure::diskFull:
            return QStringLiteral("o disco de %1 está cheio (%2)")
                .arg(folderOf(databasePath), message);
        case SqliteFailure::damaged:
            return QStringLiteral("o arquivo %1 está corrompido ou não é um banco de dados (%2)")
                .arg(file, message);
        // These three can share one cause outside the database, so the folder is examined first,
        // then the file, and SQLite's own text is returned when neither explains it.
        case SqliteFailure::readOnly:
        case SqliteFailure::cannotOpen:
        case SqliteFailure::diskError: {
            QString folder = folderReason(databasePath, message);
            if (!folder.isEmpty()) {
                return folder;
            }
            // A file that does not exist is not writable either; without the exists test, one not
            // created yet would be reported as lacking permission.
            if (QFileInfo::exists(databasePath) && !QFileInfo(databasePath).isWritable()) {
                return QStringLiteral("sem permissão de escrita no arquivo %1 (%2)")
                    .arg(file, message);
            }
            return message;
        }
        case SqliteFailure::other:
            break;
    }
    return message;
}

QString localFailureReason(const QString& databasePath, const QSqlError& error) {
    // The database's own text comes first because text() can put the driver's words before it, and
    // the match on the message's start would then miss.
    const QString message =
        (error.databaseText().isEmpty() ? error.text() : error.databaseText()).simplified();
    bool known = false;
    // Qt gives the code as a string; when it is empty or not a number, -1 leaves the choice to the
    // message.
    const int code = error.nativeErrorCode().toInt(&known);
    return localFailureReason(databasePath, message, known ? code : -1);
}

// For a failure that carries no SQLite code: only the folder's state is looked at, and `detail`
// comes back unchanged when the folder can be written.
QString fileFailureReason(const QString& path, const QString& detail) {
    const QString folder = folderReason(path, detail);
    return folder.isEmpty() ? detail : folder;
}

}  // namespace qlx::history
