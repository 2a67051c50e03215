// Declares the log of frames the simulated board receives, one line per frame.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <memory>
#include <optional>

namespace qlx {

// The frames a board received, one line each, so a test outside the process can follow them
// while they come. Printable ASCII stays as it is; a backslash and every other byte (a newline
// in a name, a NUL) are written as \\ and \xHH, so each frame stays on its own line.
class FrameLog {
  public:
    // Creates or empties the file; on failure returns nullopt with the reason in `error`.
    static std::optional<FrameLog> open(const QString& path, QString& error);

    // Appends the frame's line and flushes it to the file at once.
    void write(const QByteArray& frame);

    static QByteArray lineOf(const QByteArray& frame);

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit FrameLog(std::FILE* file) : file_(file) {}

    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace qlx
