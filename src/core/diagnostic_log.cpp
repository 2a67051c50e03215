// Keeps the diagnostic lines in two rotated files in the application's data folder.
#include "diagnostic_log.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "private_files.h"

namespace qlx {

DiagnosticLog::DiagnosticLog(QString folder, qint64 maxBytes)
    : path_(QDir(folder).filePath(QStringLiteral("diagnostico.log"))),
      maxBytes_(std::max<qint64>(maxBytes, 1)) {}

void DiagnosticLog::append(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard lock(mutex_);
    if (failed_ || (!file_.isOpen() && !openLocked())) {
        return;
    }
    if (file_.size() > 0 && file_.size() + bytes.size() > maxBytes_) {
        rotateLocked();
        if (!openLocked()) {
            return;
        }
    }
    if (file_.write(bytes) != bytes.size() || !file_.flush()) {
        // A full disk must not end the program: the lines still reach the console.
        file_.close();
        failed_ = true;
    }
}

bool DiagnosticLog::openLocked() {
    const QString folder = QFileInfo(path_).absolutePath();
    // The application's data folder, whichever program makes it first: the user's alone.
    if (!makePrivateFolder(folder)) {
        failed_ = true;
        return false;
    }
    file_.setFileName(path_);
    // Board names and ports may be in the lines: readable by the user alone.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append, kPrivateFile) ||
        !file_.setPermissions(kPrivateFile)) {
        file_.close();
        failed_ = true;
        return false;
    }
    return true;
}

void DiagnosticLog::rotateLocked() {
    file_.close();
    QFile::remove(previousPath());
    QFile::rename(path_, previousPath());
}

}  // namespace qlx
