// Tests the sensor limits, output scaling, range checks and plausibility of a read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "global_variables.h"
#include "sensor_ranges.h"
#include "test_helpers.h"
#include "unsent_changes.h"

namespace qlx {
namespace {

// NaN makes every ordered comparison false, so a check that accepts what lies inside its limits
// refuses it, while one that rejects what lies outside lets it through. The cases below pin which
// way each function goes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class SensorRangesTest : public ::testing::Test {
  protected:
    // The device state is one shared object, so values written by one test would leak into the
    // next without this reset.
    void SetUp() override { resetDeviceState(); }
    // Bound once, when the fixture is built and before SetUp runs. The tests keep using it after
    // further calls of resetDeviceState(), so a reset has to refill the same object and not
    // replace it.
    DeviceState& s = deviceState();
};

struct SensorCase {
    integer index;
    const char* unit;
    integer decimals;
    integer lowest;
    integer highest;
};

TEST_F(SensorRangesTest, EveryInputTypeGetsItsUnitDecimalsAndLimits) {
    // Indices 0 to 18 are the known types. The last three rows pin the fallback: 0 to 10 with one
    // decimal, shown as Ω for 19 and 22 but as °C for -1.
    const SensorCase cases[] = {
        {0, "°C", 0, 200, 1820},
        {1, "°C", 1, -240, 1000},
        {2, "°C", 1, -210, 1200},
        {3, "°C", 1, -210, 1373},
        {4, "°C", 1, -210, 1300},
        {5, "°C", 0, -50, 1768},
        {6, "°C", 0, -50, 1768},
        {7, "°C", 1, -210, 400},
        {8, "°C", 1, -200, 850},
        {9, "°C", 1, -70, 509},
        {10, "°C", 1, -60, 180},
        {11, "°C", 1, -70, 309},
        {12, "°C", 1, -100, 260},
        {13, "mV", 3, -10, 75},
        {14, "V", 3, 0, 10},
        {15, "mA", 3, 0, 20},
        {16, "°C", 1, -30, 120},
        {17, "°C", 1, -30, 120},
        {18, "Ω", 1, 0, 120000},
        // Indices only an implausible reply brings.
        {19, "Ω", 1, 0, 10},
        {22, "Ω", 1, 0, 10},
        {-1, "°C", 1, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Reset per row, so that a row cannot pass on the unit or limits left by the row before
        // it.
        resetDeviceState();
        s.tipoDeEntradaPLACA = c.index;
        setIndicationUnity();
        // With true the limits come from tipoDeEntradaPLACA and go into the PLACA pair. With
        // false, as used further down, they come from tipoDeEntradaEditado and go into the page's
        // pair.
        updateIndicationOutputMaxMin(true);
        EXPECT_EQ(s.unidadeIndicacao, QString::fromUtf8(c.unit));
        EXPECT_EQ(s.casasDecimais, c.decimals);
        EXPECT_EQ(s.faixaMinimaPossivelPLACA, c.lowest);
        EXPECT_EQ(s.faixaMaximaPossivelPLACA, c.highest);
        // The page's limits belong to the edited type and stay untouched.
        EXPECT_EQ(s.faixaMinimaPossivel, -1000);
        EXPECT_EQ(s.faixaMaximaPossivel, 3000);
    }
}

// Limits as the page words them: the sensor's decimals, a decimal comma, a true minus sign.
TEST(SensorLimitsTextTest, ShowsDecimalsCommaMinusAndUnit) {
    struct Case {
        integer inputIndex;
        const char16_t* text;
    };
    // The numbers are those of the table above, written with each type's own decimals: -10 with
    // three decimals becomes "−10,000", while 200 with none stays "200".
    const Case cases[] = {
        {static_cast<integer>(ListaIndicesDeEntrada::tipoK), u"de \u2212210,0 a 1373,0 °C"},
        {static_cast<integer>(ListaIndicesDeEntrada::tipoB), u"de 200 a 1820 °C"},
        {static_cast<integer>(ListaIndicesDeEntrada::mv), u"de \u221210,000 a 75,000 mV"},
        {static_cast<integer>(ListaIndicesDeEntrada::ohms), u"de 0,0 a 120000,0 Ω"},
    };
    for (const Case& c : cases) {
        // Both sides become UTF-8 strings, which a failing check prints as readable text.
        EXPECT_EQ(state::sensorLimitsText(c.inputIndex).toStdString(),
                  QString::fromUtf16(c.text).toStdString());
    }
    EXPECT_EQ(state::shownLimit(-0.25, 2), QStringLiteral("\u22120,25"));
    EXPECT_EQ(state::shownLimit(12.0, -1), QStringLiteral("12"));  // no decimals below zero
}

TEST_F(SensorRangesTest, PageLimitsFollowTheEditedInputType) {
    // The two types differ on purpose: type 0 would give 200 to 1820 and type 3 gives -210 to
    // 1373, so reading the wrong field shows at once.
    s.tipoDeEntradaPLACA = 0;
    s.tipoDeEntradaEditado = 3;
    updateIndicationOutputMaxMin(false);
    EXPECT_EQ(s.faixaMinimaPossivel, -210);
    EXPECT_EQ(s.faixaMaximaPossivel, 1373);
    // Still the values the reset leaves. Had the call written the board's pair as well, type 0's
    // 200 or type 3's -210 would stand here.
    EXPECT_EQ(s.faixaMinimaPossivelPLACA, -1000);
    EXPECT_EQ(s.faixaMaximaPossivelPLACA, 3000);
}

// The endpoints are ordered by the range, not by size: first belongs to the range minimum and
// second to the maximum, so first is the larger one for a reversed output.
struct OutputCase {
    integer index;
    const char* unit;
    double first;
    double second;
    double interval;  // tolerance in indication units for the range 0 to 100
};

TEST_F(SensorRangesTest, OutputEndpointsUnitAndChartInterval) {
    // Each odd index reverses the even one before it, which turns the sign of the interval. The
    // intervals match the indication change for 0.4 mA or 0.2 V of output: 100 / (20 - 4) * 0.4 =
    // 2.5, and 100 / (10 - 0) * 0.2 = 2.
    const OutputCase cases[] = {
        {0, "mA", 4.0, 20.0, 2.5}, {1, "mA", 20.0, 4.0, -2.5}, {2, "V", 0.0, 5.0, 4.0},
        {3, "V", 5.0, 0.0, -4.0},  {4, "V", 1.0, 5.0, 5.0},    {5, "V", 5.0, 1.0, -5.0},
        {6, "V", 0.0, 10.0, 2.0},  {7, "V", 10.0, 0.0, -2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        resetDeviceState();
        s.tipoDeSaidaPLACA = c.index;
        s.faixaMinimaPLACA = 0.0;
        s.faixaMaximaPLACA = 100.0;
        // The endpoints have to be set first, because the chart interval is worked out from them
        // and from the range.
        updateRetransmissionOutputMaxMin();
        updateIntervaloGraficoRetransmissao();
        EXPECT_EQ(retransmissionUnit(c.index), QString::fromLatin1(c.unit));
        EXPECT_EQ(s.saidaMinimaRetransmissao, c.first);
        EXPECT_EQ(s.saidaMaximaRetransmissao, c.second);
        EXPECT_DOUBLE_EQ(s.intervaloGraficoRetransmissao, c.interval);
    }
}

TEST_F(SensorRangesTest, UnknownOutputTypeLeavesEndpoints) {
    s.saidaMinimaRetransmissao = 1.0;
    s.saidaMaximaRetransmissao = 5.0;
    // -1 and 8 lie directly outside the known indices 0 to 7. There is no reset inside the loop,
    // so a write by one index would also fail the checks of the next.
    for (const integer index : {-1, 8, 500}) {
        s.tipoDeSaidaPLACA = index;
        updateRetransmissionOutputMaxMin();
        EXPECT_EQ(s.saidaMinimaRetransmissao, 1.0);
        EXPECT_EQ(s.saidaMaximaRetransmissao, 5.0);
    }
}

TEST_F(SensorRangesTest, MinimumIsValidFromLowerLimitUpToBelowEditedMaximum) {
    s.faixaMinimaPossivel = -210;
    s.faixaMaximaEditada = 1373.0;
    s.faixaMinimaEditada = 7.0;
    const std::pair<double, bool> cases[] = {
        {-210.0, true}, {-210.5, false}, {1373.0, false}, {1372.9, true}, {kNaN, false},
    };
    for (const auto& [x, valid] : cases) {
        SCOPED_TRACE(x);
        // Read again for each case, because an accepted value becomes the edited minimum. It goes
        // from 7 to -210, stays there while -210.5 and 1373 are refused, moves to 1372.9, and
        // stays there for NaN.
        const double before = s.faixaMinimaEditada;
        checkMinimumRange(x);
        EXPECT_EQ(s.faixaMinimaValida, valid);
        EXPECT_EQ(s.faixaMinimaEditada, valid ? x : before);
    }
}

// The plain forms need no device state: everything they use comes in as arguments.
TEST(SensorRulesTest, MaximumAndChartIntervalFromTheirInputsAlone) {
    // With a minimum of 0 and a limit of 20, the limit itself is accepted and the minimum is not,
    // so a range can never have zero width. The minimum's check mirrors this.
    const std::pair<double, bool> maxima[] = {
        {20.0, true}, {20.01, false}, {0.0, false}, {0.01, true}, {kNaN, false}};
    for (const auto& [x, accepted] : maxima) {
        EXPECT_EQ(rangeMaximumAccepted(x, 0.0, 20), accepted) << x;
    }
    const struct {
        integer output;
        double interval;
    } intervals[] = {{0, 2.5}, {6, 2.0}, {1, -2.5}};
    for (const auto& c : intervals) {
        // Dereferenced without a check, so the table above may hold only known output types.
        const OutputEndpoints ends = *outputEndpoints(c.output);
        EXPECT_DOUBLE_EQ(
            retransmissionChartInterval({c.output, 0.0, 100.0, ends.first, ends.second}),
            c.interval)
            << c.output;
    }
    const BoardValues plausible{3, 0, 0.0, 0.0, 100.0, 0, 1};
    EXPECT_EQ(implausibleValueLine(plausible), std::nullopt);
    BoardValues slow = plausible;
    // One above 60, the highest rate the validation table below accepts. Nothing else differs from
    // the plausible values.
    slow.samplingTime = 61;
    EXPECT_EQ(implausibleValueLine(slow), "Could not validate Sampling Rate - Received: 61");
}

struct AdjustCase {
    integer newInput;
    double min;
    double max;
    double expectedMin;
    double expectedMax;
};

TEST_F(SensorRangesTest, ChangingInputTypeMovesEditedRangeIntoNewLimits) {
    // A minimum at or above the new top goes to the new bottom, and a maximum at or below the
    // bottom goes to the top. In the crossed row 10 and 5 both fit 0 to 20, but the minimum is not
    // below the maximum, so the whole range is replaced.
    const AdjustCase cases[] = {
        {15, 1500.0, 1800.0, 0.0, 20.0},      // tipoB range to mA: both out
        {3, 300.0, 1800.0, 300.0, 1373.0},    // fits partly: minimum survives
        {3, 1400.0, 1500.0, -210.0, 1373.0},  // minimum at/above the top
        {3, -500.0, -300.0, -210.0, 1373.0},  // maximum at/below the bottom
        {3, -100.0, 100.0, -100.0, 100.0},    // fits: unchanged
        {15, 10.0, 5.0, 0.0, 20.0},           // crossed after the moves
        {3, kNaN, 500.0, kNaN, 500.0},        // NaN bound is left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.newInput) + " " + std::to_string(c.min));
        resetDeviceState();
        s.tipoDeEntradaEditado = 0;
        s.faixaMinimaEditada = c.min;
        s.faixaMaximaEditada = c.max;
        // All four flags start false, so the checks at the end show that the adjustment sets the
        // two range flags and leaves the other two alone.
        s.faixaMinimaValida = false;
        s.faixaMaximaValida = false;
        s.offsetValido = false;
        s.tempoDeAmostragemValido = false;
        s.tipoDeEntradaEditado = c.newInput;
        // The new limits must be in place before the adjustment. Against the reset's -1000 to
        // 3000, a maximum of 1800 would survive the change to type 3 instead of becoming 1373.
        updateIndicationOutputMaxMin(false);
        adjustMinimumAndMaximumRanges();
        // NaN is unequal even to itself, so EXPECT_EQ could not confirm that the bound was left
        // alone.
        if (std::isnan(c.expectedMin)) {
            EXPECT_TRUE(std::isnan(s.faixaMinimaEditada));
        } else {
            EXPECT_EQ(s.faixaMinimaEditada, c.expectedMin);
        }
        EXPECT_EQ(s.faixaMaximaEditada, c.expectedMax);
        EXPECT_TRUE(s.faixaMinimaValida);
        EXPECT_TRUE(s.faixaMaximaValida);
        EXPECT_FALSE(s.offsetValido);
        EXPECT_FALSE(s.tempoDeAmostragemValido);
    }
}

struct ValidateCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they reach
    // the state only through their argument.
    void (*breakIt)(DeviceState&);
    const char* line;  // empty: accepted
};

TEST_F(SensorRangesTest, ValidateValuesReportsFirstImplausibleValueOnly) {
    const ValidateCase cases[] = {
        {"plausible", [](DeviceState&) {}, ""},
        {"offset -1000", [](DeviceState& d) { d.offsetPLACA = -1000.0; }, ""},
        {"offset 1000", [](DeviceState& d) { d.offsetPLACA = 1000.0; }, ""},
        {"rate 60", [](DeviceState& d) { d.tempoDeAmostragemPLACA = 60; }, ""},
        {"range extremes",
         [](DeviceState& d) {
             // A minimum above the maximum still passes: each bound is held against -1000 and
             // 120000, not against the other.
             d.faixaMinimaPLACA = 120000.0;
             d.faixaMaximaPLACA = -1000.0;
         },
         ""},
        {"NaN offset passes", [](DeviceState& d) { d.offsetPLACA = kNaN; }, ""},
        {"input 19", [](DeviceState& d) { d.tipoDeEntradaPLACA = 19; },
         "Could not validate INPUT TYPE - Received: 19"},
        {"input -1", [](DeviceState& d) { d.tipoDeEntradaPLACA = -1; },
         "Could not validate INPUT TYPE - Received: -1"},
        {"input and offset",
         [](DeviceState& d) {
             // Two implausible values at once. Only the input type is reported, so the order of
             // the checks decides which line appears.
             d.tipoDeEntradaPLACA = 19;
             d.offsetPLACA = -500000.0;
         },
         "Could not validate INPUT TYPE - Received: 19"},
        {"output 8", [](DeviceState& d) { d.tipoDeSaidaPLACA = 8; },
         "Could not validate OUTPUT TYPE - Received: 8"},
        {"offset sentinel", [](DeviceState& d) { d.offsetPLACA = -500000.0; },
         "Could not validate OFFSET - Received: -500000.0"},
        {"offset 1000.5", [](DeviceState& d) { d.offsetPLACA = 1000.5; },
         "Could not validate OFFSET - Received: 1000.5"},
        {"min huge", [](DeviceState& d) { d.faixaMinimaPLACA = 1e21; },
         "Could not validate MinRng - Received: 1e+21"},
        {"max", [](DeviceState& d) { d.faixaMaximaPLACA = 120000.1; },
         "Could not validate MaxRng - Received: 120000.1"},
        {"error signal", [](DeviceState& d) { d.sinalDeErroPLACA = 500; },
         "Could not validate Error Signal - Received: 500"},
        {"rate 0", [](DeviceState& d) { d.tempoDeAmostragemPLACA = 0; },
         "Could not validate Sampling Rate - Received: 0"},
        {"rate 9999", [](DeviceState& d) { d.tempoDeAmostragemPLACA = 9999; },
         "Could not validate Sampling Rate - Received: 9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetDeviceState();
        // The reset state must be plausible by itself, as the first row changes nothing and
        // expects acceptance. Each other row then holds only the values its lambda sets.
        c.breakIt(s);
        bool accepted = false;
        const std::string output = consoleTextOf([&] { accepted = validateValues(); });
        const std::string line = c.line;
        EXPECT_EQ(accepted, line.empty());
        // The whole console text is compared, so a second line, or any line for accepted values,
        // fails the row.
        EXPECT_EQ(output, line.empty() ? "" : line + "\n");
    }
}

}  // namespace
}  // namespace qlx
