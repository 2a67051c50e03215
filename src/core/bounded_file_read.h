// Declares the one safe way to read a small file whole: a regular file only, never more than a
// limit, and never waiting on what a path may name instead (a pipe, a device, a folder).
#pragma once

#include <QByteArray>
#include <QString>

namespace qlx {

struct BoundedFileRead {
    QByteArray bytes;  // every byte of the file; empty when it was refused
    QString problem;   // empty when read; in Portuguese, without the file's name
};

// Reads the file at `path`, following symbolic links, when it is a regular file of at most
// `largestBytes`: a pipe, a device, a socket or a folder is refused without being read (a pipe
// without waiting for a writer), and a larger file after reading one byte past the limit.
BoundedFileRead readBoundedFile(const QString& path, qint64 largestBytes);

}  // namespace qlx
