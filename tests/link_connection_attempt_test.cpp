// One connection attempt: search, open, read, and close when the read fails.
#include "connection_session.h"
#include "link_fixture.h"

namespace qlx {
namespace {

struct AttemptCase {
    const char* name;
    bool pluggedIn;
    int answeredCommands;  // -1: every one
    bool giveUpWhenFirstCommandUnanswered;
    ConnectionOutcome outcome;
    const char* port;
    integer estadoDaConexao;
    bool portHeldAfter;
    int commandsReported;
    qsizetype framesSent;  // each unanswered command goes out three times
};

class ConnectionAttemptTest : public LinkTest, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(ConnectionAttemptTest, OutcomePortAndWhatIsLeftOpen) {
    const AttemptCase& c = GetParam();
    board->setPluggedIn(c.pluggedIn);
    if (c.answeredCommands >= 0) {
        board->goAwayAfter(c.answeredCommands);
    }
    int waits = 0;
    int reported = 0;
    ConnectionSteps steps;
    steps.beforeOpen = [&] {
        ++waits;
        EXPECT_TRUE(board->receivedFrames().isEmpty());  // the wait comes before the port opens
    };
    steps.configCommandDone = [&](int done) { EXPECT_EQ(done, ++reported); };
    steps.giveUpWhenFirstCommandUnanswered = c.giveUpWhenFirstCommandUnanswered;

    ConnectionAttempt attempt;
    consoleLinesOf([&] { attempt = attemptConnection(link, steps); });

    EXPECT_EQ(attempt.outcome, c.outcome);
    EXPECT_EQ(attempt.port, QString::fromLatin1(c.port));
    EXPECT_EQ(estadoDaConexaoFor(attempt.outcome), c.estadoDaConexao);
    EXPECT_EQ(link.portNameStr().isEmpty(), !c.portHeldAfter);
    EXPECT_EQ(waits, c.pluggedIn ? 1 : 0);
    EXPECT_EQ(reported, c.commandsReported);
    EXPECT_EQ(board->receivedFrames().size(), c.framesSent);
    if (attempt.read) {
        EXPECT_EQ(attempt.read->answered, c.answeredCommands != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Link, ConnectionAttemptTest,
    ::testing::Values(
        AttemptCase{"noBoard", false, 0, false, ConnectionOutcome::noBoard, "", 0, false, 0, 0},
        AttemptCase{"silentBoard", true, 0, false, ConnectionOutcome::configReadFailed,
                    "/dev/ttyACM0", 1, false, 11, 33},
        AttemptCase{"answeringBoard", true, -1, false, ConnectionOutcome::connected, "/dev/ttyACM0",
                    2, true, 11, 11},
        // Bench mode's attempt: a silent board is let go after its first command's attempts;
        // one that answers it is read whole, however it answers later.
        AttemptCase{"silentBoardGivenUp", true, 0, true, ConnectionOutcome::configReadFailed,
                    "/dev/ttyACM0", 1, false, 1, 3},
        AttemptCase{"answeringBoardGivingUpOnSilence", true, -1, true, ConnectionOutcome::connected,
                    "/dev/ttyACM0", 2, true, 11, 11},
        AttemptCase{"boardSilentAfterItsFirstAnswer", true, 1, true,
                    ConnectionOutcome::configReadFailed, "/dev/ttyACM0", 1, false, 11, 1 + 10 * 3}),
    [](const ::testing::TestParamInfo<AttemptCase>& info) { return info.param.name; });

TEST_F(LinkTest, AnAttemptWhoseReadIsJudgedInvalidClosesThePort) {
    BoardConfig config;
    config.errorSignalLetter = 'X';  // decodes to 500, outside the error signal's limits
    board->setConfig(config);
    ConnectionAttempt attempt;
    const QStringList lines =
        consoleLinesOf([&] { attempt = wire::attemptConnection(link, ConnectionSteps{}); });
    EXPECT_EQ(attempt.outcome, ConnectionOutcome::configReadFailed);
    EXPECT_TRUE(link.portNameStr().isEmpty());
    ASSERT_TRUE(attempt.read.has_value());
    EXPECT_FALSE(attempt.read->plausible);
    EXPECT_EQ(attempt.read->values.get<QString>(BoardField::name), "QLX Demo");
    EXPECT_EQ(
        lines.mid(lines.size() - 2),
        (QStringList{"Could not validate Error Signal - Received: 500", "Values not in range!"}));
    // The wire attempt leaves the state to whoever owns it.
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), " ");
}

}  // namespace
}  // namespace qlx
