// Tests the simulated board's replies, stored configuration, faults and live value.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "serial_management.h"
#include "simulated_board.h"

namespace qlx {
namespace {

float liveValueOf(const QByteArray& reply) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(reply.mid(2, 8).toUInt(nullptr, 16)));
}

TEST(SimulatedBoardTest, EveryReadHasTheTableLengthAndEcho) {
    BoardConfig config;
    config.name = "a name longer than twenty-five";  // cut, never longer than the frame
    config.firmwareVersion = "1.2";                  // padded
    SimulatedBoard board(config);
    for (const CommandEntry& entry : kCommandTable) {
        if (entry.writes()) {
            continue;
        }
        const QByteArray reply =
            board.handleFrame(QByteArray("(") + entry.letter + QByteArray(")")).bytes;
        EXPECT_EQ(reply.size(), entry.replyLength) << entry.letter;
        EXPECT_TRUE(reply.startsWith(QByteArray("(") + entry.letter)) << entry.letter;
        EXPECT_TRUE(reply.endsWith(')')) << entry.letter;
    }
}

TEST(SimulatedBoardTest, ReadsGiveTheStoredConfigInWireForm) {
    BoardConfig config;
    config.rangeMinimum = -100.0F;
    config.samplingTime = 5;
    config.name = "Forno";
    SimulatedBoard board(config);
    EXPECT_EQ(board.handleFrame("(e)").bytes, "(eC2C80000)");
    EXPECT_EQ(board.handleFrame("(g)").bytes, "(g05)");
    EXPECT_EQ(board.handleFrame("(h)").bytes, "(hForno" + QByteArray(20, '\0') + ")");
    EXPECT_EQ(board.handleFrame("(a)").bytes, "(aD)");
    EXPECT_EQ(board.handleFrame("(l)").bytes, "(lKV420012345678)");
}

TEST(SimulatedBoardTest, WritesAreAcknowledgedOnlyForPayloadsItCanTake) {
    struct Case {
        QByteArray frame;
        char answer;
    };
    const Case cases[] = {
        {"(AV)", '+'},
        {"(AO)", '-'},
        {"(AW)", '-'},
        {"(ADD)", '-'},
        {"(BH)", '+'},
        {"(BI)", '-'},
        {"(CH)", '+'},
        {"(CX)", '-'},
        {"(D3f800000)", '+'},
        {"(D3F80000)", '-'},
        {"(D0x3F8000)", '-'},
        {"(EZZZZZZZZ)", '-'},
        {"(G60)", '+'},
        {"(G1)", '+'},
        {"(G0)", '-'},
        {"(G61)", '-'},
        {"(G)", '-'},
        {"(G 5)", '-'},
        {"(H)", '+'},
        {"(H" + QByteArray(25, 'n') + ")", '+'},
        {"(H" + QByteArray(26, 'n') + ")", '-'},
    };
    for (const Case& c : cases) {
        SimulatedBoard board;
        const BoardConfig before = board.config();
        const QByteArray reply = board.handleFrame(c.frame).bytes;
        EXPECT_EQ(reply, QByteArray("(") + c.frame.at(1) + c.answer + ")") << c.frame.data();
        if (c.answer == '-') {
            EXPECT_EQ(board.config().name, before.name) << c.frame.data();
            EXPECT_EQ(board.config().samplingTime, before.samplingTime) << c.frame.data();
        }
    }
}

TEST(SimulatedBoardTest, AcknowledgedWritesChangeWhatIsReadBack) {
    SimulatedBoard board;
    board.handleFrame("(D3f800000)");
    board.handleFrame("(G5)");
    board.handleFrame("(HForno)");
    EXPECT_EQ(board.config().offset, 1.0F);
    EXPECT_EQ(board.handleFrame("(d)").bytes, "(d3F800000)");
    EXPECT_EQ(board.handleFrame("(g)").bytes, "(g05)");
    EXPECT_EQ(board.config().name, "Forno");
}

TEST(SimulatedBoardTest, FaultsApplyToTheirCommandForTheirCount) {
    SimulatedBoard board;
    board.setFault('A', Fault::refuse, 1);
    board.setFault('a', Fault::late, 2, 300);
    EXPECT_EQ(board.handleFrame("(AC)").bytes, "(A-)");
    EXPECT_EQ(board.config().inputLetter, 'D');
    EXPECT_EQ(board.handleFrame("(AC)").bytes, "(A+)");
    EXPECT_EQ(board.handleFrame("(a)").delayMs, 300);
    EXPECT_EQ(board.handleFrame("(b)").delayMs, 0);
    EXPECT_EQ(board.handleFrame("(a)").delayMs, 300);
    EXPECT_EQ(board.handleFrame("(a)").delayMs, 0);
    board.setFault('a', Fault::silent);
    EXPECT_TRUE(board.handleFrame("(a)").bytes.isEmpty());
    board.clearFaults();
    EXPECT_EQ(board.handleFrame("(a)").bytes, "(aC)");
}

TEST(SimulatedBoardTest, GoesAwayAfterNCommandsUntilItComesBack) {
    SimulatedBoard board;
    board.goAwayAfter(2);
    EXPECT_FALSE(board.handleFrame("(a)").bytes.isEmpty());
    EXPECT_FALSE(board.handleFrame("(b)").bytes.isEmpty());
    EXPECT_TRUE(board.handleFrame("(c)").bytes.isEmpty());
    EXPECT_TRUE(board.handleFrame("(HX)").bytes.isEmpty());
    EXPECT_EQ(board.config().name, "QLX Demo");
    board.comeBack();
    EXPECT_EQ(board.handleFrame("(c)").bytes, "(cL)");
    EXPECT_EQ(board.receivedFrames().size(), 5);
}

TEST(SimulatedBoardTest, LiveValueIsFixedOrASlowSignalInsideRangeAndSensor) {
    BoardConfig config;
    config.inputLetter = 'A';  // B thermocouple, 200...1820
    config.rangeMinimum = 0.0F;
    config.rangeMaximum = 1000.0F;
    SimulatedBoard board(config);
    float previous = board.currentLiveValue();
    for (int second = 1; second <= 240; ++second) {
        board.advanceSeconds(1.0);
        const float value = liveValueOf(board.handleFrame("(i)").bytes);
        EXPECT_EQ(value, board.currentLiveValue());
        EXPECT_GE(value, 200.0F);
        EXPECT_LE(value, 1000.0F);
        EXPECT_LT(std::abs(value - previous), 30.0F) << "not slow at " << second;
        previous = value;
    }
    board.setLiveValue(-12.5);
    EXPECT_EQ(board.handleFrame("(i)").bytes, "(iC1480000)");
}

}  // namespace
}  // namespace qlx
