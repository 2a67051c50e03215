// Declares the one way the programs save a file: whole or not at all, with the reason when not.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <optional>

namespace qlx {

// Why writing `path` failed, in words for the user, from the file system and the system's error
// text.
QString saveFailureReason(const QString& path, const QString& systemError);

// A save that failed: the file and the system's own words (for the console).
struct SaveFailure {
    QString path;
    QString systemError;

    // In words for the user.
    [[nodiscard]] QString reason() const { return saveFailureReason(path, systemError); }
};

// The file a save of `path` replaces: a symbolic link is followed, so the link stays and its file
// changes.
QString savedFileOf(const QString& path);

// Whether `path` can be saved to without creating anything: an existing regular file, or a new
// file in an existing folder that can be written.
std::optional<SaveFailure> checkSaveTarget(const QString& path);

// Makes `bytes` the whole content of `path`: written and checked in a temporary file beside it,
// synced to disk, then renamed over it. On failure `path` is left as it was and nothing else
// remains. Returns the failure, or nothing when the file was saved.
std::optional<SaveFailure> saveWholeFile(const QString& path, const QByteArray& bytes);

// The same save for a file that must be new: the content goes in place only under a name no
// other file has, decided at the last step by the file system itself, so a file another program
// made meanwhile is never replaced. A name taken is refused with EEXIST's words.
std::optional<SaveFailure> saveNewFile(const QString& path, const QByteArray& bytes);

// Where saveUnderFreeName put a file, or why it could not.
struct FreeNameSave {
    QString path;  // the file written; empty on failure
    std::optional<SaveFailure> failure;
};

// `bytes` saved as a new file in `folder` under `fileName`, or, when that name is taken, under
// the first free one of "<name> (2).<ext>", "<name> (3).<ext>"…: no file is ever replaced.
FreeNameSave saveUnderFreeName(const QString& folder, const QString& fileName,
                               const QByteArray& bytes);

// The same save for a writer that adds its content piece by piece (rows as they come). Each
// piece goes to the temporary file whole or not at all; `commit` puts what was appended in place
// of the target. Destroyed without `commit`, it removes the temporary file and leaves the target
// alone.
class StreamingSave {
  public:
    explicit StreamingSave(const QString& path) : target_(savedFileOf(path)) {}
    ~StreamingSave();
    StreamingSave(const StreamingSave&) = delete;
    StreamingSave& operator=(const StreamingSave&) = delete;
    StreamingSave(StreamingSave&&) = delete;
    StreamingSave& operator=(StreamingSave&&) = delete;

    // Creates the temporary file beside the target; refuses a target that is not a regular file.
    bool open();
    // Writes `bytes` now, unbuffered. A piece that cannot be written whole is cut off again, so
    // the file ends with the last whole piece; from then on every append fails.
    bool append(const QByteArray& bytes);
    // Syncs the temporary file and renames it over the target; with `replace` false, refuses
    // (EEXIST) when the target exists by then.
    bool commit(bool replace = true);
    // Removes the temporary file; the target stays as it was.
    void discard();

    // Bytes appended whole so far.
    [[nodiscard]] qint64 savedSize() const { return whole_.load(); }
    // The first failure, if any.
    [[nodiscard]] const std::optional<SaveFailure>& failure() const { return failure_; }
    // The file being saved (symbolic links followed).
    [[nodiscard]] const QString& target() const { return target_; }

    // For a signal handler that ends the program at once: puts what was appended whole in place
    // of the target, or removes the temporary file when nothing was. Only async-signal-safe
    // calls; does nothing once the save was committed or discarded, and nothing on Windows.
    void finishAtOnce() const noexcept;

  private:
    bool fail(const QString& systemError);

    QString target_;
    QFile temp_;
    bool broken_ = false;  // a cut-off piece could not be removed again
    std::atomic<qint64> whole_{0};
    std::atomic<bool> underWay_{false};
    // Ready before a signal can come, for finishAtOnce.
    QByteArray nativeTemp_;
    QByteArray nativeTarget_;
    std::optional<SaveFailure> failure_;
};

}  // namespace qlx
