// Helpers every test program shares: the console lines an action writes, and a wait on the
// event loop.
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

}  // namespace qlx
