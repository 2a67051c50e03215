/*
 * Turns a live-value reply into the indication and retransmission texts, and formats times for
 * display. The reply's number is scaled linearly from the configured range to the output range,
 * and both texts become the same word when the result falls outside the output band. Settings come
 * from the shared deviceState(), which is read here but not changed. The two time functions depend
 * only on their arguments.
 */
#include "live_value.h"

#include <QTime>
#include <algorithm>

#include "board_limits.h"
#include "global_variables.h"
#include "value_codecs.h"

namespace qlx {
namespace {

QString twoDigitsAtLeast(qint64 value) {
    // The fill goes before any sign, like a plain left pad: -5 stays "-5".
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

QStringList updateValuesFromStringReceived(const QString& data) {
    const DeviceState& s = deviceState();
    const double a = hexStrToDoubleConversion(data, s.casasDecimais);
    const QString indication = doubleToStringConversion(a, s.casasDecimais);
    if (indication == kErroSensor) {
        return {kErroSensor, kErroSensor};
    }
    const double tolerance = outputTolerance(s.tipoDeSaidaPLACA);
    const double outMin = s.saidaMinimaRetransmissao;
    const double outMax = s.saidaMaximaRetransmissao;
    // For a range of 0 to 200 and an output of 4 to 20, a = 50 gives 16 * 50 / 200 + 4 = 8.
    const double e =
        (outMax - outMin) * (a - s.faixaMinimaPLACA) / (s.faixaMaximaPLACA - s.faixaMinimaPLACA) +
        outMin;
    // The output may fall as the indication rises (20 to 4), so its ends are sorted before the
    // comparison.
    const double low = std::min(outMin, outMax);
    const double high = std::max(outMin, outMax);
    // Written as "not outside" so that a NaN output counts as within the band.
    if (!(e < low - tolerance) && !(e > high + tolerance)) {
        return {indication, doubleToStringConversion(e, 3)};
    }
    const bool beyondSensor = a < static_cast<double>(s.faixaMinimaPossivelPLACA) ||
                              a > static_cast<double>(s.faixaMaximaPossivelPLACA);
    const QString word = beyondSensor ? kErroSensor : kForaDaFaixa;
    return {word, word};
}

QString calcTimeDifference(const QDateTime& later, const QDateTime& earlier) {
    const qint64 d = earlier.msecsTo(later) * 1000;  // microseconds
    // Each part is the whole count of its unit less what the larger units hold: 3725 s gives 1
    // hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, "01:02:05".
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
