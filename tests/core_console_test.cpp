// The console sink: lines reach the sink in place, escaped, whole, from any thread, and a scope
// gives the lines back to the sink before it.
#include <gtest/gtest.h>

#include <QStringList>
#include <thread>

#include "console.h"
#include "test_helpers.h"

namespace qlx {
namespace {

// Checks where console lines go, in what form and from which thread. A scope installs a sink for
// its lifetime, consoleLine hands its text to the innermost one, and the end of the scope brings
// back the sink before it, so scopes must nest. The later tests collect their lines through
// consoleLinesOf.
TEST(ConsoleSinkTest, AScopeTakesTheLinesAndGivesThemBackToTheSinkBeforeIt) {
    QStringList outer;
    QStringList inner;
    {
        const ConsoleSinkScope outerScope([&outer](const QString& line) { outer.append(line); });
        consoleLine(QStringLiteral("one"));
        {
            const ConsoleSinkScope innerScope(
                [&inner](const QString& line) { inner.append(line); });
            consoleLine(QStringLiteral("two"));
            {
                // A null sink discards lines instead of passing them outwards, so "dropped"
                // appears in neither list.
                const ConsoleSinkScope dropped(nullptr);
                consoleLine(QStringLiteral("dropped"));
            }
            consoleLine(QStringLiteral("three"));
        }
        consoleLine(QStringLiteral("four"));
    }
    EXPECT_EQ(outer, (QStringList{"one", "four"}));
    EXPECT_EQ(inner, (QStringList{"two", "three"}));
}

TEST(ConsoleSinkTest, TheSinkGetsEachLineEscapedButNulAndWithoutItsLineEnd) {
    EXPECT_EQ(consoleLinesOf([] {
                  consoleLine(QStringLiteral("a\nb\x1b[2Jc"));
                  // The explicit length 6 keeps the two trailing NULs, which would otherwise end
                  // the text.
                  consoleLine(QString::fromUtf16(u"nome\0\0", 6));
                  consoleLine(QStringLiteral("açaí \u0085"));
              }),
              (QStringList{QStringLiteral("a\\x0ab\\x1b[2Jc"), QString::fromUtf16(u"nome\0\0", 6),
                           QStringLiteral("açaí \\x85")}));
}

TEST(ConsoleSinkTest, LinesFromTwoThreadsReachTheSinkOneAtATime) {
    constexpr int kLinesEach = 500;
    const QStringList lines = consoleLinesOf([] {
        const auto write = [](const QString& text) {
            for (int i = 0; i < kLinesEach; ++i) {
                consoleLine(text);
            }
        };
        std::thread other(write, QStringLiteral("link"));
        write(QStringLiteral("interface"));
        // The thread must be joined before the lambda ends, since destroying a joinable
        // std::thread terminates the program.
        other.join();
    });
    // Only whole lines equal to the text are counted, so a lost or mixed line leaves fewer than
    // 500.
    EXPECT_EQ(lines.count(QStringLiteral("link")), kLinesEach);
    EXPECT_EQ(lines.count(QStringLiteral("interface")), kLinesEach);
}

}  // namespace
}  // namespace qlx
