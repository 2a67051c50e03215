// Declares the sensor limits, output scaling and range checks of a configuration.
#pragma once

#include <QString>
#include <optional>

#include "global_variables.h"

namespace qlx {

struct SensorInfo {
    QString unit;
    integer decimals;
    integer lowest;
    integer highest;
};

struct OutputEndpoints {
    double first;   // at the range minimum
    double second;  // at the range maximum
};

// How a configured board turns an indication into its analogue output.
struct OutputScaling {
    integer outputIndex;     // tipoDeSaidaPLACA
    double rangeMinimum;     // faixaMinimaPLACA
    double rangeMaximum;     // faixaMaximaPLACA
    double outputAtMinimum;  // saidaMinimaRetransmissao
    double outputAtMaximum;  // saidaMaximaRetransmissao
};

// The edited range of the configuration page.
struct EditedRange {
    double minimum;
    double maximum;
};

// The board values that a configuration read checks.
struct BoardValues {
    integer inputType;
    integer outputType;
    double offset;
    double rangeMinimum;
    double rangeMaximum;
    integer errorSignal;
    integer samplingTime;
};

// The rules as plain functions of their inputs.

// Unit, decimals and limits of an input index (fallbacks for indices outside 0..18).
SensorInfo sensorInfo(integer inputIndex);
// "mA" for the current outputs, "V" for the others.
QString retransmissionUnit(integer outputIndex);
// The endpoints of an output index; nullopt outside 0..7.
std::optional<OutputEndpoints> outputEndpoints(integer outputIndex);
// A typed range minimum: lowest ≤ x < the edited maximum (a NaN never is).
bool rangeMinimumAccepted(double x, integer lowest, double editedMaximum);
// A typed range maximum: the edited minimum < x ≤ highest (a NaN never is).
bool rangeMaximumAccepted(double x, double editedMinimum, integer highest);
// `range` moved inside the sensor limits; a bound already inside them stays.
EditedRange rangeWithinLimits(EditedRange range, integer lowest, integer highest);
// The console line that names the first implausible value; nullopt when all are plausible.
std::optional<QString> implausibleValueLine(const BoardValues& values);
// The output value that belongs to the indication `value`.
double retransmittedValue(double value, const OutputScaling& scaling);
// f × (range maximum − range minimum) / (output at maximum − output at minimum), f the output's
// tolerance (board_limits.h).
double retransmissionChartInterval(const OutputScaling& scaling);

// The board's scaling and values as the device state holds them.
OutputScaling boardOutputScaling();
BoardValues boardValues();

// The operations on the device state, each a thin wrapper of the rule above.
void setIndicationUnity();
void updateIndicationOutputMaxMin(bool paraPlaca);
void updateRetransmissionOutputMaxMin();
void checkMinimumRange(double x);
void adjustMinimumAndMaximumRanges();
bool validateValues();
// Stores retransmissionChartInterval of the board's scaling into intervaloGraficoRetransmissao.
void updateIntervaloGraficoRetransmissao();

}  // namespace qlx
