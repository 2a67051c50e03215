// Helpers every test program shares: the console lines an action writes, a wait on the event
// loop, and a console kept out of the test log.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <string>

#include "console.h"

namespace qlx {

// The console lines that `action` writes, from any thread.
inline QStringList consoleLinesOf(const std::function<void()>& action) {
    QStringList lines;
    {
        const ConsoleSinkScope capture([&lines](const QString& line) { lines.append(line); });
        action();
    }
    return lines;
}

// The console text that `action` writes: each line followed by '\n', as on a terminal.
inline std::string consoleTextOf(const std::function<void()>& action) {
    std::string text;
    for (const QString& line : consoleLinesOf(action)) {
        text += line.toStdString() + '\n';
    }
    return text;
}

// Processes events until `done` holds (at most two seconds); returns `done()`.
inline bool processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// Keeps the console lines out of the test log until it goes, whatever way the test ends.
class QuietConsole {
  public:
    QuietConsole() = default;

  private:
    ConsoleSinkScope dropped_{nullptr};
};

}  // namespace qlx
