// Keeps the application's data folder and its files private to the user.
#include "private_files.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qlx {

namespace {

constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

constexpr QFile::Permissions kOwner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A folder others are meant to share (sticky, as /tmp is) or that another user owns is never
// closed: only the user's own folder, as an older version left it, is.
bool isOwnUnsharedFolder(const QString& folder) {
#if defined(Q_OS_WIN)
    (void)folder;
    return true;
#else
    struct stat status {};
    // A folder that cannot be examined counts as not the user's own, so makePrivateFolder leaves
    // its permissions alone.
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0) {
        return false;
    }
    return status.st_uid == ::getuid() && (status.st_mode & S_ISVTX) == 0;
#endif
}

}  // namespace

bool makePrivateFolder(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists()) {
        // Only the last folder is created with kPrivateFolder; those above it get the default
        // permissions. A failure here shows up in the mkdir below, which needs the parent.
        QDir().mkpath(QFileInfo(dir.absolutePath()).absolutePath());
        // mkdir also fails when another process made the folder after the check above; the second
        // exists() accepts that one, and its permissions are then looked at below like those of
        // any older folder.
        if (!QDir().mkdir(dir.absolutePath(), kPrivateFolder) && !dir.exists()) {
            return false;
        }
    }
    const QFileInfo info(dir.absolutePath());
    if (!info.isDir()) {
        return false;
    }
    if ((info.permissions() & kOthers) != 0 && isOwnUnsharedFolder(dir.absolutePath())) {
        QFile::setPermissions(dir.absolutePath(), kPrivateFolder);
    }
    return true;
}

bool makePrivateFile(const QString& path, QString* problem) {
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        // NewOnly refuses a file that appeared since the check, so its content is never truncated;
        // the exists() after it then counts that file as success.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile) &&
            !QFileInfo::exists(path)) {
            if (problem != nullptr) {
                *problem = file.errorString();
            }
            return false;
        }
        return true;
    }
    tightenPrivateFile(path);
    return true;
}

void tightenPrivateFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && (info.permissions() & kOthers) != 0) {
        // Masking keeps the owner's bits as they were and adds none: 0644 becomes 0600 and 0755
        // becomes 0700.
        QFile::setPermissions(path, info.permissions() & kOwner);
    }
}

// Works on the open file's descriptor, below Qt's own write buffer, so a buffered file has to be
// flushed first; the recording journal opens its file Unbuffered.
bool syncToDisk(QFile& file) {
#if defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#elif defined(Q_OS_LINUX)
    // fdatasync also writes the metadata needed to read the data back, such as a new size, but may
    // skip the timestamps.
    return ::fdatasync(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

void syncFolder(const QString& folder) {
#if !defined(Q_OS_WIN)
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

}  // namespace qlx
