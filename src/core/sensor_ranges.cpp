/*
 * Derives units, decimals and limits from the input and output type indices in the shared
 * DeviceState, and checks the values held there. Two constant tables indexed by type supply the
 * figures, and most functions write their results back into the state instead of returning them.
 * The order of calls therefore matters: updateIndicationOutputMaxMin(false) sets the limits that
 * checkMinimumRange and adjustMinimumAndMaximumRanges work against, and
 * updateRetransmissionOutputMaxMin sets the output ends that updateIntervaloGraficoRetransmissao
 * divides by.
 */
#include "sensor_ranges.h"

#include <array>
#include <cstddef>

#include "board_limits.h"
#include "console.h"
#include "value_codecs.h"

namespace qlx {
namespace {

constexpr integer kInputCount = 19;
constexpr integer kOutputCount = 8;

struct SensorRow {
    const char16_t* unit;
    integer decimals;
    integer lowest;
    integer highest;
};

// The position of a row is the input index, so rows must not be reordered: index 8 is pt100, with
// one decimal and -200 to 850. A missing row would still compile and leave a null unit at the end,
// so kInputCount has to change together with the list.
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

// Indexed by output type. Falling outputs list the larger value first, so their span is negative:
// index 1 runs from 20 to 4, a span of -16.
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

// The first implausible value's line; NaN passes because every comparison with it is false.
bool withinOrReport(integer value, integer lowest, integer highest, const char* message) {
    // Both bounds are themselves accepted.
    if (value < lowest || value > highest) {
        consoleLine(QString::fromLatin1(message) + QString::number(value));
        return false;
    }
    return true;
}

bool withinOrReport(double value, double lowest, double highest, const char* message) {
    if (value < lowest || value > highest) {
        consoleLine(QString::fromLatin1(message) + shortestRealText(value));
        return false;
    }
    return true;
}

}  // namespace

// Gives an answer for every index: a negative one falls back to °C, one from 19 up to Ω, both with
// one decimal and limits 0 to 10. Callers can store the result without checking the index first.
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

void setIndicationUnity() {
    DeviceState& s = deviceState();
    const SensorInfo info = sensorInfo(s.tipoDeEntradaPLACA);
    s.unidadeIndicacao = info.unit;
    s.casasDecimais = info.decimals;
}

// The flag selects the index to read and also the pair of limits to write, so the other pair stays
// as it was.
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
    // An unknown output type leaves the previous ends in place.
    if (s.tipoDeSaidaPLACA < 0 || s.tipoDeSaidaPLACA >= kOutputCount) {
        return;
    }
    const OutputEndpoints& endpoints = kOutputs.at(static_cast<std::size_t>(s.tipoDeSaidaPLACA));
    // These are the outputs at the two ends of the range, not the smaller and the larger value:
    // for index 1 saidaMinimaRetransmissao becomes 20 and saidaMaximaRetransmissao 4.
    s.saidaMinimaRetransmissao = endpoints.first;
    s.saidaMaximaRetransmissao = endpoints.second;
}

void checkMinimumRange(double x) {
    DeviceState& s = deviceState();
    // The lowest limit is allowed, the edited maximum is not: with -200 and 100, -200 passes and
    // 100 is refused. A refused value, NaN included, only clears the flag and leaves the edited
    // minimum alone.
    const bool valid = static_cast<double>(s.faixaMinimaPossivel) <= x && x < s.faixaMaximaEditada;
    s.faixaMinimaValida = valid;
    if (valid) {
        s.faixaMinimaEditada = x;
    }
}

void adjustMinimumAndMaximumRanges() {
    DeviceState& s = deviceState();
    const auto lowest = static_cast<double>(s.faixaMinimaPossivel);
    const auto highest = static_cast<double>(s.faixaMaximaPossivel);
    if (s.faixaMinimaEditada < lowest || s.faixaMinimaEditada >= highest) {
        s.faixaMinimaEditada = lowest;
    }
    if (s.faixaMaximaEditada > highest || s.faixaMaximaEditada <= lowest) {
        s.faixaMaximaEditada = highest;
    }
    // Each end can be within the limits while the two are crossed or equal. With limits -200 to
    // 850, an edited 500 to 100 passes both checks above and is reset here to the full range.
    if (s.faixaMinimaEditada >= s.faixaMaximaEditada) {
        s.faixaMinimaEditada = lowest;
        s.faixaMaximaEditada = highest;
    }
    s.faixaMinimaValida = true;
    s.faixaMaximaValida = true;
}

bool validateValues() {
    const DeviceState& s = deviceState();
    // The chain stops at the first value refused, so at most one line reaches the console. The
    // range ends are held against fixed bounds, not against the limits of the input type.
    return withinOrReport(s.tipoDeEntradaPLACA, 0, kInputCount - 1,
                          "Could not validate INPUT TYPE - Received: ") &&
           withinOrReport(s.tipoDeSaidaPLACA, 0, kOutputCount - 1,
                          "Could not validate OUTPUT TYPE - Received: ") &&
           withinOrReport(s.offsetPLACA, kLowestOffset, kHighestOffset,
                          "Could not validate OFFSET - Received: ") &&
           withinOrReport(s.faixaMinimaPLACA, -1000.0, 120000.0,
                          "Could not validate MinRng - Received: ") &&
           withinOrReport(s.faixaMaximaPLACA, -1000.0, 120000.0,
                          "Could not validate MaxRng - Received: ") &&
           withinOrReport(s.sinalDeErroPLACA, 0, 1,
                          "Could not validate Error Signal - Received: ") &&
           withinOrReport(s.tempoDeAmostragemPLACA, kLowestSamplingTime, kHighestSamplingTime,
                          "Could not validate Sampling Rate - Received: ");
}

void updateIntervaloGraficoRetransmissao() {
    DeviceState& s = deviceState();
    const double tolerance = outputTolerance(s.tipoDeSaidaPLACA);
    // Converts the tolerance from output units to indication units. For a range of 0 to 100 on a 4
    // to 20 output the factor is 100 / 16, or 6.25 per unit of output.
    s.intervaloGraficoRetransmissao = tolerance * (s.faixaMaximaPLACA - s.faixaMinimaPLACA) /
                                      (s.saidaMaximaRetransmissao - s.saidaMinimaRetransmissao);
}

}  // namespace qlx
