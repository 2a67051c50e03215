// The paths a profile reader must refuse without reading them whole or waiting on them, made in
// a test's folder, for the tests of each program that reads a profile file.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <vector>

#include "config_profile.h"

namespace qlx {

struct RefusedProfileSource {
    const char* what;
    QString path;
    QString problem;  // a part of the one problem the reader must name
};

// The valid profile `document` written to `path` as it is, or padded with white space to
// `size` bytes (still the same profile).
inline bool writeProfileFile(const QString& path, const QByteArray& document, qsizetype size = 0) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray bytes = document;
    if (size > bytes.size()) {
        bytes.append(QByteArray(size - bytes.size(), ' '));
    }
    return file.write(bytes) == bytes.size();
}

// `document` (a valid profile's text) with "offset" named a second time, at its end.
inline QByteArray withOffsetTwice(const QByteArray& document) {
    QByteArray text = document.trimmed();
    text.chop(1);  // the closing brace
    return text + ",\n    \"offset\": 7.5\n}\n";
}

// A pipe nobody writes to, a device, a folder, a symbolic link to a device, `document` padded
// to twice the size limit, and `document` with a key named twice; made in `folder`.
inline std::vector<RefusedProfileSource> refusedProfileSources(const QDir& folder,
                                                               const QByteArray& document) {
    const QString fifo = folder.filePath(QStringLiteral("fila.json"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    const QString directory = folder.filePath(QStringLiteral("pasta.json"));
    folder.mkpath(directory);
    const QString link = folder.filePath(QStringLiteral("zeros.json"));
    QFile::link(QStringLiteral("/dev/zero"), link);
    const QString oversized = folder.filePath(QStringLiteral("grande.json"));
    writeProfileFile(oversized, document, 2 * kLargestProfileBytes);
    const QString twice = folder.filePath(QStringLiteral("repetido.json"));
    writeProfileFile(twice, withOffsetTwice(document));
    return {
        {"a pipe", fifo, QStringLiteral("não é um arquivo comum (é um pipe (FIFO))")},
        {"a device", QStringLiteral("/dev/zero"),
         QStringLiteral("não é um arquivo comum (é um dispositivo)")},
        {"a folder", directory, QStringLiteral("não é um arquivo comum (é uma pasta)")},
        {"a symbolic link to a device", link,
         QStringLiteral("não é um arquivo comum (é um dispositivo)")},
        {"a file past the size limit", oversized,
         QStringLiteral("arquivo grande demais (2097152 bytes; no máximo 1048576)")},
        {"a key named twice", twice, QStringLiteral("chave repetida \"offset\"")},
        {"no file", folder.filePath(QStringLiteral("nenhum.json")),
         QStringLiteral("o arquivo não existe")},
    };
}

}  // namespace qlx
