// Decodes live-value replies into indication and retransmission texts, and formats times.
#include "live_value.h"

#include <QTime>
#include <algorithm>

#include "board_limits.h"
#include "global_variables.h"
#include "value_codecs.h"

namespace qlx {
namespace {

// Turns a live-value reply into an indication text and a retransmission text, and formats the
// times of a recording. boardLiveValueRules copies what decoding needs out of the device state,
// and liveValueTexts then works from its arguments alone. The decimals, limits and output
// endpoints in the state must therefore already match the board's sensor and output.
QString twoDigitsAtLeast(qint64 value) {
    // The fill goes before any sign, like a plain left pad: -5 stays "-5".
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

LiveValueRules boardLiveValueRules() {
    const DeviceState& s = deviceState();
    return {s.casasDecimais, boardOutputScaling(), s.faixaMinimaPossivelPLACA,
            s.faixaMaximaPossivelPLACA};
}

QStringList liveValueTexts(const QString& data, const LiveValueRules& rules) {
    const double a = hexStrToDoubleConversion(data, rules.decimals);
    const QString indication = doubleToStringConversion(a, rules.decimals);
    // The sensor error is recognised by its text, before the value enters any arithmetic.
    if (indication == kErroSensor) {
        return {kErroSensor, kErroSensor};
    }
    const OutputScaling& scaling = rules.scaling;
    const double tolerance = outputTolerance(scaling.outputIndex);
    const double e = retransmittedValue(a, scaling);
    // Inverted outputs have the larger endpoint at the range minimum: 20 and 4 still give a band
    // from 4 to 20.
    const double low = std::min(scaling.outputAtMinimum, scaling.outputAtMaximum);
    const double high = std::max(scaling.outputAtMinimum, scaling.outputAtMaximum);
    // Written as "not outside" so that a NaN output counts as within the band.
    if (!(e < low - tolerance) && !(e > high + tolerance)) {
        return {indication, doubleToStringConversion(e, 3)};
    }
    // The output is outside its band, and the sensor limits decide which word is shown. With
    // limits -200 to 850, an indication of 900 gives kErroSensor and one of 300 gives
    // kForaDaFaixa.
    const bool beyondSensor =
        a < static_cast<double>(rules.sensorLowest) || a > static_cast<double>(rules.sensorHighest);
    const QString word = beyondSensor ? kErroSensor : kForaDaFaixa;
    return {word, word};
}

QStringList updateValuesFromStringReceived(const QString& data) {
    return liveValueTexts(data, boardLiveValueRules());
}

QString calcTimeDifference(const QDateTime& later, const QDateTime& earlier) {
    const qint64 d = earlier.msecsTo(later) * 1000;  // microseconds
    // Division truncates toward zero, and each part subtracts the larger units. For 3725 seconds:
    // 1 hour, 62 - 60 = 2 minutes, 3725 - 60 * 62 = 5 seconds, so "01:02:05".
    const qint64 hours = d / 3600000000LL;
    const qint64 minutes = d / 60000000LL - 60 * hours;
    const qint64 seconds = d / 1000000LL - 60 * (d / 60000000LL);
    return twoDigitsAtLeast(hours) + QLatin1Char(':') + twoDigitsAtLeast(minutes) +
           QLatin1Char(':') + twoDigitsAtLeast(seconds);
}

QString sampleTimeText(const QTime& time) {
    return QString::number(time.hour()) + QLatin1Char(':') + QString::number(time.minute()) +
           QLatin1Char(':') + QString::number(time.second());
}

}  // namespace qlx
