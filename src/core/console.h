// Declares the diagnostic console: the line writer every layer calls, and the sink its lines go to.
#pragma once

#include <QString>
#include <QStringView>
#include <functional>

namespace qlx {

// `text` with every control character (U+0000 to U+001F and U+007F to U+009F) but those in `kept`
// written as \xHH, so text from a board or a command line cannot move the cursor, clear the
// screen or retitle a terminal.
QString escapeControlCharacters(const QString& text, QStringView kept = {});

// Receives each console line, control characters already escaped, without its line end. Called
// from whichever thread wrote the line (the link's own thread too), one line at a time, under the
// lock that guards the sink: a sink neither writes console lines nor installs a sink.
using ConsoleSink = std::function<void(const QString& line)>;

// Sends one diagnostic line to the installed sink, control characters written as \xHH. NUL stays
// as it is: a terminal ignores it, and the board pads its name reply with it, so the lines of
// ordinary names keep their bytes.
void consoleLine(const QString& line);

// The sink in place from the start: each line UTF-8 encoded with '\n' on standard output, flushed.
void writeToStandardOutput(const QString& line);

// Puts `sink` in place of the current one and returns the one it replaced; an empty sink drops
// every line.
ConsoleSink installConsoleSink(ConsoleSink sink);

// Sends the console lines to `sink` for its lifetime, then gives them back to the sink before it.
class ConsoleSinkScope {
  public:
    explicit ConsoleSinkScope(ConsoleSink sink) : previous_(installConsoleSink(std::move(sink))) {}
    ~ConsoleSinkScope() { installConsoleSink(std::move(previous_)); }
    ConsoleSinkScope(const ConsoleSinkScope&) = delete;
    ConsoleSinkScope& operator=(const ConsoleSinkScope&) = delete;
    ConsoleSinkScope(ConsoleSinkScope&&) = delete;
    ConsoleSinkScope& operator=(ConsoleSinkScope&&) = delete;

  private:
    ConsoleSink previous_;
};

}  // namespace qlx
