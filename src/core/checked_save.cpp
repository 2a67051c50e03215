// Saves files through a checked, synced temporary file renamed over the target.
#include "checked_save.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <system_error>
#else
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace qlx {

namespace {

bool isSystemError(const QString& systemError, std::initializer_list<int> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](int code) {
        return systemError.contains(qt_error_string(code), Qt::CaseInsensitive);
    });
}

// The system's error in Portuguese words, for the errors a save can meet besides a full disk and
// a refused permission (those have a reason of their own); empty for any other.
QString systemErrorWords(const QString& systemError) {
    const struct {
        int code;
        const char* words;
    } known[] = {
        {ENOENT, "o arquivo ou a pasta não existe"},
        {ENOTDIR, "uma parte do caminho não é uma pasta"},
        {EISDIR, "o caminho é uma pasta"},
        {EIO, "falha de entrada e saída no dispositivo"},
        {ENAMETOOLONG, "nome de arquivo longo demais"},
        {ELOOP, "links simbólicos em excesso no caminho"},
        {EBUSY, "o arquivo está em uso"},
        {ETXTBSY, "o arquivo está em uso"},
        {EMFILE, "arquivos abertos em excesso"},
        {ENFILE, "arquivos abertos em excesso no sistema"},
        {EFBIG, "arquivo grande demais"},
        {EINVAL, "operação não aceita nesse local"},
        {EEXIST, "já existe um arquivo com esse nome"},
        {EXDEV, "o arquivo temporário e o destino estão em discos diferentes"},
    };
    for (const auto& error : known) {
        if (isSystemError(systemError, {error.code})) {
            return QString::fromUtf8(error.words);
        }
    }
    return {};
}

// A hidden name beside the target that no other file has yet.
QString temporaryNameBeside(const QString& target) {
    const QFileInfo info(target);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part")
            .arg(info.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// What refuses a target that exists but cannot be replaced by a regular file.
std::optional<QString> notARegularFile(const QString& target) {
    const QFileInfo info(target);
    if (!info.exists() || info.isFile()) {
        return std::nullopt;
    }
    return qt_error_string(info.isDir() ? EISDIR : EINVAL);
}

// The folder's own entry synced, so the rename survives a power cut.
void syncFolderOf(const QString& target) {
#ifndef _WIN32
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#else
    Q_UNUSED(target);
#endif
}

}  // namespace

QString saveFailureReason(const QString& path, const QString& systemError) {
    const QFileInfo target(path);
    if (target.isDir()) {
        return QStringLiteral("o caminho escolhido é uma pasta");
    }
    if (!target.absoluteDir().exists()) {
        // Whether it once existed is not known here: a mistyped folder never did.
        return QStringLiteral("a pasta não existe");
    }
    if (target.exists() && !target.isFile()) {
        return QStringLiteral("o caminho escolhido não é um arquivo comum");
    }
#ifdef EDQUOT
    if (isSystemError(systemError, {ENOSPC, EDQUOT})) {
#else
    if (isSystemError(systemError, {ENOSPC})) {
#endif
        return QStringLiteral("não há espaço livre no disco");
    }
    if (isSystemError(systemError, {EACCES, EPERM, EROFS})) {
        return QStringLiteral("sem permissão para gravar nesse local");
    }
    if (const QString words = systemErrorWords(systemError); !words.isEmpty()) {
        return QStringLiteral("erro de gravação: %1 (%2)").arg(words, systemError);
    }
    return QStringLiteral("erro de gravação (%1)").arg(systemError);
}

QString savedFileOf(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

std::optional<SaveFailure> checkSaveTarget(const QString& path) {
    const QString target = savedFileOf(path);
    if (const std::optional<QString> refused = notARegularFile(target)) {
        return SaveFailure{path, *refused};
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return SaveFailure{path, qt_error_string(ENOENT)};
    }
#ifdef _WIN32
    if (!QFileInfo(folder).isWritable()) {
        return SaveFailure{path, qt_error_string(EACCES)};
    }
#else
    // access() also says when the file system is mounted read-only, even for root.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        return SaveFailure{path, qt_error_string(errno)};
    }
#endif
    return std::nullopt;
}

std::optional<SaveFailure> saveWholeFile(const QString& path, const QByteArray& bytes) {
    StreamingSave save(path);
    if (save.open() && save.append(bytes) && save.commit()) {
        return std::nullopt;
    }
    return save.failure();
}

std::optional<SaveFailure> saveNewFile(const QString& path, const QByteArray& bytes) {
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        return SaveFailure{path, qt_error_string(EEXIST)};
    }
    StreamingSave save(path);
    if (save.open() && save.append(bytes) && save.commit(false)) {
        return std::nullopt;
    }
    return save.failure();
}

FreeNameSave saveUnderFreeName(const QString& folder, const QString& fileName,
                               const QByteArray& bytes) {
    // Enough for a bench's reports of one board within one second, and then some.
    constexpr int kNumbers = 99;
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    const QString extension =
        name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    const QDir dir(folder);
    std::optional<SaveFailure> failure;
    for (int number = 1; number <= kNumbers; ++number) {
        const QString path = dir.filePath(
            number == 1 ? fileName
                        : QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(extension));
        failure = saveNewFile(path, bytes);
        if (!failure) {
            return {path, std::nullopt};
        }
        if (failure->systemError != qt_error_string(EEXIST)) {
            break;
        }
    }
    return {QString(), failure};
}

StreamingSave::~StreamingSave() { discard(); }

bool StreamingSave::open() {
    if (const std::optional<QString> refused = notARegularFile(target_)) {
        return fail(*refused);
    }
    // A few names, in case another file took the first.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temp_.setFileName(temporaryNameBeside(target_));
        if (temp_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered) ||
            !QFileInfo::exists(temp_.fileName())) {
            break;
        }
    }
    if (!temp_.isOpen()) {
        return fail(temp_.errorString());
    }
    // A replaced file keeps its permissions; a new one gets the usual ones.
    if (QFileInfo::exists(target_)) {
        temp_.setPermissions(QFile::permissions(target_));
    }
    nativeTemp_ = QFile::encodeName(temp_.fileName());
    nativeTarget_ = QFile::encodeName(target_);
    underWay_ = true;
    return true;
}

bool StreamingSave::append(const QByteArray& bytes) {
    if (!temp_.isOpen() || failure_) {
        return false;
    }
    // A short write sets no error; the next one, with nothing written, says why.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 now = temp_.write(bytes.constData() + written, bytes.size() - written);
        if (now <= 0) {
            const QString why = temp_.errorString();
            broken_ = !temp_.resize(whole_.load());
            return fail(why);
        }
        written += now;
    }
    whole_ += written;
    return true;
}

// Renames `from` to `to` unless `to` exists; the system's error, or empty when renamed.
static QString renameAsNew(const QByteArray& from, const QByteArray& to) {
#ifdef _WIN32
    // MoveFileEx without MOVEFILE_REPLACE_EXISTING refuses a taken name.
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QFile::decodeName(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QFile::decodeName(to).utf16()), 0) != 0
               ? QString()
               : qt_error_string(EEXIST);
#else
#ifdef __linux__
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return qt_error_string(errno);
    }
#endif
    // Elsewhere, or a file system without the flag: a hard link is refused on a taken name
    // just the same.
    if (::link(from.constData(), to.constData()) != 0) {
        return qt_error_string(errno);
    }
    ::unlink(from.constData());
    return {};
#endif
}

bool StreamingSave::commit(bool replace) {
    if (!temp_.isOpen() || broken_) {
        discard();
        return false;
    }
#ifndef _WIN32
    if (::fsync(temp_.handle()) != 0) {
        const QString why = qt_error_string(errno);
        discard();
        return fail(why);
    }
#endif
    temp_.close();
    if (temp_.error() != QFileDevice::NoError) {
        const QString why = temp_.errorString();
        discard();
        return fail(why);
    }
#ifdef _WIN32
    if (!replace) {
        const QString asNew = renameAsNew(nativeTemp_, nativeTarget_);
        if (!asNew.isEmpty()) {
            discard();
            return fail(asNew);
        }
        underWay_ = false;
        return true;
    }
    std::error_code error;
    std::filesystem::rename(temp_.fileName().toStdWString(), target_.toStdWString(), error);
    const QString renameError = error ? QString::fromStdString(error.message()) : QString();
#else
    const QString renameError = !replace ? renameAsNew(nativeTemp_, nativeTarget_)
                                : ::rename(nativeTemp_.constData(), nativeTarget_.constData()) != 0
                                    ? qt_error_string(errno)
                                    : QString();
#endif
    if (!renameError.isEmpty()) {
        discard();
        return fail(renameError);
    }
    underWay_ = false;
    syncFolderOf(target_);
    return true;
}

void StreamingSave::discard() {
    if (!underWay_.load()) {
        return;
    }
    temp_.close();
    QFile::remove(temp_.fileName());
    underWay_ = false;
}

void StreamingSave::finishAtOnce() const noexcept {
#ifndef _WIN32
    if (!underWay_.load()) {
        return;
    }
    const qint64 whole = whole_.load();
    if (whole > 0 && ::truncate(nativeTemp_.constData(), whole) == 0) {
        ::rename(nativeTemp_.constData(), nativeTarget_.constData());
    } else {
        ::unlink(nativeTemp_.constData());
    }
#endif
}

bool StreamingSave::fail(const QString& systemError) {
    if (!failure_) {
        failure_ = SaveFailure{target_, systemError};
    }
    return false;
}

}  // namespace qlx
