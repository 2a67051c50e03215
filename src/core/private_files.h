// Declares how the application's data folder and the files in it are kept private to the user:
// what they hold (recordings, the history of writes, diagnostic lines) is nobody else's to read.
#pragma once

#include <QFile>
#include <QString>

namespace qlx {

// Readable and writable by the user alone (0600).
inline constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
// Only the user may enter (0700).
inline constexpr QFile::Permissions kPrivateFolder = kPrivateFile | QFile::ExeOwner;

// Makes `folder` (and what is missing above it) with only the user allowed in; a folder of the
// user's own that was already there loses what others could do in it, while a shared one (sticky,
// as /tmp) or another user's is left as it is. False when there is no folder afterwards.
bool makePrivateFolder(const QString& folder);

// Creates `path` empty and private when it is missing; a file that was already there loses
// what others could do with it (one it does not own is left as it is). False when there is no
// file afterwards; `problem` then says why.
bool makePrivateFile(const QString& path, QString* problem = nullptr);

// Takes the privacy of `path` away from others if it exists and grants them something.
void tightenPrivateFile(const QString& path);

// Flushes `file`'s content to the disk; false when the disk did not take it.
bool syncToDisk(QFile& file);
// A new file's name must reach the disk too, or a power cut could lose the whole file.
void syncFolder(const QString& folder);

}  // namespace qlx
