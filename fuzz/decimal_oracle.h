// Rounds doubles on their exact decimal expansion, so the fuzzers can check the codecs.
#pragma once

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qlx::fuzz {

// `value` rounded to `decimals` places, an exact half away from zero, worked on the exact
// decimal expansion of the double (glibc prints doubles exactly), so it is independent of the
// code under test. `value` must be finite; `decimals` 0..300.
inline std::string roundedDecimalText(double value, int decimals) {
    const int exactDecimals = 1100;  // enough for every double
    std::string exact(1500, '\0');
    const int length = std::snprintf(exact.data(), exact.size(), "%.*f", exactDecimals, value);
    exact.resize(static_cast<std::size_t>(length));

    const bool negative = exact.front() == '-';
    std::string digits = negative ? exact.substr(1) : exact;
    const std::size_t point = digits.find('.');
    std::string integerPart = digits.substr(0, point);
    std::string fraction = digits.substr(point + 1);

    std::string kept = integerPart + fraction.substr(0, static_cast<std::size_t>(decimals));
    const bool roundUp = fraction[static_cast<std::size_t>(decimals)] >= '5';
    if (roundUp) {
        int position = static_cast<int>(kept.size()) - 1;
        while (position >= 0 && kept[static_cast<std::size_t>(position)] == '9') {
            kept[static_cast<std::size_t>(position)] = '0';
            --position;
        }
        if (position < 0) {
            kept.insert(kept.begin(), '1');
            integerPart.insert(integerPart.begin(), '0');  // one more integer digit
        } else {
            ++kept[static_cast<std::size_t>(position)];
        }
    }
    const std::size_t integerDigits = integerPart.size();
    std::string text = kept.substr(0, integerDigits);
    if (decimals > 0) {
        text += '.';
        text += kept.substr(integerDigits);
    }
    return negative ? "-" + text : text;
}

inline double roundedDecimalValue(double value, int decimals) {
    return std::strtod(roundedDecimalText(value, decimals).c_str(), nullptr);
}

// Plain fixed-point form: optional minus, digits, and exactly `decimals` digits after a point.
inline bool isFixedPointText(const QString& text, int decimals) {
    int position = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int integerDigits = 0;
    while (position < text.size() && text.at(position).isDigit() &&
           text.at(position).unicode() < 128) {
        ++position;
        ++integerDigits;
    }
    if (integerDigits == 0) {
        return false;
    }
    if (decimals == 0) {
        return position == text.size();
    }
    if (position >= text.size() || text.at(position) != QLatin1Char('.')) {
        return false;
    }
    ++position;
    int fractionDigits = 0;
    while (position < text.size() && text.at(position) >= QLatin1Char('0') &&
           text.at(position) <= QLatin1Char('9')) {
        ++position;
        ++fractionDigits;
    }
    return position == text.size() && fractionDigits == decimals;
}

}  // namespace qlx::fuzz
