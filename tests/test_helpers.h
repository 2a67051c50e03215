// Helpers every test program shares: the console lines an action writes, a wait on the event
// loop, and a console kept out of the test log.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>

namespace qlx {

// The console lines that `action` writes.
inline QStringList consoleLinesOf(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    QString text = QString::fromUtf8(testing::internal::GetCapturedStdout());
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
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
class QuietStdout {
  public:
    QuietStdout() { testing::internal::CaptureStdout(); }
    ~QuietStdout() { testing::internal::GetCapturedStdout(); }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;
    QuietStdout(QuietStdout&&) = delete;
    QuietStdout& operator=(QuietStdout&&) = delete;
};

}  // namespace qlx
