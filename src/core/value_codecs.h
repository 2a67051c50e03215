// Declares the conversions of numbers and sensor letters to and from their texts.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "board_enums.h"

namespace qlx {

inline constexpr double kUndecodableReal = -500000.0;

// `value` with exactly `decimals` decimals, an exact half rounded away from zero, point as
// separator whatever the locale. NaN gives "NaN", infinities "Infinity"/"-Infinity". Decimals
// are taken within 0 to 20; the sign of a negative value (also -0.0) is kept.
QString formatFixed(double value, integer decimals);

// Shortest decimal text that reads back to the same double; ".0" after an integral value,
// exponent form ("1e+21") from 1e21 in magnitude. NaN gives "NaN".
QString shortestRealText(double value);

// Strict, locale-free reading of a plain decimal: optional sign, ASCII digits with at most one
// point, digits on at least one side. No blanks, exponents or words.
std::optional<double> parsePlainDecimal(const QString& text);

// What the tool itself writes as a number: a plain decimal, "NaN", "Infinity" or "-Infinity".
std::optional<double> parseNumberText(const QString& text);

// −500000 for an empty text, a non-hexadecimal character, a value beyond 64 bits, or decimals
// outside 0 to 20.
double hexStrToDoubleConversion(const QString& text, integer decimals);
// The IEEE-754 single nearest `value`, ties to even: beyond the largest single, the largest
// single up to halfway to the next power of two and an infinity from there, never undefined.
// NaN and the infinities stay what they are, −0.0 stays negative.
float nearestSingle(double value);
// The 8 upper-case hexadecimal digits of nearestSingle(value), as a define command carries them
// and the history keeps them; writes no console line.
QString singleHexDigits(double value);
QString doubleToHexStrConversion(
    double value);  // singleHexDigits, logging "initial: " and "final: "
QString doubleToStringConversion(double value, integer decimals);

// A decimal integer written as ASCII digits with an optional leading "-". Blanks, a "+" sign or
// any other character make it unparsable, as does a value outside 64 bits.
std::optional<std::int64_t> parseDecimalInteger(const QString& text);

// Substring position in "A…Z": one upper-case letter gives its number; an empty text gives 0.
integer mapCharNumber(const QString& text);
QString mapNumberChar(integer n);
integer updateIndicationSnsrNumber(const QString& letter);
QString updateIndicationSnsrIdentifier(integer index);

}  // namespace qlx
