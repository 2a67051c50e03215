// Number codec: decoding arbitrary wire text, encoding arbitrary doubles, the round trip
// through the 8-digit form (encode then decode is the identity within the decimals asked for),
// and the text shown for a measured value.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "decimal_oracle.h"
#include "fuzz_support.h"
#include "value_codecs.h"

namespace {

using qlx::integer;

QString hexDigitsOf(std::uint32_t pattern) {
    return QStringLiteral("%1").arg(pattern, 8, 16, QLatin1Char('0')).toUpper();
}

// Compares ASCII ranges directly, because QChar's own digit test also accepts digits of other
// scripts, which are not hexadecimal text here.
bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The decoder of an exact 1..8 hex digit text (what the board sends) against the oracle.
void checkDecodeOfPattern(const QString& text, std::uint32_t pattern, integer decimals) {
    // Widening a single to double is exact, so the oracle rounds the very value the pattern holds.
    // For example "41480000" is 12.5, which must still be 12.5 when decoded with one decimal.
    const double widened = std::bit_cast<float>(pattern);
    const double decoded = qlx::hexStrToDoubleConversion(text, decimals);
    const QString detail = text + QStringLiteral(" decimals ") + QString::number(decimals) +
                           QStringLiteral(" gave ") + QString::number(decoded, 'g', 17);
    // NaN has to be handled before the comparisons below, since it is unequal even to itself. Any
    // NaN is accepted as the result.
    if (std::isnan(widened)) {
        FUZZ_CHECK(std::isnan(decoded), detail);
        return;
    }
    // Infinity has no decimal digits to round, so it must come back unchanged, sign included,
    // without going through the oracle.
    if (std::isinf(widened)) {
        FUZZ_CHECK(decoded == widened, detail);
        return;
    }
    const double expected = qlx::fuzz::roundedDecimalValue(widened, static_cast<int>(decimals));
    FUZZ_CHECK(decoded == expected,
               detail + QStringLiteral(" expected ") + QString::number(expected, 'g', 17));
}

void fuzzDecodeArbitraryText(FuzzedDataProvider& input) {
    // Negative, oversized and extreme decimal counts. They exercise the decoder, but only the
    // sentinel rule is checked for them, as the oracle comparison further down is limited to
    // 0..15.
    static const integer kOddDecimals[] = {-1,
                                           -7,
                                           21,
                                           400,
                                           1 << 20,
                                           std::numeric_limits<std::int32_t>::max(),
                                           std::numeric_limits<integer>::max(),
                                           std::numeric_limits<integer>::min()};
    const bool oddDecimals = input.ConsumeBool();
    const integer decimals = oddDecimals ? input.PickValueInArray(kOddDecimals)
                                         : input.ConsumeIntegralInRange<integer>(0, 15);
    const std::string bytes = input.ConsumeRandomLengthString(64);
    // Latin-1 turns each byte into one character, while UTF-8 can also produce characters above
    // U+00FF, so both kinds of text reach the decoder.
    const QString text = input.ConsumeBool() ? QString::fromLatin1(bytes.data(), bytes.size())
                                             : QString::fromUtf8(bytes.data(), bytes.size());

    const double decoded = qlx::hexStrToDoubleConversion(text, decimals);

    // Text that cannot be a hexadecimal integer (signs and blanks aside) decodes to the sentinel.
    bool plausible = !text.isEmpty();
    // The test works in one direction only. "12G4" must give the sentinel because of the G, but
    // text such as "1-2" has only allowed characters and nothing is claimed about its result.
    for (const QChar c : text) {
        if (!isHexDigit(c) && c != QLatin1Char('-') && c != QLatin1Char('+') && !c.isSpace()) {
            plausible = false;
        }
    }
    if (!plausible) {
        FUZZ_CHECK(decoded == qlx::kUndecodableReal,
                   text + QStringLiteral(" gave ") + QString::number(decoded, 'g', 17));
    }

    // A well-formed 1..8 digit text in any case decodes by the rule.
    bool wellFormed = !text.isEmpty() && text.size() <= 8;
    for (const QChar c : text) {
        wellFormed = wellFormed && isHexDigit(c);
    }
    if (wellFormed && !oddDecimals) {
        checkDecodeOfPattern(text, text.toUInt(nullptr, 16), decimals);
    }
}

void fuzzRoundTrip(FuzzedDataProvider& input) {
    const integer decimals = input.ConsumeIntegralInRange<integer>(0, 15);
    // Starting from a bit pattern reaches NaNs, infinities and subnormals directly. Starting from
    // a double yields values that mostly need rounding to fit a single.
    const bool fromSingle = input.ConsumeBool();
    const double value =
        fromSingle
            ? static_cast<double>(std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>()))
            : input.ConsumeFloatingPoint<double>();

    const QString encoded = qlx::doubleToHexStrConversion(value);
    FUZZ_CHECK(encoded.size() == 8, encoded);
    for (const QChar c : encoded) {
        FUZZ_CHECK(isHexDigit(c) && !c.isLower(), encoded);
    }
    const std::uint32_t pattern = encoded.toUInt(nullptr, 16);
    // The encoder may pick any NaN pattern, so only its being a NaN is checked. Returning here
    // avoids the exact digit comparison below, which would demand one particular payload.
    if (std::isnan(value)) {
        FUZZ_CHECK(std::isnan(std::bit_cast<float>(pattern)), encoded);
        return;
    }
    // Nearest single, ties to even: what the hardware conversion does.
    const auto single = static_cast<float>(value);
    FUZZ_CHECK(encoded == hexDigitsOf(std::bit_cast<std::uint32_t>(single)),
               QString::number(value, 'g', 17) + QStringLiteral(" encoded as ") + encoded);

    // The expected value comes from the encoded pattern, not from the original double, so
    // precision lost by narrowing to a single is not counted against the decoder.
    checkDecodeOfPattern(encoded, pattern, decimals);
    // The encoder writes upper case only, so the lower-case copy checks that the decoder ignores
    // case.
    checkDecodeOfPattern(encoded.toLower(), pattern, decimals);
}

// A value with `decimals` decimals that single precision holds to better than half a unit of
// the last decimal comes back exactly; any other value comes back within the single's rounding
// plus half a unit of the last decimal.
void fuzzIdentityWithinDecimals(FuzzedDataProvider& input) {
    const integer decimals = input.ConsumeIntegralInRange<integer>(0, 6);
    const double unit = std::pow(10.0, -static_cast<double>(decimals));
    if (input.ConsumeBool()) {
        // |value| below 2^22 units keeps the single's error under a quarter of a unit.
        constexpr std::int64_t kMostUnits = (std::int64_t{1} << 22) - 1;
        const std::int64_t units = input.ConsumeIntegralInRange(-kMostUnits, kMostUnits);
        // Builds the decimal text from whole units so that no arithmetic error enters the value.
        // Padding to decimals + 1 digits leaves a digit before the point: 5 units with 3 decimals
        // become "0005", then "0.005". The sign is added last, otherwise the zeros would land in
        // front of it.
        QString text = QString::number(std::llabs(units))
                           .rightJustified(static_cast<int>(decimals) + 1, QLatin1Char('0'));
        if (decimals > 0) {
            text.insert(text.size() - decimals, QLatin1Char('.'));
        }
        if (units < 0) {
            text.prepend(QLatin1Char('-'));
        }
        // Parsing gives the double nearest to the decimal text. Multiplying units by unit could
        // differ in the last bit and break the exact comparison below.
        const double value = text.toDouble();
        const double decoded =
            qlx::hexStrToDoubleConversion(qlx::doubleToHexStrConversion(value), decimals);
        FUZZ_CHECK(decoded == value,
                   text + QStringLiteral(" came back as ") + QString::number(decoded, 'g', 17));
        return;
    }
    const double value = input.ConsumeFloatingPoint<double>();
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        return;  // no single holds it
    }
    const double decoded =
        qlx::hexStrToDoubleConversion(qlx::doubleToHexStrConversion(value), decimals);
    // Rounding to a single moves a normal value by at most 2^-24 of its size. Near zero that share
    // shrinks below the fixed spacing of subnormals, 2^-149, so that spacing serves as the floor.
    const double singleError =
        std::max(std::fabs(value) * std::ldexp(1.0, -24), std::ldexp(1.0, -149));
    // Adds the single's error, half a unit for the decimal rounding and a small relative allowance
    // for double arithmetic. For 1000.3 with 0 decimals the bound is about 0.50006, and the
    // decoded 1000 is 0.3 away.
    const double bound = singleError + unit / 2 + std::fabs(value) * std::ldexp(1.0, -50);
    FUZZ_CHECK(std::fabs(decoded - value) <= bound,
               QString::number(value, 'g', 17) + QStringLiteral(" decimals ") +
                   QString::number(decimals) + QStringLiteral(" came back as ") +
                   QString::number(decoded, 'g', 17));
}

void fuzzShownText(FuzzedDataProvider& input) {
    const integer decimals = input.ConsumeIntegralInRange<integer>(0, 15);
    double value = 0.0;
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            value = input.ConsumeFloatingPoint<double>();
            break;
        case 1:  // near the limits, where the boundaries matter
            // Steps of a thousandth up to 2 either side of a limit. An offset of 0 lands exactly
            // on -350 or 150000, which still count as in range.
            value = (input.ConsumeBool() ? -350.0 : 150000.0) +
                    input.ConsumeIntegralInRange(-2000, 2000) / 1000.0;
            break;
        default:
            // Any bit pattern of a single, so NaN and both infinities turn up here as well.
            value = std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
            break;
    }
    const QString shown = qlx::doubleToStringConversion(value, decimals);
    const QString detail = QString::number(value, 'g', 17) + QStringLiteral(" decimals ") +
                           QString::number(decimals) + QStringLiteral(" shown as ") + shown;
    // NaN must be tested first: both range comparisons are false for it, so it would otherwise be
    // held to the fixed-point rule.
    if (std::isnan(value)) {
        FUZZ_CHECK(shown == QStringLiteral("NaN"), detail);
    } else if (value < -350.0 || value > 150000.0) {
        FUZZ_CHECK(shown == QStringLiteral("Erro Sensor"), detail);
    } else {
        // Checks the form and the number separately, since text with the right value could still
        // have the wrong count of decimals or an exponent.
        FUZZ_CHECK(qlx::fuzz::isFixedPointText(shown, static_cast<int>(decimals)), detail);
        FUZZ_CHECK(
            shown.toDouble() == qlx::fuzz::roundedDecimalValue(value, static_cast<int>(decimals)),
            detail);
    }
}

}  // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qlx::fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // One integer from the input selects the check, so renumbering the cases changes what saved
    // corpus inputs exercise. An empty input yields 0 throughout, which decodes an empty text and
    // expects the sentinel.
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            fuzzDecodeArbitraryText(input);
            break;
        case 1:
            fuzzRoundTrip(input);
            break;
        case 2:
            fuzzIdentityWithinDecimals(input);
            break;
        default:
            fuzzShownText(input);
            break;
    }
    return 0;
}
