// Holds the sensor and output tables and the range rules derived from them.
#include "sensor_ranges.h"

#include <array>
#include <cstddef>
#include <optional>

#include "board_limits.h"
#include "config_read.h"
#include "console.h"
#include "retransmission_rule.h"
#include "value_codecs.h"

namespace qlx {
namespace {

// Derives units, decimals, limits and output scaling from two fixed tables indexed by sensor and
// by output. The functions up to retransmissionChartInterval depend only on their arguments, while
// those after it read or write the shared device state and leave the rule to the former. Derived
// state is not refreshed by itself: after a sensor or output index changes, the matching update
// functions have to run before anything reads limits, decimals or endpoints.
constexpr integer kInputCount = 19;
constexpr integer kOutputCount = 8;

struct SensorRow {
    const char16_t* unit;
    integer decimals;
    integer lowest;
    integer highest;
};

// The row position is the input index. Too many rows fail to compile, but a missing one would
// leave a zeroed row with a null unit, so kInputCount and the rows must change together.
constexpr std::array<SensorRow, kInputCount> kSensors{{
    {u"°C", 0, 200, 1820},   // tipoB
    {u"°C", 1, -240, 1000},  // tipoE
    {u"°C", 1, -210, 1200},  // tipoJ
    {u"°C", 1, -210, 1373},  // tipoK
    {u"°C", 1, -210, 1300},  // tipoN
    {u"°C", 0, -50, 1768},   // tipoR
    {u"°C", 0, -50, 1768},   // tipoS
    {u"°C", 1, -210, 400},   // tipoT
    {u"°C", 1, -200, 850},   // pt100
    {u"°C", 1, -70, 509},    // pt1000
    {u"°C", 1, -60, 180},    // ni100
    {u"°C", 1, -70, 309},    // ni120
    {u"°C", 1, -100, 260},   // cu10
    {u"mV", 3, -10, 75},     // mv
    {u"V", 3, 0, 10},        // volts
    {u"mA", 3, 0, 20},       // ma
    {u"°C", 1, -30, 120},    // ntc_3380
    {u"°C", 1, -30, 120},    // ntc_3950
    {u"Ω", 1, 0, 120000},    // ohms
}};

// The first number belongs to the range minimum, so an inverted output is just the swapped pair
// and needs no special case elsewhere.
constexpr std::array<OutputEndpoints, kOutputCount> kOutputs{{
    {4.0, 20.0},  // ma4_20
    {20.0, 4.0},  // ma20_4
    {0.0, 5.0},   // v0_5
    {5.0, 0.0},   // v5_0
    {1.0, 5.0},   // v1_5
    {5.0, 1.0},   // v5_1
    {0.0, 10.0},  // v0_10
    {10.0, 0.0},  // v10_0
}};

}  // namespace

// An index outside the table still gets usable limits, 0 to 10 with one decimal. Only the unit
// differs: -1 gives "°C" and 19 gives "Ω".
SensorInfo sensorInfo(integer inputIndex) {
    if (inputIndex < 0) {
        return {QStringLiteral("°C"), 1, 0, 10};
    }
    if (inputIndex >= kInputCount) {
        return {QStringLiteral("Ω"), 1, 0, 10};
    }
    const SensorRow& row = kSensors.at(static_cast<std::size_t>(inputIndex));
    return {QString::fromUtf16(row.unit), row.decimals, row.lowest, row.highest};
}

QString retransmissionUnit(integer outputIndex) {
    return isCurrentOutput(outputIndex) ? QStringLiteral("mA") : QStringLiteral("V");
}

std::optional<OutputEndpoints> outputEndpoints(integer outputIndex) {
    if (outputIndex < 0 || outputIndex >= kOutputCount) {
        return std::nullopt;
    }
    return kOutputs.at(static_cast<std::size_t>(outputIndex));
}

bool rangeMinimumAccepted(double x, integer lowest, double editedMaximum) {
    // The sensor limit is inclusive but the other bound is not, so a range of zero width is
    // refused. With a lowest of -200 and an edited maximum of 100, -200 passes and 100 does not.
    return static_cast<double>(lowest) <= x && x < editedMaximum;
}

bool rangeMaximumAccepted(double x, double editedMinimum, integer highest) {
    return editedMinimum < x && x <= static_cast<double>(highest);
}

EditedRange rangeWithinLimits(EditedRange range, integer lowest, integer highest) {
    const auto low = static_cast<double>(lowest);
    const auto high = static_cast<double>(highest);
    // A minimum at or above the upper limit leaves no room for a maximum, so it drops to the lower
    // limit. With limits -30 to 120, the range 0 to 850 becomes 0 to 120, and 200 to 400 becomes
    // -30 to 120.
    if (range.minimum < low || range.minimum >= high) {
        range.minimum = low;
    }
    if (range.maximum > high || range.maximum <= low) {
        range.maximum = high;
    }
    // Both bounds can be inside the limits and still be crossed or equal, such as 80 and 50; the
    // full sensor range then replaces them.
    if (range.minimum >= range.maximum) {
        range = {low, high};
    }
    return range;
}

std::optional<QString> implausibleValueLine(const BoardValues& values) {
    // Rekeyed by field so that the FieldValues overload makes the decision; the call at the end
    // resolves to that one, not back to this function.
    FieldValues fields;
    fields[BoardField::input] = values.inputType;
    fields[BoardField::output] = values.outputType;
    fields[BoardField::offset] = values.offset;
    fields[BoardField::rangeMinimum] = values.rangeMinimum;
    fields[BoardField::rangeMaximum] = values.rangeMaximum;
    fields[BoardField::errorSignal] = values.errorSignal;
    fields[BoardField::samplingTime] = values.samplingTime;
    return implausibleValueLine(fields);
}

double retransmittedValue(double value, const OutputScaling& scaling) {
    return retransmittedOutput(value, scaling.rangeMinimum, scaling.rangeMaximum,
                               scaling.outputAtMinimum, scaling.outputAtMaximum);
}

// The range 0 to 100 on a 4 to 20 output gives f × 100 / 16 = 6.25 f, and on a 20 to 4 output
// -6.25 f. The divisor is not zero for any row of kOutputs, as their endpoints differ.
double retransmissionChartInterval(const OutputScaling& scaling) {
    return outputTolerance(scaling.outputIndex) * (scaling.rangeMaximum - scaling.rangeMinimum) /
           (scaling.outputAtMaximum - scaling.outputAtMinimum);
}

OutputScaling boardOutputScaling() {
    const DeviceState& s = deviceState();
    // The endpoints come from the state, not from the table, so they follow tipoDeSaidaPLACA only
    // once updateRetransmissionOutputMaxMin has run.
    return {s.tipoDeSaidaPLACA, s.faixaMinimaPLACA, s.faixaMaximaPLACA, s.saidaMinimaRetransmissao,
            s.saidaMaximaRetransmissao};
}

BoardValues boardValues() {
    const DeviceState& s = deviceState();
    // Filled by position in the order BoardValues declares its members; swapping two of the same
    // type would compile without complaint.
    return {s.tipoDeEntradaPLACA, s.tipoDeSaidaPLACA, s.offsetPLACA,           s.faixaMinimaPLACA,
            s.faixaMaximaPLACA,   s.sinalDeErroPLACA, s.tempoDeAmostragemPLACA};
}

void setIndicationUnity() {
    DeviceState& s = deviceState();
    const SensorInfo info = sensorInfo(s.tipoDeEntradaPLACA);
    s.unidadeIndicacao = info.unit;
    s.casasDecimais = info.decimals;
}

// True refreshes the board sensor's limits, which live-value decoding uses; false refreshes the
// edited sensor's, which the typed range checks use. Neither call touches the other pair.
void updateIndicationOutputMaxMin(bool paraPlaca) {
    DeviceState& s = deviceState();
    if (paraPlaca) {
        const SensorInfo info = sensorInfo(s.tipoDeEntradaPLACA);
        s.faixaMinimaPossivelPLACA = info.lowest;
        s.faixaMaximaPossivelPLACA = info.highest;
    } else {
        const SensorInfo info = sensorInfo(s.tipoDeEntradaEditado);
        s.faixaMinimaPossivel = info.lowest;
        s.faixaMaximaPossivel = info.highest;
    }
}

void updateRetransmissionOutputMaxMin() {
    DeviceState& s = deviceState();
    // Any other output index leaves both endpoints as they were.
    if (const std::optional<OutputEndpoints> endpoints = outputEndpoints(s.tipoDeSaidaPLACA)) {
        s.saidaMinimaRetransmissao = endpoints->first;
        s.saidaMaximaRetransmissao = endpoints->second;
    }
}

// A refused value clears the flag but leaves the previous edited minimum, so the maximum is still
// checked against the last accepted one.
void checkMinimumRange(double x) {
    DeviceState& s = deviceState();
    const bool valid = rangeMinimumAccepted(x, s.faixaMinimaPossivel, s.faixaMaximaEditada);
    s.faixaMinimaValida = valid;
    if (valid) {
        s.faixaMinimaEditada = x;
    }
}

void adjustMinimumAndMaximumRanges() {
    DeviceState& s = deviceState();
    // Uses the edited sensor's limits, so updateIndicationOutputMaxMin(false) must run first when
    // the sensor has changed.
    const EditedRange range = rangeWithinLimits({s.faixaMinimaEditada, s.faixaMaximaEditada},
                                                s.faixaMinimaPossivel, s.faixaMaximaPossivel);
    s.faixaMinimaEditada = range.minimum;
    s.faixaMaximaEditada = range.maximum;
    // Ordinary numbers now satisfy both range rules, so flags left false by earlier typing are
    // cleared.
    s.faixaMinimaValida = true;
    s.faixaMaximaValida = true;
}

// Prints at most one line, for the first implausible value, and returns true when there is none.
bool validateValues() {
    const std::optional<QString> line = implausibleValueLine(boardValues());
    if (line) {
        consoleLine(*line);
    }
    return !line;
}

void updateIntervaloGraficoRetransmissao() {
    // Needs the board's range and refreshed endpoints; run before
    // updateRetransmissionOutputMaxMin, it would use the previous output's span.
    deviceState().intervaloGraficoRetransmissao = retransmissionChartInterval(boardOutputScaling());
}

}  // namespace qlx
