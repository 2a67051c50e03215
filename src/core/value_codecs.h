#pragma once

#include <QString>

#include "global_variables.h"

namespace qlx {

inline constexpr double kUndecodableReal = -500000.0;

// `value` with exactly `decimals` decimals, an exact half rounded away from zero, point as
// separator whatever the locale. NaN gives "NaN", infinities "Infinity"/"-Infinity".
QString formatFixed(double value, integer decimals);

// Shortest decimal text that reads back to the same double; ".0" after an integral value,
// exponent form ("1e+21") from 1e21 in magnitude. NaN gives "NaN".
QString shortestRealText(double value);

double hexStrToDoubleConversion(const QString& text, integer decimals);
QString doubleToHexStrConversion(double value);  // logs "initial: " and "final: "
QString doubleToStringConversion(double value, integer decimals);
integer mapCharNumber(const QString& text);
QString mapNumberChar(integer n);
integer updateIndicationSnsrNumber(const QString& letter);
QString updateIndicationSnsrIdentifier(integer index);

}  // namespace qlx
