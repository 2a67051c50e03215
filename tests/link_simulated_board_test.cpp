// Tests the simulated board's replies, stored configuration, faults and live value.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "serial_management.h"
#include "simulated_board.h"

namespace qlx {
namespace {

// Sends whole frames such as "(g)" or "(G5)" to a SimulatedBoard through handleFrame and checks
// the reply bytes, the reported delay and the board's state afterwards. Live values come back as
// eight hex digits after "(i", decoded here as the bits of a float: 41200000 gives 10.0, and
// digits that do not parse give 0.0. Asking with "(i)" has an effect, since it moves a settling
// input on by one step and is counted, while currentLiveValue reports the value without moving it.
// The tests build their own boards, so faults and stored values do not carry over.
float liveValueOf(const QByteArray& reply) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(reply.mid(2, 8).toUInt(nullptr, 16)));
}

// The live value of the next live-value request.
float nextLiveValue(SimulatedBoard& board) { return liveValueOf(board.handleFrame("(i)").bytes); }

TEST(SimulatedBoardTest, EveryReadHasTheTableLengthAndEcho) {
    BoardConfig config;
    config.name = "a name longer than twenty-five";  // cut, never longer than the frame
    config.firmwareVersion = "1.2";                  // padded
    SimulatedBoard board(config);
    for (const CommandEntry& entry : kCommandTable) {
        // The bare frame built below has no payload, so it only suits the commands that read.
        if (entry.writes()) {
            continue;
        }
        const QByteArray reply =
            board.handleFrame(QByteArray("(") + entry.letter + QByteArray(")")).bytes;
        // replyLength counts the whole frame with its parentheses and letter: "(g05)" is 5 bytes
        // and "(h" with 25 name bytes and ")" is 28.
        EXPECT_EQ(reply.size(), entry.replyLength) << entry.letter;
        EXPECT_TRUE(reply.startsWith(QByteArray("(") + entry.letter)) << entry.letter;
        EXPECT_TRUE(reply.endsWith(')')) << entry.letter;
    }
}

// Floats travel as the hex digits of their bits: -100.0 has the sign bit set and reads C2C80000.
// The sampling time is padded to two digits.
TEST(SimulatedBoardTest, ReadsGiveTheStoredConfigInWireForm) {
    BoardConfig config;
    config.rangeMinimum = -100.0F;
    config.samplingTime = 5;
    config.name = "Forno";
    SimulatedBoard board(config);
    EXPECT_EQ(board.handleFrame("(e)").bytes, "(eC2C80000)");
    EXPECT_EQ(board.handleFrame("(g)").bytes, "(g05)");
    // The name fills 25 bytes, here 5 letters and 20 zero bytes. The zeros are added as a
    // QByteArray because a comparison with a plain literal would end at the first zero.
    EXPECT_EQ(board.handleFrame("(h)").bytes, "(hForno" + QByteArray(20, '\0') + ")");
    EXPECT_EQ(board.handleFrame("(a)").bytes, "(aD)");
    EXPECT_EQ(board.handleFrame("(l)").bytes, "(lKV420012345678)");
}

TEST(SimulatedBoardTest, WritesAreAcknowledgedOnlyForPayloadsItCanTake) {
    struct Case {
        QByteArray frame;
        char answer;
    };
    // The refused payloads mark the limits: an unknown letter, a second letter, a float that is
    // not exactly eight hex digits, a time outside 1 to 60, a name over 25 bytes. "0x3F8000" and
    // "ZZZZZZZZ" do have eight characters, so the length alone does not refuse them. An empty name
    // is taken, an empty time is not.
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
        // A new board for each case keeps an accepted write from changing the starting point of
        // the next one.
        SimulatedBoard board;
        const BoardConfig before = board.config();
        const QByteArray reply = board.handleFrame(c.frame).bytes;
        // The character at index 1 is the command letter, which the answer repeats before its
        // sign: "(G60)" gives "(G+)".
        EXPECT_EQ(reply, QByteArray("(") + c.frame.at(1) + c.answer + ")") << c.frame.data();
        if (c.answer == '-') {
            EXPECT_EQ(board.config().name, before.name) << c.frame.data();
            EXPECT_EQ(board.config().samplingTime, before.samplingTime) << c.frame.data();
        }
    }
}

// What is read back is the board's own form of the value, not the text that was written:
// lower-case 3f800000 returns in upper case and "5" returns as "05".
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

// Faults are kept by command letter, and case matters: the refusal set on 'A' and the lateness set
// on 'a' are used up separately.
TEST(SimulatedBoardTest, FaultsApplyToTheirCommandForTheirCount) {
    SimulatedBoard board;
    board.setFault('A', Fault::refuse, 1);
    board.setFault('a', Fault::late, 2, 300);
    EXPECT_EQ(board.handleFrame("(AC)").bytes, "(A-)");
    // A refused write changes nothing, so the input letter is still the default one.
    EXPECT_EQ(board.config().inputLetter, 'D');
    EXPECT_EQ(board.handleFrame("(AC)").bytes, "(A+)");
    EXPECT_EQ(board.handleFrame("(a)").delayMs, 300);
    // Another command in between is not delayed and does not use up one of the two late replies.
    EXPECT_EQ(board.handleFrame("(b)").delayMs, 0);
    EXPECT_EQ(board.handleFrame("(a)").delayMs, 300);
    EXPECT_EQ(board.handleFrame("(a)").delayMs, 0);
    board.setFault('a', Fault::silent);
    EXPECT_TRUE(board.handleFrame("(a)").bytes.isEmpty());
    board.clearFaults();
    // The C comes from the second "(AC)", the one that was acknowledged.
    EXPECT_EQ(board.handleFrame("(a)").bytes, "(aC)");
}

TEST(SimulatedBoardTest, GoesAwayAfterNCommandsUntilItComesBack) {
    SimulatedBoard board;
    board.goAwayAfter(2);
    EXPECT_FALSE(board.handleFrame("(a)").bytes.isEmpty());
    EXPECT_FALSE(board.handleFrame("(b)").bytes.isEmpty());
    EXPECT_TRUE(board.handleFrame("(c)").bytes.isEmpty());
    // A write sent while the board is away is lost as well as unanswered, which the unchanged
    // default name shows.
    EXPECT_TRUE(board.handleFrame("(HX)").bytes.isEmpty());
    EXPECT_EQ(board.config().name, "QLX Demo");
    board.comeBack();
    EXPECT_EQ(board.handleFrame("(c)").bytes, "(cL)");
    // Unanswered frames are recorded too: two answered, two while away and one after the return
    // make 5.
    EXPECT_EQ(board.receivedFrames().size(), 5);
}

// The signal has to stay where the configured range and the sensor's range overlap: 0 to 1000 and
// 200 to 1820 leave 200 to 1000.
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
        // One request follows each simulated second, so this bounds the change per second.
        EXPECT_LT(std::abs(value - previous), 30.0F) << "not slow at " << second;
        previous = value;
    }
    // A fixed value is sent as set, without being held to the range or the sensor: -12.5 lies
    // below both.
    board.setLiveValue(-12.5);
    EXPECT_EQ(board.handleFrame("(i)").bytes, "(iC1480000)");
}

// The expected value is applied * (1 + gain) + error offset + configured offset. For the fifth
// case that is 100 * 0.998 + 0.3 + 0.25 = 100.35.
TEST(SimulatedBoardTest, AppliedInputGoesThroughTheErrorsAndTheConfiguredOffset) {
    struct Case {
        double applied;
        double gain;
        double errorOffset;
        float configuredOffset;
        double expected;
    };
    const Case cases[] = {
        {50.0, 0.0, 0.0, 0.0F, 50.0},
        {50.0, 0.01, 0.0, 0.0F, 50.5},
        {50.0, 0.0, 0.6, 0.0F, 50.6},
        {50.0, 0.0, 0.0, -1.5F, 48.5},
        {100.0, -0.002, 0.3, 0.25F, 100.35},
        {-20.0, 0.01, 0.6, 0.0F, -19.6},
        // Outside the sensor it is sent as it is: the toolkit's decoding names it.
        {2000.0, 0.0, 0.0, 0.0F, 2000.0},
    };
    for (const Case& c : cases) {
        BoardConfig config;
        config.offset = c.configuredOffset;
        SimulatedBoard board(config);
        board.setMeasurementErrors({.gain = c.gain, .offset = c.errorOffset});
        board.setAppliedInput(c.applied);
        EXPECT_NEAR(nextLiveValue(board), c.expected, 1e-4) << c.applied << " " << c.gain;
        // The compiler may evaluate these two arguments in either order. That does not matter here
        // because the input has settled and no noise is set.
        EXPECT_EQ(board.currentLiveValue(), liveValueOf(board.handleFrame("(i)").bytes));
    }

    // An offset written over the wire moves the indication at once, as a correction does.
    SimulatedBoard board;
    board.setMeasurementErrors({.offset = 0.6});
    board.setAppliedInput(25.0);
    EXPECT_NEAR(nextLiveValue(board), 25.6, 1e-4);
    EXPECT_EQ(board.handleFrame("(DBF19999A)").bytes, "(D+)");  // -0.6
    EXPECT_NEAR(nextLiveValue(board), 25.0, 1e-4);
}

TEST(SimulatedBoardTest, AppliedInputSettlesOverTheLiveValueRequests) {
    struct Case {
        int settleSamples;
        std::vector<double> afterTheChange;  // live values from 10 towards 20
    };
    const Case cases[] = {
        {0, {20.0, 20.0}},
        {1, {20.0, 20.0}},
        {2, {15.0, 20.0, 20.0}},
        {4, {12.5, 15.0, 17.5, 20.0, 20.0}},
    };
    for (const Case& c : cases) {
        SimulatedBoard board;
        board.setMeasurementErrors({.settleSamples = c.settleSamples});
        board.setAppliedInput(10.0);
        EXPECT_EQ(nextLiveValue(board), 10.0F) << c.settleSamples;  // a first input at once
        board.setAppliedInput(20.0);
        EXPECT_EQ(board.currentLiveValue(), 10.0F) << "moves with requests, not before them";
        for (const double expected : c.afterTheChange) {
            EXPECT_NEAR(nextLiveValue(board), expected, 1e-5) << c.settleSamples;
        }
    }

    // A change half-way sets off from where the board stands; the errors follow the settled
    // input.
    SimulatedBoard board;
    board.setMeasurementErrors({.gain = 0.1, .offset = 1.0, .settleSamples = 4});
    board.setAppliedInput(10.0);
    EXPECT_NEAR(nextLiveValue(board), 12.0, 1e-5);
    board.setAppliedInput(30.0);
    // From 10 to 30 in 4 steps is 5 a request, so the board senses 15 and sends 17.5.
    EXPECT_NEAR(nextLiveValue(board), 15.0 * 1.1 + 1.0, 1e-5);
    EXPECT_NEAR(nextLiveValue(board), 20.0 * 1.1 + 1.0, 1e-5);
    // The board has reached 20, not 30, so the new ramp takes four steps of 5 down from 20.
    board.setAppliedInput(0.0);
    for (const double sensed : {15.0, 10.0, 5.0, 0.0, 0.0}) {
        EXPECT_NEAR(nextLiveValue(board), sensed * 1.1 + 1.0, 1e-5);
    }
}

TEST(SimulatedBoardTest, NoiseStaysWithinItsAmplitudeAndRepeatsForTheSameSeed) {
    // Builds a new board on each call, so two calls with one seed start from the same state and
    // can be compared exactly.
    const auto liveValues = [](std::uint64_t seed) {
        SimulatedBoard board;
        board.setMeasurementErrors({.offset = 0.2, .noise = 0.5, .noiseSeed = seed});
        board.setAppliedInput(40.0);
        std::vector<float> values;
        values.reserve(1000);
        for (int request = 0; request < 1000; ++request) {
            values.push_back(nextLiveValue(board));
        }
        return values;
    };
    const std::vector<float> values = liveValues(7);
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    // The value without noise is 40 + 0.2, and an amplitude of 0.5 either way gives 39.7 to 40.7.
    EXPECT_GE(*lowest, 39.7F);
    EXPECT_LE(*highest, 40.7F);
    EXPECT_GT(*highest - *lowest, 0.9F) << "the noise uses its whole band";
    double sum = 0.0;
    for (const float value : values) {
        sum += value;
    }
    EXPECT_NEAR(sum / static_cast<double>(values.size()), 40.2, 0.05) << "centred on the value";
    EXPECT_EQ(liveValues(7), values);
    EXPECT_NE(liveValues(8), values);
}

// Two boards advance together, one with errors set. They must send identical values except while
// an input is applied, so the errors act on an applied input and not on the board's own signal.
TEST(SimulatedBoardTest, WithoutAnAppliedInputTheLiveValueIsAsBefore) {
    const MeasurementErrors errors{.gain = 0.05, .offset = 0.6, .noise = 0.3, .settleSamples = 3};
    SimulatedBoard plain;
    SimulatedBoard withErrors;
    withErrors.setMeasurementErrors(errors);
    EXPECT_FALSE(withErrors.appliedInput().has_value());
    for (int second = 0; second < 30; ++second) {
        plain.advanceSeconds(1.0);
        withErrors.advanceSeconds(1.0);
        if (second == 10) {
            withErrors.setAppliedInput(50.0);
        }
        if (second == 20) {
            withErrors.setAppliedInput(std::nullopt);  // the calibrator taken away
        }
        const float expected = nextLiveValue(plain);
        const float value = nextLiveValue(withErrors);
        if (second >= 10 && second < 20) {
            // 50 * 1.05 + 0.6 is 53.1, and the tolerance is the noise of 0.3 with a little room
            // for rounding. The first applied input arrives at once, so second 10 already fits
            // although settleSamples is 3.
            EXPECT_NEAR(value, 50.0 * 1.05 + 0.6, 0.31) << second;
        } else {
            // From second 20 the values match again at once, so the signal kept its pace while the
            // input covered it.
            EXPECT_EQ(value, expected) << second;
        }
    }
    // A value that is not finite takes the input away too.
    withErrors.setAppliedInput(std::nan(""));
    EXPECT_FALSE(withErrors.appliedInput().has_value());

    // A fixed or counting live value stays what a test set, applied input or not.
    SimulatedBoard fixed;
    fixed.setAppliedInput(50.0);
    fixed.setLiveValue(-12.5);
    EXPECT_EQ(fixed.handleFrame("(i)").bytes, "(iC1480000)");
    fixed.setLiveCounter(true);
    // The counter includes the request answered before it was turned on, so this one is the
    // second.
    EXPECT_EQ(nextLiveValue(fixed), 2.0F);
}

// The demo's window moves the input while the link thread has the board answer.
TEST(SimulatedBoardTest, AppliedInputMayBeSetFromAnotherThreadWhileItAnswers) {
    SimulatedBoard board;
    // Applied before the thread starts, so that no request can be answered from the board's own
    // signal.
    board.setAppliedInput(0.0);
    std::atomic<bool> done{false};
    std::thread calibrator([&] {
        for (int value = 1; value <= 2000; ++value) {
            board.setAppliedInput(value);
        }
        // Set after the last value. The loop below may therefore run few times or not at all, and
        // the final value is checked after the join.
        done = true;
    });
    float previous = 0.0F;
    while (!done.load()) {
        const float value = nextLiveValue(board);
        EXPECT_EQ(value, std::round(value)) << "only whole values were applied";
        // Values may repeat or be skipped, depending on how the threads run, but they must not go
        // back.
        EXPECT_GE(value, previous);
        previous = value;
    }
    calibrator.join();
    EXPECT_EQ(nextLiveValue(board), 2000.0F);
}

}  // namespace
}  // namespace qlx
