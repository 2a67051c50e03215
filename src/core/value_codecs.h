#pragma once

#include <QString>
#include <optional>

#include "global_variables.h"

namespace qlx {

inline constexpr double kUndecodableReal = -500000.0;

// `value` with exactly `decimals` decimals, an exact half rounded away from zero, point as
// separator whatever the locale. NaN gives "NaN", infinities "Infinity"/"-Infinity".
QString formatFixed(double value, integer decimals);

// Shortest decimal text that reads back to the same double; ".0" after an integral value,
// exponent form ("1e+21") from 1e21 in magnitude. NaN gives "NaN".
QString shortestRealText(double value);

// Strict, locale-free reading of a plain decimal: optional sign, ASCII digits with at most one
// point, digits on at least one side. No blanks, exponents or words.
std::optional<double> parsePlainDecimal(const QString& text);

// What the tool itself writes as a number: a plain decimal, "NaN", "Infinity" or "-Infinity".
std::optional<double> parseNumberText(const QString& text);

double hexStrToDoubleConversion(const QString& text, integer decimals);
QString doubleToHexStrConversion(double value);  // logs "initial: " and "final: "
QString doubleToStringConversion(double value, integer decimals);
integer mapCharNumber(const QString& text);
QString mapNumberChar(integer n);
integer updateIndicationSnsrNumber(const QString& letter);
QString updateIndicationSnsrIdentifier(integer index);

}  // namespace qlx
