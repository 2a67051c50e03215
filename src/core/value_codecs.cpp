// Converts numbers to and from their wire and display texts, independent of the locale.
#include "value_codecs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "console.h"

namespace qlx {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Beyond this the decimals cannot be shown faithfully and callers never ask for more.
constexpr integer kMaxDecimals = 20;

// Enough fractional digits to write any double exactly (the smallest subnormal has 1074).
constexpr int kExactFractionDigits = 1074;

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString nonFiniteText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// The exact decimal expansion of a finite double, without sign: integer digits, '.', fraction.
std::string exactMagnitudeDigits(double value) {
    std::array<char, 1500> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                      std::chars_format::fixed, kExactFractionDigits);
    return {buffer.data(), result.ptr};
}

// Adds one to the last digit of a digit string (points are skipped); may grow it by one digit.
void incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it == '.') {
            continue;
        }
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

std::string roundedMagnitude(double value, integer decimals) {
    std::string exact = exactMagnitudeDigits(value);
    const std::size_t point = exact.find('.');
    const std::size_t keep = point + static_cast<std::size_t>(decimals) + (decimals > 0 ? 1 : 0);
    // The first dropped digit decides: 5 or more rounds the magnitude up, which is "an exact
    // half away from zero" because the expansion is exact.
    const char firstDropped = exact[point + static_cast<std::size_t>(decimals) + 1];
    std::string kept = exact.substr(0, keep);
    if (firstDropped >= '5') {
        incrementDigits(kept);
    }
    return kept;
}

double parseExact(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<std::uint64_t> parseHex(const QString& text) {
    const QString lower = text.toLower();
    if (lower.isEmpty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    int significantDigits = 0;
    for (const QChar c : lower) {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = c.unicode() - u'0';
        } else if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) {
            digit = c.unicode() - u'a' + 10;
        } else {
            return std::nullopt;
        }
        if (value != 0 || digit != 0) {
            ++significantDigits;
        }
        if (significantDigits > 16) {
            return std::nullopt;  // does not fit 64 bits
        }
        value = (value << 4U) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace

std::optional<double> parsePlainDecimal(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::string body;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else {
            return std::nullopt;
        }
        body.push_back(static_cast<char>(c.unicode()));
    }
    if (!seenDigit) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
    if (result.ec != std::errc() || result.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> parseNumberText(const QString& text) {
    if (text == QLatin1String("NaN")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (text == QLatin1String("Infinity")) {
        return std::numeric_limits<double>::infinity();
    }
    if (text == QLatin1String("-Infinity")) {
        return -std::numeric_limits<double>::infinity();
    }
    return parsePlainDecimal(text);
}

QString formatFixed(double value, integer decimals) {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    decimals = std::clamp<integer>(decimals, 0, kMaxDecimals);
    std::string text = roundedMagnitude(value, decimals);
    if (std::signbit(value)) {
        text.insert(text.begin(), '-');
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString shortestRealText(double value) {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    // Shortest round-trip digits in scientific form, then laid out like a script language's
    // number text: plain from 1e-6 up to below 1e21, exponent form outside.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      std::fabs(value), std::chars_format::scientific);
    const std::string scientific(buffer.data(), result.ptr);
    const std::size_t ePos = scientific.find('e');
    std::string digits = scientific.substr(0, ePos);
    std::erase(digits, '.');
    const int exponent = std::stoi(scientific.substr(ePos + 1));
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // value = 0.digits × 10^n

    std::string text;
    if (value == 0.0) {
        text = "0.0";
    } else if (k <= n && n <= 21) {
        text = digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, static_cast<std::size_t>(n)) + "." +
               digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        text = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        text = digits.substr(0, 1);
        if (k > 1) {
            text += "." + digits.substr(1);
        }
        text += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
    }
    if (std::signbit(value)) {
        text.insert(text.begin(), '-');
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

double hexStrToDoubleConversion(const QString& text, integer decimals) {
    const std::optional<std::uint64_t> bits = parseHex(text);
    if (!bits || decimals < 0 || decimals > kMaxDecimals) {
        return kUndecodableReal;
    }
    const auto single = std::bit_cast<float>(static_cast<std::uint32_t>(*bits & 0xFFFFFFFFU));
    const auto value = static_cast<double>(single);
    if (!std::isfinite(value)) {
        return value;
    }
    return parseExact(formatFixed(value, decimals).toStdString());
}

float nearestSingle(double value) {
    constexpr double kMaxSingle = std::numeric_limits<float>::max();
    // Halfway between the largest single and the next power of two: from here on it is infinity.
    // A conversion of a value outside the single's range is undefined, so it never reaches one.
    const double overflowThreshold = kMaxSingle + std::ldexp(1.0, 103);
    if (std::isfinite(value) && std::fabs(value) > kMaxSingle) {
        const float magnitude = std::fabs(value) >= overflowThreshold
                                    ? std::numeric_limits<float>::infinity()
                                    : std::numeric_limits<float>::max();
        return value < 0 ? -magnitude : magnitude;
    }
    return static_cast<float>(value);
}

QString singleHexDigits(double value) {
    const auto bits = std::bit_cast<std::uint32_t>(nearestSingle(value));
    QString hex;
    for (int shift = 28; shift >= 0; shift -= 4) {
        hex.append(QLatin1Char(kHexDigits[(bits >> static_cast<unsigned>(shift)) & 0xFU]));
    }
    return hex;
}

QString doubleToHexStrConversion(double value) {
    consoleLine(QStringLiteral("initial: ") + shortestRealText(value));
    QString hex = singleHexDigits(value);
    consoleLine(QStringLiteral("final: ") + hex);
    return hex;
}

QString doubleToStringConversion(double value, integer decimals) {
    constexpr double kLowestShown = -350.0;
    constexpr double kHighestShown = 150000.0;
    if (value < kLowestShown || value > kHighestShown) {
        return QStringLiteral("Erro Sensor");
    }
    return formatFixed(value, decimals);
}

integer mapCharNumber(const QString& text) {
    // Position of the first occurrence, like a substring search: an empty text is found at 0.
    // Letter replies come from fixed-length frames, so an empty one does not reach here.
    return QLatin1String(kAlphabet.data(), static_cast<qsizetype>(kAlphabet.size())).indexOf(text);
}

QString mapNumberChar(integer n) {
    if (n < 0 || n >= static_cast<integer>(kAlphabet.size())) {
        return {};
    }
    return QString(QLatin1Char(kAlphabet[static_cast<std::size_t>(n)]));
}

integer updateIndicationSnsrNumber(const QString& letter) {
    // O, P and R are not used, so the letters after them shift down.
    const integer n = mapCharNumber(letter);
    if (n <= 13) {
        return n;
    }
    if (n <= 16) {
        return n - 2;
    }
    return n - 3;
}

QString updateIndicationSnsrIdentifier(integer index) {
    if (index <= enumIndex(ListaIndicesDeEntrada::mv)) {
        return mapNumberChar(index);
    }
    if (index == enumIndex(ListaIndicesDeEntrada::volts)) {
        return QStringLiteral("Q");
    }
    if (index == enumIndex(ListaIndicesDeEntrada::ma)) {
        return QStringLiteral("S");
    }
    return mapNumberChar(index + 3);
}

std::optional<std::int64_t> parseDecimalInteger(const QString& text) {
    const qsizetype firstDigit = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() <= firstDigit) {
        return std::nullopt;
    }
    for (qsizetype i = firstDigit; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < u'0' || unit > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace qlx
