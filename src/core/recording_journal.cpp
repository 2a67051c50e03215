// Keeps a running recording's rows on disk as they come and reads a journal back.
#include "recording_journal.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "console.h"

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qlx {

namespace {

const QString kPrefix = QStringLiteral("registro-");
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString kSuffix = QStringLiteral(".csv");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kAsideSuffix = QStringLiteral(".ilegivel");
constexpr qsizetype kColumns = 4;

// After a sync the writer rests this long before the next one, so a burst of rows costs a few
// syncs, not one each. Samples come at least a second apart, so each still gets its own.
constexpr std::chrono::milliseconds kSyncPause{10};

bool syncToDisk(QFile& file) {
#if defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#elif defined(Q_OS_LINUX)
    return ::fdatasync(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// A new file's name must reach the disk too, or a power cut could lose the whole journal.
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

QByteArray journalLine(const QStringList& row) { return csvRow(row).toUtf8() + "\r\n"; }

// Splits `bytes` into records of fields as written by csvText. Stops at the end of the last
// record that ends with CR LF; `error` is set on anything a journal never holds.
struct ParsedRecords {
    QList<QList<QByteArray>> records;
    QString error;
};

ParsedRecords parseRecords(const QByteArray& bytes) {
    ParsedRecords parsed;
    QList<QByteArray> record;
    QByteArray field;
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    auto fail = [&](const char* what) {
        parsed.error = QString::fromLatin1(what) + QStringLiteral(" at byte ") + QString::number(i);
        return parsed;
    };
    while (i < size) {
        // One field, quoted or not.
        field.clear();
        if (bytes[i] == '"') {
            ++i;
            bool closed = false;
            while (i < size) {
                if (bytes[i] != '"') {
                    field.append(bytes[i++]);
                } else if (i + 1 < size && bytes[i + 1] == '"') {
                    field.append('"');
                    i += 2;
                } else {
                    ++i;
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                return parsed;  // cut inside the field
            }
        } else {
            while (i < size && bytes[i] != ',' && bytes[i] != '\r') {
                if (bytes[i] == '"' || bytes[i] == '\n') {
                    return fail("unquoted quote or line feed");
                }
                field.append(bytes[i++]);
            }
        }
        record.append(field);
        if (i == size) {
            return parsed;  // the last record has no line end yet
        }
        if (bytes[i] == ',') {
            ++i;
            continue;
        }
        if (bytes[i] != '\r') {
            return fail("text after a closing quote");
        }
        if (i + 1 == size) {
            return parsed;
        }
        if (bytes[i + 1] != '\n') {
            return fail("carriage return without line feed");
        }
        i += 2;
        parsed.records.append(record);
        record.clear();
    }
    return parsed;
}

}  // namespace

JournalReading readRecordingJournal(const QByteArray& bytes) {
    JournalReading reading;
    auto unreadable = [&](const QString& problem) {
        reading.status = JournalReading::Status::unreadable;
        reading.problem = problem;
        reading.table.clear();
        return reading;
    };
    const ParsedRecords parsed = parseRecords(bytes);
    if (!parsed.error.isEmpty()) {
        return unreadable(parsed.error);
    }
    if (parsed.records.isEmpty()) {
        // Cut before the header was whole: nothing was recorded. Anything else is not ours.
        if (!journalLine(csvHeaderRow()).startsWith(bytes)) {
            return unreadable(QStringLiteral("no header"));
        }
        return reading;
    }
    for (qsizetype r = 0; r < parsed.records.size(); ++r) {
        const QList<QByteArray>& record = parsed.records[r];
        if (record.size() != kColumns) {
            return unreadable(QStringLiteral("row ") + QString::number(r + 1) +
                              QStringLiteral(" has ") + QString::number(record.size()) +
                              QStringLiteral(" fields"));
        }
        QStringList row;
        for (const QByteArray& field : record) {
            if (!QByteArrayView(field).isValidUtf8()) {
                return unreadable(QStringLiteral("row ") + QString::number(r + 1) +
                                  QStringLiteral(" is not UTF-8"));
            }
            row.append(QString::fromUtf8(field));
        }
        reading.table.append(row);
    }
    if (reading.table.front() != csvHeaderRow()) {
        return unreadable(QStringLiteral("no header"));
    }
    reading.status =
        reading.table.size() > 1 ? JournalReading::Status::rows : JournalReading::Status::empty;
    return reading;
}

JournalReading readRecordingJournalFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        JournalReading reading;
        reading.status = JournalReading::Status::unreadable;
        reading.problem = file.errorString();
        return reading;
    }
    return readRecordingJournal(file.readAll());
}

QString keepJournalAside(const QString& path) {
    for (int n = 1; n < 100; ++n) {
        QString aside =
            path + kAsideSuffix + (n > 1 ? QStringLiteral("-") + QString::number(n) : QString());
        if (!QFileInfo::exists(aside) && QFile::rename(path, aside)) {
            return aside;
        }
    }
    return {};
}

// --- RecordingJournal ---

struct RecordingJournal::Private {
    QString path;
    std::optional<QLockFile> lock;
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
    if (!QDir().mkpath(folder)) {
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
        d->file.setFileName(d->path);
        if (!d->file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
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
    d->lock.emplace(path + kLockSuffix);
    d->lock->setStaleLockTime(0);
    if (!d->lock->tryLock(0)) {
        if (d->lock->error() == QLockFile::LockFailedError) {
            return {};  // in use by a running instance
        }
        d->lock.reset();  // a folder we cannot write in: no lock, but the rows are still there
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

void RecordingJournal::remove() {
    d_->stopWriter();
    QFile::remove(d_->path);
    d_->lock.reset();
}

const QString& RecordingJournal::path() const { return d_->path; }

}  // namespace qlx
