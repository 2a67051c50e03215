#include "value_codecs.h"

namespace qlx {

// TODO: fill in.
QString formatFixed(double value, integer decimals) {
    return QString::number(value, 'f', static_cast<int>(decimals));
}
QString shortestRealText(double value) { return QString::number(value); }
double hexStrToDoubleConversion(const QString&, integer) { return kUndecodableReal; }
QString doubleToHexStrConversion(double) { return {}; }
QString doubleToStringConversion(double value, integer decimals) {
    return formatFixed(value, decimals);
}
integer mapCharNumber(const QString&) { return -1; }
QString mapNumberChar(integer) { return {}; }
integer updateIndicationSnsrNumber(const QString&) { return -1; }
QString updateIndicationSnsrIdentifier(integer) { return {}; }

}  // namespace qlx
