// Reads a regular file of bounded size; refuses whatever else a path can name.
#include "bounded_file_read.h"

#include <QFile>
#include <QScopeGuard>
#include <algorithm>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace qlx {

namespace {

QString tooLarge(qint64 size, qint64 largestBytes) {
    if (size > largestBytes) {
        return QStringLiteral("arquivo grande demais (%1 bytes; no máximo %2)")
            .arg(size)
            .arg(largestBytes);
    }
    return QStringLiteral("arquivo grande demais (mais de %1 bytes)").arg(largestBytes);
}

#ifndef Q_OS_WIN

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("é uma pasta");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("é um pipe (FIFO)");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("é um dispositivo");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("é um soquete");
    }
    return QStringLiteral("é um arquivo especial");
}

QString notRegular(mode_t mode) {
    return QStringLiteral("não é um arquivo comum (%1)").arg(kindOf(mode));
}

QString openProblem(int error) {
    switch (error) {
        case ENOENT:
            return QStringLiteral("o arquivo não existe");
        case EACCES:
        case EPERM:
            return QStringLiteral("sem permissão para ler o arquivo");
        case ENOTDIR:
            return QStringLiteral("uma parte do caminho não é uma pasta");
        case ELOOP:
            return QStringLiteral("links simbólicos demais no caminho");
        case ENAMETOOLONG:
            return QStringLiteral("caminho longo demais");
        default:
            break;
    }
    return QStringLiteral("não foi possível abrir o arquivo (%1)").arg(qt_error_string(error));
}

#endif

}  // namespace

#ifndef Q_OS_WIN

BoundedFileRead readBoundedFile(const QString& path, qint64 largestBytes) {
    const QByteArray name = QFile::encodeName(path);
    // A look before opening: opening a device can have effects of its own (a serial port's
    // lines, a tape's rewind), so only what is a regular file now is opened at all.
    struct stat named {};
    if (::stat(name.constData(), &named) != 0) {
        return {{}, openProblem(errno)};
    }
    if (!S_ISREG(named.st_mode)) {
        return {{}, notRegular(named.st_mode)};
    }
    // Without blocking, and judged again by what was opened: the path may have been replaced by
    // a pipe or a link to a device since the look.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return {{}, openProblem(errno)};
    }
    const auto closeDescriptor = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) {
        return {{}, openProblem(errno)};
    }
    if (!S_ISREG(opened.st_mode)) {
        return {{}, notRegular(opened.st_mode)};
    }
    if (opened.st_size > largestBytes) {
        return {{}, tooLarge(opened.st_size, largestBytes)};
    }
    // One byte past the limit tells a file that grew since fstat from one that fits.
    constexpr qint64 kChunkBytes = qint64{64} * 1024;
    QByteArray bytes;
    while (bytes.size() <= largestBytes) {
        const qsizetype start = bytes.size();
        const qint64 wanted = std::min(kChunkBytes, largestBytes + 1 - start);
        bytes.resize(start + static_cast<qsizetype>(wanted));
        const ssize_t got = ::read(descriptor, bytes.data() + start, static_cast<size_t>(wanted));
        if (got < 0) {
            const int error = errno;
            bytes.resize(start);
            if (error == EINTR) {
                continue;
            }
            return {{}, QStringLiteral("erro ao ler o arquivo (%1)").arg(qt_error_string(error))};
        }
        bytes.resize(start + static_cast<qsizetype>(got));
        if (got == 0) {
            break;
        }
    }
    if (bytes.size() > largestBytes) {
        return {{}, tooLarge(0, largestBytes)};
    }
    return {bytes, {}};
}

#else

// QFileInfo tells a regular file apart here; QFile and a read of one byte past the limit do
// the rest.
BoundedFileRead readBoundedFile(const QString& path, qint64 largestBytes) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return {{}, QStringLiteral("o arquivo não existe")};
    }
    if (!info.isFile()) {
        return {{},
                info.isDir() ? QStringLiteral("não é um arquivo comum (é uma pasta)")
                             : QStringLiteral("não é um arquivo comum")};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{},
                QStringLiteral("não foi possível abrir o arquivo (%1)").arg(file.errorString())};
    }
    if (file.size() > largestBytes) {
        return {{}, tooLarge(file.size(), largestBytes)};
    }
    QByteArray bytes = file.read(largestBytes + 1);
    if (bytes.size() > largestBytes) {
        return {{}, tooLarge(0, largestBytes)};
    }
    return {bytes, {}};
}

#endif

}  // namespace qlx
