#pragma once

#include <QString>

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

// f × (faixaMaximaPLACA − faixaMinimaPLACA) / (saidaMaxima − saidaMinima), f the output's
// tolerance (board_limits.h). Stores the result into intervaloGraficoRetransmissao.
void updateIntervaloGraficoRetransmissao();

}  // namespace qlx
