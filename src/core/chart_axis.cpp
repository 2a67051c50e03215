// The chart's axes as numbers: the value axis's labels and the time axis's clock steps.
#include "chart_axis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qlx {

int ValueTicks::count() const { return static_cast<int>(std::round((high - low) / step)) + 1; }

ValueTicks valueTicks(double low, double high, int wanted) {
    if (!(high - low > 1e-9)) {
        // All values equal: a unit either side.
        low -= 1.0;
        high += 1.0;
    }
    const double rough = (high - low) / std::max(1, wanted - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough) {
            break;
        }
    }
    ValueTicks ticks;
    ticks.step = step;
    ticks.low = std::floor(low / step + 1e-9) * step;
    ticks.high = std::ceil(high / step - 1e-9) * step;
    // One number of decimals for every label: one, or more when the step needs them.
    ticks.decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 1, 6);
    if (std::abs(step * std::pow(10.0, ticks.decimals) -
                 std::round(step * std::pow(10.0, ticks.decimals))) > 1e-6) {
        ++ticks.decimals;  // 2.5 and its like
    }
    return ticks;
}

qint64 timeStepMs(double spanMs) {
    constexpr std::array<qint64, 13> steps{10,  15,   30,   60,   120,   300,  600,
                                           900, 1800, 3600, 7200, 10800, 21600};
    for (qint64 step : steps) {
        if (spanMs / static_cast<double>(step * 1000) <= 6.0) {
            return step * 1000;
        }
    }
    return 43200LL * 1000;
}

qint64 firstTimeTickMs(qint64 fromMs, qint64 stepMs, qint64 utcOffsetMs) {
    return ((fromMs + utcOffsetMs + stepMs - 1) / stepMs) * stepMs - utcOffsetMs;
}

QString timeTickFormat(qint64 stepMs) {
    return stepMs < 60000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
}

}  // namespace qlx
