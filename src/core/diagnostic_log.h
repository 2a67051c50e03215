// Declares the size-bounded file that keeps the diagnostic lines for support.
#pragma once

#include <QFile>
#include <QString>
#include <mutex>

namespace qlx {

// Appends diagnostic lines to "diagnostico.log" in a folder; once the file would pass `maxBytes`
// it becomes "diagnostico.log.1" (replacing the older one) and a new file starts, so at most
// two files of about `maxBytes` each are kept. Lines come from several threads; each is written
// whole. A folder or file that cannot be written costs nothing but the log itself.
class DiagnosticLog {
  public:
    static constexpr qint64 kDefaultMaxBytes = qint64{1024} * 1024;

    explicit DiagnosticLog(QString folder, qint64 maxBytes = kDefaultMaxBytes);
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;
    DiagnosticLog(DiagnosticLog&&) = delete;
    DiagnosticLog& operator=(DiagnosticLog&&) = delete;
    ~DiagnosticLog() = default;

    // The file lines go to now.
    [[nodiscard]] QString path() const { return path_; }
    // The older file a rotation keeps.
    [[nodiscard]] QString previousPath() const { return path_ + QStringLiteral(".1"); }

    // Writes `line` and a newline (UTF-8), rotating first when it would not fit.
    void append(const QString& line);

  private:
    bool openLocked();
    void rotateLocked();

    const QString path_;
    const qint64 maxBytes_;
    std::mutex mutex_;
    QFile file_;           // under mutex_
    bool failed_ = false;  // under mutex_: the folder or file could not be written
};

}  // namespace qlx
