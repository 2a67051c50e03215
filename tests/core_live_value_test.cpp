// Tests the decoding of live values and the time texts of recorded samples.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTime>
#include <string>

#include "global_variables.h"
#include "live_value.h"
#include "sensor_ranges.h"

namespace qlx {
namespace {

// Feeds data words to the live value decoder and checks the two texts that come back, the
// indication first and the retransmission second. A word is eight hexadecimal digits holding the
// bits of a single-precision number. configure writes the board's fields and then runs the updates
// that work out decimals and limits, which updateValuesFromStringReceived reads from the shared
// state; liveValueTexts takes the same rules as an argument. The last tests cover the time texts
// of samples.
class LiveValueTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
    DeviceState& s = deviceState();

    // A board as a successful read leaves it.
    void configure(integer input, integer output, double rangeMinimum, double rangeMaximum) {
        // These four fields come first because the three calls below take their input from the
        // state.
        s.tipoDeEntradaPLACA = input;
        s.tipoDeSaidaPLACA = output;
        s.faixaMinimaPLACA = rangeMinimum;
        s.faixaMaximaPLACA = rangeMaximum;
        setIndicationUnity();
        updateIndicationOutputMaxMin(true);
        updateRetransmissionOutputMaxMin();
    }
};

struct LiveCase {
    const char* name;
    integer input;   // sensor: decimals and permitted limits
    integer output;  // output type
    double rangeMinimum;
    double rangeMaximum;
    // The most significant digits come first: 42480000 is 50.0 and C0400000 is -3.0. Upper and
    // lower case are both read.
    const char* data;
    const char* indication;
    const char* retransmission;
};

constexpr integer kTipoK = 3;   // 1 decimal, -210 to 1373
constexpr integer kTipoB = 0;   // 0 decimals, 200 to 1820
constexpr integer kVolts = 14;  // 3 decimals, 0 to 10
constexpr integer kMa = 15;     // 3 decimals, 0 to 20
constexpr integer kMa4_20 = 0;
constexpr integer kMa20_4 = 1;
constexpr integer kV0_5 = 2;
constexpr integer kV5_0 = 3;

// The plain form reads nothing but its rules: the device state's defaults do not matter.
TEST_F(LiveValueTest, RulesGivenExplicitlyDecideAlone) {
    // In order: 0 decimals, the output type with its range 0 to 10 and span 0 to 5 V, then the
    // sensor's limits 200 to 1820. The value 1 lies below the sensor's 200 and still gives a
    // reading, because its 0.5 V is inside the output's span.
    const LiveValueRules volts{0, {kV0_5, 0.0, 10.0, 0.0, 5.0}, 200, 1820};
    EXPECT_EQ(liveValueTexts(QStringLiteral("3F800000"), volts), (QStringList{"1", "0.500"}));
    // 10.5 gives 5.25 V, beyond the 0.2 V tolerance, and lies below the sensor: an error.
    EXPECT_EQ(liveValueTexts(QStringLiteral("41280000"), volts),
              (QStringList{"Erro Sensor", "Erro Sensor"}));
    // The state still says 1 decimal although the rules used 0, so the plain form didn't write to
    // it.
    EXPECT_EQ(s.casasDecimais, 1);
}

TEST_F(LiveValueTest, DecodesIndicationAndWorksOutTheOutput) {
    // The output decides first: 101 gives 4 + 16 * 1.01 = 20.16 mA, which is tolerated, and 105
    // gives 20.8 mA, which isn't. Once the output is out, the sensor's limits choose the word: 105
    // is possible for this sensor and gives "Fora da faixa", while 1400 is above its 1373 and
    // gives "Erro Sensor".
    const LiveCase cases[] = {
        {"mid range", kTipoK, kMa4_20, 0, 100, "42480000", "50.0", "12.000"},
        {"lower case data", kTipoK, kMa4_20, 0, 100, "42ca0000", "101.0", "20.160"},
        {"above range within tolerance", kTipoK, kMa4_20, 0, 100, "42CA0000", "101.0", "20.160"},
        {"above band, sensor fine", kTipoK, kMa4_20, 0, 100, "42D20000", "Fora da faixa",
         "Fora da faixa"},
        {"below band, sensor fine", kTipoK, kMa4_20, 0, 100, "C0400000", "Fora da faixa",
         "Fora da faixa"},
        {"above band and sensor", kTipoK, kMa4_20, 0, 100, "44AF0000", "Erro Sensor",
         "Erro Sensor"},
        {"below band and sensor", kTipoK, kMa4_20, 0, 100, "C3960000", "Erro Sensor",
         "Erro Sensor"},
        {"falling output", kTipoK, kMa20_4, 0, 100, "41C80000", "25.0", "16.000"},
        {"falling output above band", kTipoK, kMa20_4, 0, 100, "42D20000", "Fora da faixa",
         "Fora da faixa"},
        {"falling output below band", kTipoK, kMa20_4, 0, 100, "C0400000", "Fora da faixa",
         "Fora da faixa"},
        {"volts, 0 decimals", kTipoB, kV0_5, 0, 10, "3F800000", "1", "0.500"},
        {"volts tolerance 0.2 in", kMa, kV0_5, 0, 10, "4124CCCD", "10.300", "5.150"},
        {"volts tolerance 0.2 out", kMa, kV0_5, 0, 10, "41280000", "Fora da faixa",
         "Fora da faixa"},
        {"falling volts", kVolts, kV5_0, 0, 10, "40400000", "3.000", "3.500"},
        {"falling volts out, beyond sensor", kVolts, kV5_0, 0, 10, "41280000", "Erro Sensor",
         "Erro Sensor"},
        {"below -350", kTipoK, kMa4_20, 0, 100, "C3C80000", "Erro Sensor", "Erro Sensor"},
        {"above 150000", kTipoK, kMa4_20, 0, 100, "48127C40", "Erro Sensor", "Erro Sensor"},
        {"not hexadecimal", kTipoK, kV0_5, 0, 100, "ZZZZZZZZ", "Erro Sensor", "Erro Sensor"},
        {"error word", kTipoK, kMa4_20, 0, 100, "ERROR", "Erro Sensor", "Erro Sensor"},
        {"not a number", kTipoK, kMa4_20, 0, 100, "7FC00000", "NaN", "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp ran once for the whole test, so each row resets the state itself.
        resetDeviceState();
        configure(c.input, c.output, c.rangeMinimum, c.rangeMaximum);
        const QStringList texts = updateValuesFromStringReceived(QString::fromLatin1(c.data));
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0], QString::fromLatin1(c.indication));
        EXPECT_EQ(texts[1], QString::fromLatin1(c.retransmission));
    }
}

TEST_F(LiveValueTest, IndicationIsRoundedBeforeTheOutputIsWorkedOut) {
    // With the rounded value the output is 4 + 16 * 3 / 1000 = 4.048 mA; from 2.5 it would be
    // 4.040.
    configure(kTipoB, kMa4_20, 0, 1000);  // 0 decimals
    // Single 2.5 shows as 3 and the output is computed from 3, not 2.5.
    EXPECT_EQ(updateValuesFromStringReceived(QStringLiteral("40200000")),
              (QStringList{"3", "4.048"}));
}

struct ElapsedCase {
    qint64 msecs;
    const char* text;
};

// Each part is cut towards zero and carries its own sign: -3725 s becomes -1 h, -2 min and -5 s.
// Padding fills up to two characters, so "-5" gets no zero and 100 hours keep three digits.
TEST_F(LiveValueTest, ElapsedTimeTruncatesAndPadsEachPart) {
    const ElapsedCase cases[] = {
        {0, "00:00:00"},      {999, "00:00:00"},        {3725500, "01:02:05"},
        {59999, "00:00:59"},  {360000000, "100:00:00"}, {-5000, "00:00:-5"},
        {-65000, "00:-1:-5"}, {-3725000, "-1:-2:-5"},   {-500, "00:00:00"},
    };
    // The later time is the first argument; swapping the two turns the signs round.
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calcTimeDifference(start.addMSecs(c.msecs), start), QString::fromLatin1(c.text));
    }
}

TEST_F(LiveValueTest, SampleTimeHasNoLeadingZeros) {
    EXPECT_EQ(sampleTimeText(QTime(9, 5, 7)), "9:5:7");
    EXPECT_EQ(sampleTimeText(QTime(14, 30, 5)), "14:30:5");
    EXPECT_EQ(sampleTimeText(QTime(0, 0, 0)), "0:0:0");
    // Milliseconds are dropped and not rounded, or this would move on to the next day.
    EXPECT_EQ(sampleTimeText(QTime(23, 59, 59, 999)), "23:59:59");
}

}  // namespace
}  // namespace qlx
