// Boards unplugged and plugged in while the tool runs: the failure page at once, the next board
// connected with no click, and a running recording kept for the same board only.
#include <QElapsedTimer>
#include <QPushButton>

#include "board_identity.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

constexpr int kLookMs = 2;

class HotPlugTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        portScanMs = kLookMs;
    }

    // Waits, with the console captured, until `page` shows.
    template <typename Page>
    bool waitForPage() {
        const bool shownInTime = processEventsUntil([this] { return shown<Page>() != nullptr; });
        flushDeletions();
        return shownInTime;
    }

    // Plugs in a board (after `config` is put on it) and waits for the home page.
    bool plugIn(const BoardConfig& config = {}) {
        board->setConfig(config);
        board->clearReceivedFrames();
        board->setPluggedIn(true);
        return waitForPage<HomePage>();
    }

    QStringList lines;
    ConsoleSinkScope capture{[this](const QString& line) { lines.append(line); }};
};

// Unplugged while polled: the failure page without a tick, then the same board back with no
// click, read whole, on the home page.
TEST_F(HotPlugTest, AnUnpluggedBoardIsLostAtOnceAndThePluggedOneConnectsByItself) {
    start();
    ASSERT_NE(shown<HomePage>(), nullptr);
    board->setPluggedIn(false);
    ASSERT_TRUE(waitForPage<PaginaDeFalhaNaConexao>());
    EXPECT_TRUE(lines.contains("Closing the board's port /dev/ttyACM0: it went away"));

    ASSERT_TRUE(plugIn());
    EXPECT_TRUE(lines.contains("Connecting to the board: its port /dev/ttyACM0 appeared"));
    EXPECT_EQ(board->receivedFrames().size(), 11);  // the configuration read, nothing else
    EXPECT_EQ(deviceState().estadoDaConexao, 2);
}

// No board at start: the board-disconnected page, and the board plugged in connects.
TEST_F(HotPlugTest, TheDisconnectedPageConnectsABoardPluggedIn) {
    board->setPluggedIn(false);
    start();
    ASSERT_NE(shown<PaginaDePlacaDesconectada>(), nullptr);
    BoardConfig other;
    other.name = "Forno 2";
    ASSERT_TRUE(plugIn(other));
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), QStringLiteral("Forno 2"));
}

// A board that does not answer is tried once when it appears; the page then waits for the next
// board (or the button), without trying again and again.
TEST_F(HotPlugTest, ASilentBoardThatAppearsIsTriedOnce) {
    board->setPluggedIn(false);
    start();
    board->goAwayAfter(0);
    board->setPluggedIn(true);
    ASSERT_TRUE(waitForPage<PaginaDeFalhaNaConexao>());
    const qsizetype frames = board->receivedFrames().size();
    // Some dozens of looks at the ports.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 50 * kLookMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kLookMs);
    }
    EXPECT_EQ(board->receivedFrames().size(), frames);
}

struct RecordingCase {
    const char* name;
    QByteArray serialAfter;  // the serial number of the board plugged in
    bool goesOn;             // the recording goes on; otherwise it is offered for saving
};

class BoardChangeTest : public HotPlugTest, public ::testing::WithParamInterface<RecordingCase> {};

TEST_P(BoardChangeTest, ARecordingGoesOnOnlyWithItsBoard) {
    const RecordingCase& c = GetParam();
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    tick();
    board->setPluggedIn(false);
    ASSERT_TRUE(waitForPage<PaginaDeFalhaNaConexao>());

    BoardConfig after;
    after.serialNumber = c.serialAfter;
    ASSERT_TRUE(plugIn(after));
    EXPECT_EQ(deviceState().registroEmAndamento.value(), c.goesOn);
    EXPECT_EQ(pendingSaves.size(), c.goesOn ? 0U : 1U);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardChangeTest,
                         ::testing::Values(RecordingCase{"sameBoard", "KV420012345678", true},
                                           RecordingCase{"anotherBoard", "KV420099887766", false},
                                           RecordingCase{"blankSerial", "              ", false},
                                           RecordingCase{"shortSerial", "KV4200", false}),
                         [](const ::testing::TestParamInfo<RecordingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BoardIdentity, OnlyAUsableEqualSerialNumberIsTheSameBoard) {
    const QString serial = QStringLiteral("KV420012345678");
    EXPECT_TRUE(isSameBoard(serial, serial));
    EXPECT_FALSE(isSameBoard(serial, QStringLiteral("KV420012345679")));
    for (const QString& unusable : {QStringLiteral("ERROR"), QStringLiteral("              "),
                                    QStringLiteral(""), QStringLiteral("KV42001234567")}) {
        EXPECT_FALSE(isSameBoard(unusable, unusable)) << unusable.toStdString();
        EXPECT_FALSE(isSameBoard(serial, unusable)) << unusable.toStdString();
    }
}

}  // namespace
}  // namespace qlx::ui::shell_testing
