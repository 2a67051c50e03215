// Defines how a moment is shown to a person (see person_time.h).
#include "person_time.h"

namespace qlx {

namespace {

QString withOffset(const QDateTime& shown) {
    const int offset = shown.offsetFromUtc();
    // The sign is printed on its own, so the magnitude is taken first: an offset of -12600 s gives
    // 210 minutes and reads "UTC-03:30", where dividing the negative value would put a minus in
    // the hours and the minutes alike.
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return shown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" UTC%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString personTime(const QDateTime& time, const QTimeZone& zone) {
    return time.isValid() ? withOffset(time.toTimeZone(zone)) : QString();
}

QString personTime(const QDateTime& time) {
    return time.isValid() ? withOffset(time.toLocalTime()) : QString();
}

}  // namespace qlx
