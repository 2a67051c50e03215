// One connection attempt: search, open, read, and close when the read fails.
#include "connection_attempt.h"
#include "link_fixture.h"

namespace qlx {
namespace {

struct AttemptCase {
    const char* name;
    bool pluggedIn;
    bool answering;
    ConnectionOutcome outcome;
    const char* port;
    integer estadoDaConexao;
    bool portHeldAfter;
    int commandsReported;
};

class ConnectionAttemptTest : public LinkTest, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(ConnectionAttemptTest, OutcomePortAndWhatIsLeftOpen) {
    const AttemptCase& c = GetParam();
    board->setPluggedIn(c.pluggedIn);
    if (!c.answering) {
        board->goAwayAfter(0);
    }
    int waits = 0;
    int reported = 0;
    ConnectionSteps steps;
    steps.beforeOpen = [&] {
        ++waits;
        EXPECT_TRUE(board->receivedFrames().isEmpty());  // the wait comes before the port opens
    };
    steps.configCommandDone = [&](int done) { EXPECT_EQ(done, ++reported); };

    ConnectionAttempt attempt;
    consoleLinesOf([&] { attempt = attemptConnection(link, steps); });

    EXPECT_EQ(attempt.outcome, c.outcome);
    EXPECT_EQ(attempt.port, QString::fromLatin1(c.port));
    EXPECT_EQ(estadoDaConexaoFor(attempt.outcome), c.estadoDaConexao);
    EXPECT_EQ(link.portNameStr().isEmpty(), !c.portHeldAfter);
    EXPECT_EQ(waits, c.pluggedIn ? 1 : 0);
    EXPECT_EQ(reported, c.commandsReported);
    // Every command of the read goes out, up to three times when unanswered.
    EXPECT_EQ(board->receivedFrames().size(), c.pluggedIn ? (c.answering ? 11 : 33) : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Link, ConnectionAttemptTest,
    ::testing::Values(AttemptCase{"noBoard", false, false, ConnectionOutcome::noBoard, "", 0, false,
                                  0},
                      AttemptCase{"silentBoard", true, false, ConnectionOutcome::configReadFailed,
                                  "/dev/ttyACM0", 1, false, 11},
                      AttemptCase{"answeringBoard", true, true, ConnectionOutcome::connected,
                                  "/dev/ttyACM0", 2, true, 11}),
    [](const ::testing::TestParamInfo<AttemptCase>& info) { return info.param.name; });

TEST_F(LinkTest, AnAttemptWhoseReadIsJudgedInvalidClosesThePort) {
    ConnectionSteps steps;
    int applied = 0;
    steps.applyConfig = [&](const ConfigReadReplies& replies) {
        ++applied;
        EXPECT_EQ(replies.nomeDaPlaca.left(8), "QLX Demo");
        return false;
    };
    ConnectionAttempt attempt;
    consoleLinesOf([&] { attempt = attemptConnection(link, steps); });
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(attempt.outcome, ConnectionOutcome::configReadFailed);
    EXPECT_TRUE(link.portNameStr().isEmpty());
    // The state was left to the hook.
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), " ");
}

}  // namespace
}  // namespace qlx
