// Keeps writes the local database could not take in a synced, append-only side journal.
#include "pending_writes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <chrono>

#include "history_texts.h"
#include "local_failure.h"
#include "measurement_check_json.h"
#include "private_files.h"
#include "stored_check.h"

namespace qlx::history {

namespace {

const QString kSuffix = QStringLiteral(".pendentes");
const QString kLockSuffix = QStringLiteral(".lock");
// Each line: the format's mark, the SHA-256 of the JSON, the JSON.
const QByteArray kFormatFamily = QByteArrayLiteral("QLXP");
const QByteArray kLineMark = kFormatFamily + '1';
// A measurement check's line: its JSON as the history stores it. A version that knows only
// writes keeps the journal for a later one rather than remove a line it cannot read.
const QByteArray kCheckLineMark = kFormatFamily + '2';
// An append waits this long for a program taking the journal in; a write is worth the wait.
constexpr std::chrono::seconds kAppendLockWait{30};

QJsonObject textsJson(const ValueTexts& texts) {
    return {{QStringLiteral("wire"), texts.wire}, {QStringLiteral("shown"), texts.shown}};
}

ValueTexts textsOf(const QJsonValue& json) {
    const QJsonObject object = json.toObject();
    return {object.value(QStringLiteral("wire")).toString(),
            object.value(QStringLiteral("shown")).toString()};
}

std::optional<BoardField> fieldOfKey(const QString& key) {
    for (const BoardField field : kAllBoardFields) {
        if (fieldJsonKey(field) == key) {
            return field;
        }
    }
    return std::nullopt;
}

QJsonObject writeJson(const StoredWrite& write) {
    const WriteRecord& r = write.record;
    QJsonArray fields;
    for (qsizetype i = 0; i < r.fields.size(); ++i) {
        const FieldWrite& f = r.fields.at(i);
        QJsonObject field{{QStringLiteral("uuid"), write.entryUuids.value(i)},
                          {QStringLiteral("field"), fieldJsonKey(f.field)},
                          {QStringLiteral("before"), textsJson(f.before)},
                          {QStringLiteral("sent"), textsJson(f.sent)},
                          {QStringLiteral("acknowledged"), f.acknowledged},
                          {QStringLiteral("verified"), f.verified},
                          {QStringLiteral("notSent"), f.notSent}};
        if (f.readBack) {
            field.insert(QStringLiteral("readBack"), textsJson(*f.readBack));
        }
        fields.append(field);
    }
    return {{QStringLiteral("uuid"), write.uuid},
            {QStringLiteral("time"), r.time.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("station"), r.station},
            {QStringLiteral("user"), r.user},
            {QStringLiteral("tool"), r.tool},
            {QStringLiteral("toolVersion"), r.toolVersion},
            {QStringLiteral("serialNumber"), r.board.serialNumber},
            {QStringLiteral("hardwareVersion"), r.board.hardwareVersion},
            {QStringLiteral("firmwareVersion"), r.board.firmwareVersion},
            {QStringLiteral("profileName"), r.profileName},
            {QStringLiteral("profileSha256"), r.profileSha256},
            {QStringLiteral("checkUuid"), r.checkUuid},
            {QStringLiteral("operator"), r.operatorName},
            {QStringLiteral("workOrder"), r.workOrder},
            {QStringLiteral("reason"), r.reason},
            {QStringLiteral("asFound"), configurationJson(r.asFound)},
            {QStringLiteral("asLeft"), configurationJson(r.asLeft)},
            {QStringLiteral("fields"), fields}};
}

StoredWrite writeOfJson(const QJsonObject& json) {
    StoredWrite write;
    write.uuid = json.value(QStringLiteral("uuid")).toString();
    WriteRecord& r = write.record;
    r.time =
        QDateTime::fromString(json.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    r.station = json.value(QStringLiteral("station")).toString();
    r.user = json.value(QStringLiteral("user")).toString();
    r.tool = json.value(QStringLiteral("tool")).toString();
    r.toolVersion = json.value(QStringLiteral("toolVersion")).toString();
    r.board = {json.value(QStringLiteral("serialNumber")).toString(),
               json.value(QStringLiteral("hardwareVersion")).toString(),
               json.value(QStringLiteral("firmwareVersion")).toString()};
    r.profileName = json.value(QStringLiteral("profileName")).toString();
    r.profileSha256 = json.value(QStringLiteral("profileSha256")).toString();
    r.checkUuid = json.value(QStringLiteral("checkUuid")).toString();
    r.operatorName = json.value(QStringLiteral("operator")).toString();
    r.workOrder = json.value(QStringLiteral("workOrder")).toString();
    r.reason = json.value(QStringLiteral("reason")).toString();
    r.asFound = configurationFromJson(json.value(QStringLiteral("asFound")).toObject());
    r.asLeft = configurationFromJson(json.value(QStringLiteral("asLeft")).toObject());
    const QJsonArray fields = json.value(QStringLiteral("fields")).toArray();
    for (const auto& value : fields) {
        const QJsonObject field = value.toObject();
        const std::optional<BoardField> known =
            fieldOfKey(field.value(QStringLiteral("field")).toString());
        if (!known) {
            continue;  // a field a later version added
        }
        FieldWrite f;
        f.field = *known;
        f.before = textsOf(field.value(QStringLiteral("before")));
        f.sent = textsOf(field.value(QStringLiteral("sent")));
        f.acknowledged = field.value(QStringLiteral("acknowledged")).toBool();
        if (field.contains(QStringLiteral("readBack"))) {
            f.readBack = textsOf(field.value(QStringLiteral("readBack")));
        }
        f.verified = field.value(QStringLiteral("verified")).toBool();
        f.notSent = field.value(QStringLiteral("notSent")).toBool();
        write.entryUuids << field.value(QStringLiteral("uuid")).toString();
        r.fields.append(f);
    }
    return write;
}

QByteArray checksum(const QByteArray& json) {
    return QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
}

QByteArray lineOf(const QByteArray& mark, const QByteArray& json) {
    return mark + ' ' + checksum(json) + ' ' + json + '\n';
}

QByteArray lineOf(const StoredWrite& write) {
    return lineOf(kLineMark, QJsonDocument(writeJson(write)).toJson(QJsonDocument::Compact));
}

QByteArray lineOf(const StoredCheck& check) { return lineOf(kCheckLineMark, check.json.toUtf8()); }

// The object a whole line of `mark` holds; nullopt for a torn or damaged line, or another mark.
std::optional<QJsonObject> objectOfLine(const QByteArray& line, const QByteArray& mark) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 3 || parts.at(0) != mark) {
        return std::nullopt;
    }
    const QByteArray json = line.mid(parts.at(0).size() + parts.at(1).size() + 2);
    if (checksum(json) != parts.at(1)) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// The write a whole line holds; nullopt for a torn or damaged line.
std::optional<StoredWrite> writeOfLine(const QByteArray& line) {
    const std::optional<QJsonObject> object = objectOfLine(line, kLineMark);
    if (!object) {
        return std::nullopt;
    }
    StoredWrite write = writeOfJson(*object);
    return write.uuid.isEmpty() ? std::nullopt : std::optional<StoredWrite>(write);
}

// The check a whole line holds, its JSON as it was kept; nullopt for a torn or damaged line.
std::optional<StoredCheck> checkOfLine(const QByteArray& line) {
    const std::optional<QJsonObject> object = objectOfLine(line, kCheckLineMark);
    if (!object) {
        return std::nullopt;
    }
    QString error;
    const std::optional<MeasurementCheck> check = checkFromJson(*object, error);
    if (!check || check->uuid.isEmpty()) {
        return std::nullopt;
    }
    StoredCheck stored;
    stored.check = *check;
    stored.simulated = check->simulatedBoard;
    stored.json = QString::fromUtf8(QJsonDocument(*object).toJson(QJsonDocument::Compact));
    return stored;
}

}  // namespace

PendingWrites::PendingWrites(const QString& databasePath) : path_(databasePath + kSuffix) {}

bool PendingWrites::waiting() const { return QFileInfo::exists(path_); }

QString PendingWrites::append(const StoredWrite& write) { return appendLine(lineOf(write)); }

QString PendingWrites::append(const StoredCheck& check) { return appendLine(lineOf(check)); }

QString PendingWrites::appendLine(const QByteArray& line) {
    const QString shown = QDir::toNativeSeparators(path_);
    const auto failed = [&shown, this](const QString& detail) {
        return QStringLiteral("não foi possível guardá-la em %1: %2")
            .arg(shown, fileFailureReason(path_, detail));
    };
    QLockFile lock(path_ + kLockSuffix);
    lock.setStaleLockTime(0);  // held only while a program lives
    if (!lock.tryLock(std::chrono::duration_cast<std::chrono::milliseconds>(kAppendLockWait))) {
        return failed(lock.error() == QLockFile::LockFailedError
                          ? QStringLiteral("outro programa não solta o arquivo")
                          : QStringLiteral("o arquivo de trava não pôde ser criado"));
    }
    QFile::setPermissions(path_ + kLockSuffix, kPrivateFile);
    const bool fresh = !QFileInfo::exists(path_);
    QFile file(path_);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered,
                   kPrivateFile)) {
        return failed(file.errorString());
    }
    tightenPrivateFile(path_);
    // A line torn by a crash is closed first, so this one stays whole on a line of its own.
    QByteArray bytes = line;
    if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n") {
        bytes.prepend('\n');
    }
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncToDisk(file)) {
        return failed(file.errorString());
    }
    file.close();
    if (fresh) {
        syncFolder(QFileInfo(path_).absolutePath());
    }
    return {};
}

QString PendingWrites::takeInto(HistoryDatabase& local) {
    if (!waiting()) {
        return {};
    }
    QLockFile lock(path_ + kLockSuffix);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        return {};  // another program appends or takes them in; the next open sees what is left
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return QFileInfo::exists(path_)
                   ? QStringLiteral("as gravações pendentes em %1 não puderam ser lidas: %2")
                         .arg(QDir::toNativeSeparators(path_), file.errorString())
                   : QString();
    }
    const QByteArray content = file.readAll();
    file.close();
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast();  // what follows the last newline: empty, or a torn line
    bool laterFormat = false;
    for (const QByteArray& line : lines) {
        QString problem;
        if (const std::optional<StoredWrite> write = writeOfLine(line)) {
            problem = local.store(*write);
        } else if (const std::optional<StoredCheck> check = checkOfLine(line)) {
            problem = local.storeChecks({*check});
        } else {
            // Torn by a crash in the middle of an append, or written by a later version, which
            // will take it in itself: a format of the family this one does not know, or a whole
            // check this one cannot read.
            laterFormat = laterFormat ||
                          (line.startsWith(kFormatFamily) && !line.startsWith(kLineMark + ' ') &&
                           !line.startsWith(kCheckLineMark + ' ')) ||
                          objectOfLine(line, kCheckLineMark).has_value();
            continue;
        }
        if (!problem.isEmpty()) {
            return problem;  // the journal stays; what went in is left out by UUID next time
        }
    }
    if (laterFormat) {
        return {};
    }
    QFile::remove(path_);
    syncFolder(QFileInfo(path_).absolutePath());
    return {};
}

}  // namespace qlx::history
