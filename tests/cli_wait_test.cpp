// wait, --timeout and watch across an unplug: the commands a bench script strings together.
#include "cli_fixture.h"
#include "exit_codes.h"

namespace qlx::cli {
namespace {

const QString kReady =
    QStringLiteral("/dev/ttyACM0: placa pronta (número de série KV420012345678)");

TEST_F(CliTest, WaitReturnsAtOnceForABoardThatAnswers) {
    EXPECT_EQ(run({"wait"}), kSuccess);
    EXPECT_EQ(outLines(), QStringList{kReady});
    EXPECT_EQ(waits, 0);
}

TEST_F(CliTest, WaitReturnsOnceABoardIsPluggedIn) {
    board->setPluggedIn(false);
    onWait = [this](int wait) { board->setPluggedIn(wait < 3 ? false : true); };
    EXPECT_EQ(run({"wait", "--timeout", "60"}), kSuccess);
    EXPECT_EQ(outLines(), QStringList{kReady});
    EXPECT_EQ(waits, 3);
}

// No board: the look every half second until the limit, then exit 1 with the reason.
TEST_F(CliTest, WaitWithoutABoardEndsWithTheTimeout) {
    board->setPluggedIn(false);
    EXPECT_EQ(run({"--timeout=2", "wait"}), kLinkFailure);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err, "qlx4200-cli: tempo esgotado: o comando não terminou em 2 s (--timeout)\n")
        << err.toStdString();
    EXPECT_EQ(waits, 4);
}

// A silent board would hold read for 11 commands of three attempts; the limit cuts it short.
TEST_F(CliTest, TimeoutBoundsAReadOfASilentBoard) {
    board->goAwayAfter(0);
    const int attemptsInTheLimit = 5;  // of kTestReplyTimeoutMs each
    const QString limit = QString::number(attemptsInTheLimit * kTestReplyTimeoutMs / 1000.0);
    EXPECT_EQ(run({"read", "--timeout", limit}), kLinkFailure);
    EXPECT_TRUE(err.contains("tempo esgotado")) << err.toStdString();
    EXPECT_LE(board->receivedFrames().size(), attemptsInTheLimit);
}

TEST_F(CliTest, TimeoutNeedsSecondsAboveZero) {
    for (const char* bad : {"0", "-1", "abc", ""}) {
        EXPECT_EQ(run({"wait", QStringLiteral("--timeout=") + bad}), kInvalidArguments) << bad;
        EXPECT_TRUE(err.contains("--timeout")) << err.toStdString();
    }
    EXPECT_EQ(run({"wait", "--timeout"}), kInvalidArguments);
    EXPECT_EQ(run({"--timeout", "1", "wait", "--timeout", "2"}), kInvalidArguments);
}

class WatchAcrossUnplugTest : public CliTest {
  protected:
    // Unplugs the board before the third tick and plugs `next` in at the second look.
    void unplugAtTickThree(const BoardConfig& next) {
        onTick = [this](int tick) {
            if (tick == 3) {
                board->setPluggedIn(false);
            }
        };
        onWait = [this, next](int /*wait*/) {
            if (!board->pluggedIn() && ++looksWhileOut == 2) {
                board->setConfig(next);
                board->setPluggedIn(true);
            }
        };
    }

    int looksWhileOut = 0;
};

TEST_F(WatchAcrossUnplugTest, TheSameBoardPluggedInAgainResumesTheRows) {
    unplugAtTickThree(BoardConfig{});
    EXPECT_EQ(run({"--quiet", "watch", "--count", "4"}), kSuccess);
    EXPECT_EQ(outLines().size(), 4);
    EXPECT_EQ(err,
              "qlx4200-cli: /dev/ttyACM0: a placa foi desconectada; aguardando que ela volte "
              "(Ctrl+C encerra)\n")
        << err.toStdString();
}

TEST_F(WatchAcrossUnplugTest, AnotherBoardEndsTheRun) {
    BoardConfig other;
    other.serialNumber = "KV420099887766";
    unplugAtTickThree(other);
    EXPECT_EQ(run({"--quiet", "watch", "--count", "4"}), kLinkFailure);
    EXPECT_EQ(outLines().size(), 2);
    EXPECT_TRUE(
        err.contains("outra placa foi conectada (número de série KV420099887766, não "
                     "KV420012345678)"))
        << err.toStdString();
}

}  // namespace
}  // namespace qlx::cli
