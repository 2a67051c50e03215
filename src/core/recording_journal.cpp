// Keeps a running recording's rows on disk as they come, from a writer thread, under a lock file.
#include "recording_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "console.h"
#include "private_files.h"

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace qlx {

namespace {

const QString kPrefix = QStringLiteral("registro-");
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString kSuffix = QStringLiteral(".csv");
const QString kLockSuffix = QStringLiteral(".lock");

// After a sync the writer rests this long before the next one, so a burst of rows costs a few
// syncs, not one each. Samples come at least a second apart, so each still gets its own.
constexpr std::chrono::milliseconds kSyncPause{10};

// A lock file that tells nothing about its owner (a power cut can leave it empty) counts as
// abandoned once it is this old: a program taking it writes its owner at once.
constexpr qint64 kAbandonedLockAgeMs = 30'000;

#if defined(Q_OS_WIN)
bool processRunning(qint64 pid) {
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    }
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}
#else
bool processRunning(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// A program holding a QLockFile also holds a native lock on it, which ends with the program,
// whatever became of its process number. Empty when the file system has no such locks.
std::optional<bool> nativeLockHeld(const QString& lockPath) {
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<bool> held;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held = false;
    } else if (errno == EWOULDBLOCK) {
        held = true;
    }
    ::close(fd);  // lets our own go again
    return held;
}
#endif

// Whether the program that took the lock at `lockPath` has ended, so that the lock stands only
// because it could not be cleared.
bool lockOwnerIsGone(const QLockFile& lock, const QString& lockPath) {
    qint64 pid = 0;
    QString host;
    QString application;
    const bool known = lock.getLockInfo(&pid, &host, &application);
    const bool thisComputer = host.isEmpty() || host == QSysInfo::machineHostName();
    if (known && thisComputer && pid == QCoreApplication::applicationPid()) {
        return false;  // our own, and looking closer would let go of its native lock
    }
#if !defined(Q_OS_WIN)
    if (const std::optional<bool> held = nativeLockHeld(lockPath)) {
        return !*held;
    }
#endif
    if (!known) {
        const QFileInfo info(lockPath);
        return !info.exists() ||
               info.lastModified().msecsTo(QDateTime::currentDateTime()) > kAbandonedLockAgeMs;
    }
    if (!thisComputer) {
        return false;  // another computer's, in a shared folder: it cannot be asked
    }
    return !processRunning(pid);
}

}  // namespace

struct RecordingJournal::Private {
    QString path;
    std::optional<QLockFile> lock;
    QString abandonedLock;  // a gone program's lock that could not be cleared; deleted with us
    QFile file;

    std::thread writer;
    std::mutex mutex;
    std::condition_variable rowsQueued;
    std::condition_variable stopAsked;
    QList<QStringList> queue;
    bool writerIdle = false;
    bool stopping = false;
    bool failed = false;

    void write(RecordingJournal* owner);
    void stopWriter();
};

void RecordingJournal::Private::write(RecordingJournal* owner) {
    std::unique_lock lock(mutex);
    for (;;) {
        writerIdle = true;
        rowsQueued.wait(lock, [this] { return !queue.isEmpty() || stopping; });
        writerIdle = false;
        if (queue.isEmpty()) {
            return;  // stopping, and everything is written
        }
        const QList<QStringList> rows = std::exchange(queue, {});
        const bool wasFailed = failed;
        lock.unlock();

        if (!wasFailed) {
            QByteArray bytes;
            for (const QStringList& row : rows) {
                bytes += journalLine(row);
            }
            if (file.write(bytes) != bytes.size() || !syncToDisk(file)) {
                const QString reason = file.errorString();
                consoleLine(QStringLiteral("Recording journal stopped: ") + path +
                            QStringLiteral(": ") + reason);
                {
                    const std::scoped_lock guard(mutex);
                    failed = true;
                }
                emit owner->failed(reason);
            }
        }

        lock.lock();
        stopAsked.wait_for(lock, kSyncPause, [this] { return stopping; });
    }
}

void RecordingJournal::Private::stopWriter() {
    if (!writer.joinable()) {
        return;
    }
    {
        const std::scoped_lock guard(mutex);
        stopping = true;
    }
    rowsQueued.notify_all();
    stopAsked.notify_all();
    writer.join();
    file.close();
}

RecordingJournal::RecordingJournal(std::unique_ptr<Private> d) : d_(std::move(d)) {}

RecordingJournal::~RecordingJournal() { d_->stopWriter(); }

std::shared_ptr<RecordingJournal> RecordingJournal::create(const QString& folder,
                                                           const QDateTime& start, QString* error) {
    auto fail = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return std::shared_ptr<RecordingJournal>();
    };
    if (folder.isEmpty()) {
        return fail(QStringLiteral("no application data folder"));
    }
    if (!makePrivateFolder(folder)) {
        return fail(QStringLiteral("cannot make the folder ") + folder);
    }
    auto d = std::make_unique<Private>();
    const QString stem = QDir(folder).filePath(kPrefix + start.toString(kStampFormat));
    for (int n = 1; n < 100 && !d->file.isOpen(); ++n) {
        d->path = stem + (n > 1 ? QStringLiteral("-") + QString::number(n) : QString()) + kSuffix;
        d->lock.emplace(d->path + kLockSuffix);
        d->lock->setStaleLockTime(0);
        if (!d->lock->tryLock(0)) {
            if (d->lock->error() != QLockFile::LockFailedError) {
                return fail(QStringLiteral("cannot write in ") + folder);
            }
            continue;
        }
        QFile::setPermissions(d->path + kLockSuffix, kPrivateFile);
        d->file.setFileName(d->path);
        if (!d->file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                          kPrivateFile)) {
            if (!QFileInfo::exists(d->path)) {
                return fail(d->path + QStringLiteral(": ") + d->file.errorString());
            }
            d->lock->unlock();
        }
    }
    if (!d->file.isOpen()) {
        return fail(QStringLiteral("no free journal name in ") + folder);
    }
    const QByteArray header = journalLine(csvHeaderRow());
    if (d->file.write(header) != header.size() || !syncToDisk(d->file)) {
        const QString why = d->path + QStringLiteral(": ") + d->file.errorString();
        d->file.close();
        QFile::remove(d->path);
        return fail(why);
    }
    syncFolder(folder);

    std::shared_ptr<RecordingJournal> journal(new RecordingJournal(std::move(d)));
    Private* p = journal->d_.get();
    p->writer = std::thread([p, owner = journal.get()] { p->write(owner); });
    return journal;
}

std::shared_ptr<RecordingJournal> RecordingJournal::adopt(const QString& path) {
    auto d = std::make_unique<Private>();
    d->path = path;
    const QString lockPath = path + kLockSuffix;
    d->lock.emplace(lockPath);
    d->lock->setStaleLockTime(0);
    if (!d->lock->tryLock(0)) {
        if (d->lock->error() == QLockFile::LockFailedError) {
            if (!lockOwnerIsGone(*d->lock, lockPath)) {
                return {};  // in use by a running instance
            }
            // Its program is gone, yet the lock stayed: one that tells nothing about its
            // owner, or a disk that is full or read-only, where clearing it needs a new file.
            if (d->lock->removeStaleLockFile() && d->lock->tryLock(0)) {
                QFile::setPermissions(lockPath, kPrivateFile);
                return std::shared_ptr<RecordingJournal>(new RecordingJournal(std::move(d)));
            }
            if (QFileInfo::exists(lockPath)) {
                d->abandonedLock = lockPath;
            }
        }
        d->lock.reset();  // taken without a lock: the rows are still there to offer
    } else {
        QFile::setPermissions(lockPath, kPrivateFile);
    }
    return std::shared_ptr<RecordingJournal>(new RecordingJournal(std::move(d)));
}

QStringList RecordingJournal::journalsIn(const QString& folder) {
    if (folder.isEmpty()) {
        return {};
    }
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name :
         dir.entryList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name)) {
        paths.append(dir.filePath(name));
    }
    return paths;
}

QDateTime RecordingJournal::startOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!name.startsWith(kPrefix)) {
        return {};
    }
    return QDateTime::fromString(name.mid(kPrefix.size(), kStampFormat.size()), kStampFormat);
}

void RecordingJournal::append(const QStringList& row) {
    bool wake = false;
    {
        const std::scoped_lock guard(d_->mutex);
        if (!d_->writer.joinable() || d_->stopping || d_->failed) {
            return;
        }
        d_->queue.append(row);
        // Only a writer waiting for rows needs waking; one that is busy or resting takes
        // the queue as it comes back.
        wake = d_->writerIdle && d_->queue.size() == 1;
    }
    if (wake) {
        d_->rowsQueued.notify_one();
    }
}

void RecordingJournal::close() { d_->stopWriter(); }

bool RecordingJournal::remove() {
    d_->stopWriter();
    QFile file(d_->path);
    const bool removed = file.remove() || !file.exists();
    if (!removed) {
        consoleLine(QStringLiteral("Recording journal not deleted: ") + d_->path +
                    QStringLiteral(": ") + file.errorString());
    }
    releaseLock();
    return removed;
}

QString RecordingJournal::setAside() {
    d_->stopWriter();
    QString aside = keepJournalAside(d_->path);
    releaseLock();
    return aside;
}

void RecordingJournal::releaseLock() {
    d_->lock.reset();
    if (!d_->abandonedLock.isEmpty()) {
        QFile::remove(std::exchange(d_->abandonedLock, {}));
    }
}

const QString& RecordingJournal::path() const { return d_->path; }

}  // namespace qlx
