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

// Unit, decimals and limits of an input index (fallbacks for indices outside 0..18).
SensorInfo sensorInfo(integer inputIndex);
// "mA" for output indices 0 and 1, "V" above.
QString retransmissionUnit(integer outputIndex);

void setIndicationUnity();
void updateIndicationOutputMaxMin(bool paraPlaca);
void updateRetransmissionOutputMaxMin();
void checkMinimumRange(double x);
void adjustMinimumAndMaximumRanges();
bool validateValues();
// The line validateValues writes for the first implausible board value, or nothing when all are
// plausible. Writes nothing itself.
std::optional<QString> implausibleBoardValue();

// f × (faixaMaximaPLACA − faixaMinimaPLACA) / (saidaMaxima − saidaMinima); f 0.2 for voltage, 0.4
// for current outputs. Stores the result into intervaloGraficoRetransmissao.
void updateIntervaloGraficoRetransmissao();

}  // namespace qlx
