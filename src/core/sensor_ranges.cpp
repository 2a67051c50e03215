#include "sensor_ranges.h"

namespace qlx {

// TODO: fill in.
SensorInfo sensorInfo(integer) { return {}; }
QString retransmissionUnit(integer) { return {}; }
void setIndicationUnity() {}
void updateIndicationOutputMaxMin(bool) {}
void updateRetransmissionOutputMaxMin() {}
void checkMinimumRange(double) {}
void adjustMinimumAndMaximumRanges() {}
bool validateValues() { return false; }
void updateIntervaloGraficoRetransmissao() {}

}  // namespace qlx
