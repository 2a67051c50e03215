#include "live_value.h"

namespace qlx {

// TODO: fill in.
QStringList updateValuesFromStringReceived(const QString&) { return {kErroSensor, kErroSensor}; }
QString calcTimeDifference(const QDateTime&, const QDateTime&) { return {}; }
QString sampleTimeText(const QTime&) { return {}; }

}  // namespace qlx
