// Live-value decoding: random reply data under random board rules. The two texts of one reply
// always agree with the configured range: a pair of numbers is the indication and the output
// value the range gives it, inside the output's band widened by its tolerance; the words come
// only when that output value falls outside the band, "Erro Sensor" when the indication is
// also beyond the sensor or cannot be shown at all.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "board_limits.h"
#include "decimal_oracle.h"
#include "fuzz_support.h"
#include "live_value.h"
#include "sensor_ranges.h"
#include "value_codecs.h"

namespace {

using qlx::integer;
using qlx::LiveValueRules;

// What the panel can show as a number; anything else is a sensor error.
constexpr double kLowestShown = -350.0;
constexpr double kHighestShown = 150000.0;

// Reals across every sensor's limits.
double someReal(FuzzedDataProvider& input) {
    return qlx::fuzz::someReal(input, -1000, 120000, 100000);
}

// The rules of a board whose configuration a read accepted: a real sensor and output, and a
// range inside the sensor's limits with its minimum below its maximum.
LiveValueRules configuredRules(FuzzedDataProvider& input) {
    const auto sensor = qlx::sensorInfo(input.ConsumeIntegralInRange<integer>(0, 18));
    const auto output = input.ConsumeIntegralInRange<integer>(0, 7);
    const qlx::OutputEndpoints ends = *qlx::outputEndpoints(output);
    const auto inLimits = [&] {
        const integer hundredths =
            input.ConsumeIntegralInRange<integer>(sensor.lowest * 100, sensor.highest * 100);
        return static_cast<double>(hundredths) / 100.0;
    };
    double minimum = inLimits();
    double maximum = inLimits();
    if (minimum > maximum) {
        std::swap(minimum, maximum);
    }
    if (minimum == maximum) {
        minimum = static_cast<double>(sensor.lowest);
        maximum = static_cast<double>(sensor.highest);
    }
    return {sensor.decimals,
            {output, minimum, maximum, ends.first, ends.second},
            sensor.lowest,
            sensor.highest};
}

// Whatever a broken state might hold; only robustness is checked under these.
LiveValueRules brokenRules(FuzzedDataProvider& input) {
    return {input.ConsumeIntegralInRange<integer>(-2, 25),
            {input.ConsumeIntegralInRange<integer>(-3, 30), someReal(input), someReal(input),
             someReal(input), someReal(input)},
            input.ConsumeIntegral<integer>(),
            input.ConsumeIntegral<integer>()};
}

QString replyData(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: {  // a well-formed reply
            const auto pattern = input.ConsumeIntegral<std::uint32_t>();
            return QStringLiteral("%1").arg(pattern, 8, 16, QLatin1Char('0')).toUpper();
        }
        case 1: {  // a plausible value of the sensor
            const auto value =
                static_cast<float>(input.ConsumeIntegralInRange(-400000, 200000000) / 1000.0);
            return QStringLiteral("%1").arg(std::bit_cast<std::uint32_t>(value), 8, 16,
                                            QLatin1Char('0'));
        }
        default: {  // whatever came down the line
            const std::string bytes = input.ConsumeRandomLengthString(16);
            return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
    }
}

QString rulesText(const LiveValueRules& rules) {
    const auto real = [](double v) { return QString::number(v, 'g', 17); };
    const qlx::OutputScaling& s = rules.scaling;
    return QStringLiteral("decimals=%1 output=%2 range=[%3, %4] ends=[%5, %6] sensor=[%7, %8]")
        .arg(rules.decimals)
        .arg(s.outputIndex)
        .arg(real(s.rangeMinimum), real(s.rangeMaximum), real(s.outputAtMinimum),
             real(s.outputAtMaximum))
        .arg(rules.sensorLowest)
        .arg(rules.sensorHighest);
}

// The output value of `value` worked out in long double, independent of the code's order.
long double mapped(long double value, const qlx::OutputScaling& s) {
    return s.outputAtMinimum +
           (value - s.rangeMinimum) *
               (static_cast<long double>(s.outputAtMaximum) - s.outputAtMinimum) /
               (static_cast<long double>(s.rangeMaximum) - s.rangeMinimum);
}

void checkAgreement(const QString& data, const LiveValueRules& rules, const QStringList& texts) {
    const QString detail = QStringLiteral("data '") + data + QStringLiteral("' gave [") +
                           texts.join(QStringLiteral("|")) + QStringLiteral("] ") +
                           rulesText(rules);
    const qlx::OutputScaling& s = rules.scaling;
    const double tolerance = qlx::outputTolerance(s.outputIndex);
    const double low = std::min(s.outputAtMinimum, s.outputAtMaximum);
    const double high = std::max(s.outputAtMinimum, s.outputAtMaximum);
    const double slope =
        std::fabs((s.outputAtMaximum - s.outputAtMinimum) / (s.rangeMaximum - s.rangeMinimum));
    // The indication as decoded; its own rules are the codec fuzzer's concern.
    const double a = qlx::hexStrToDoubleConversion(data, rules.decimals);
    const long double e = mapped(a, s);
    const long double slack = 1e-9L * (1.0L + std::fabs(e));
    const bool outsideBand = e < low - tolerance - slack || e > high + tolerance + slack;
    const bool insideBand = e > low - tolerance + slack && e < high + tolerance - slack;
    const bool beyondSensor =
        a < static_cast<double>(rules.sensorLowest) || a > static_cast<double>(rules.sensorHighest);

    FUZZ_CHECK(texts.size() == 2, detail);
    const bool words = texts[0] == qlx::kErroSensor || texts[0] == qlx::kForaDaFaixa;
    if (words) {
        FUZZ_CHECK(texts[1] == texts[0], detail);
    }
    if (std::isnan(a)) {
        FUZZ_CHECK(texts == QStringList({QStringLiteral("NaN"), QStringLiteral("NaN")}), detail);
        return;
    }
    if (a < kLowestShown || a > kHighestShown) {
        FUZZ_CHECK(texts[0] == qlx::kErroSensor, detail);
        return;
    }
    if (texts[0] == qlx::kForaDaFaixa) {
        FUZZ_CHECK(!insideBand && !beyondSensor, detail);
        return;
    }
    if (texts[0] == qlx::kErroSensor) {
        FUZZ_CHECK(!insideBand && beyondSensor, detail);
        return;
    }
    // Two numbers: the indication with the sensor's decimals, the output value with 3.
    FUZZ_CHECK(!outsideBand, detail);
    const auto decimals = static_cast<int>(rules.decimals);
    FUZZ_CHECK(qlx::fuzz::isFixedPointText(texts[0], decimals), detail);
    FUZZ_CHECK(qlx::fuzz::isFixedPointText(texts[1], 3), detail);
    const double indication = texts[0].toDouble();
    const double output = texts[1].toDouble();
    const double halfUnit = 0.5 * std::pow(10.0, -decimals);
    FUZZ_CHECK(std::fabs(indication - a) <= halfUnit + 1e-9, detail);
    FUZZ_CHECK(
        output >= low - tolerance - 0.0005 - 1e-9 && output <= high + tolerance + 0.0005 + 1e-9,
        detail);
    // The output shown is the one the range gives the indication shown, to within the rounding
    // of both.
    const long double expected = mapped(indication, s);
    FUZZ_CHECK(std::fabs(output - expected) <= slope * (halfUnit + 1e-9) + 0.0005 + 1e-9, detail);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qlx::fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool configured = input.ConsumeIntegralInRange(0, 7) != 0;
    const LiveValueRules rules = configured ? configuredRules(input) : brokenRules(input);
    const QString reply = replyData(input);

    const QStringList texts = qlx::liveValueTexts(reply, rules);
    if (configured) {
        checkAgreement(reply, rules, texts);
    } else {
        FUZZ_CHECK(texts.size() == 2, QStringLiteral("data '") + reply + QStringLiteral("'"));
    }
    return 0;
}
