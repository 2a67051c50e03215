// Tests the chart's axes: the value labels' steps and decimals, the time labels' clock steps.
#include <gtest/gtest.h>

#include <QDateTime>
#include <string>

#include "chart_axis.h"

namespace qlx {
namespace {

TEST(ChartAxisTest, ValueLabelsAreRoundStepsCoveringTheValuesWithOneNumberOfDecimals) {
    struct Case {
        double low;
        double high;
        double step;
        int decimals;
        int count;
    };
    const Case cases[] = {
        {0, 3.0, 1.0, 1, 4},       {0, 100000.0, 25000.0, 1, 5},
        {0, 0.15, 0.05, 2, 4},     {5, 5, 0.5, 1, 5},     // equal values: a unit either side
        {-12.3, 47.9, 20.0, 1, 5}, {0, 1.0, 0.25, 2, 5},  // 2.5 steps take one decimal more
        {4.0, 20.0, 5.0, 1, 5},                           // the retransmission's 4…20 mA
    };
    for (const Case& c : cases) {
        const ValueTicks ticks = valueTicks(c.low, c.high);
        const std::string label = std::to_string(c.low) + " to " + std::to_string(c.high);
        EXPECT_DOUBLE_EQ(ticks.step, c.step) << label;
        EXPECT_EQ(ticks.decimals, c.decimals) << label;
        EXPECT_EQ(ticks.count(), c.count) << label;
        EXPECT_LE(ticks.low, c.low) << label;
        EXPECT_GE(ticks.high, c.high) << label;
        EXPECT_DOUBLE_EQ(ticks.low + (ticks.count() - 1) * ticks.step, ticks.high) << label;
    }
}

TEST(ChartAxisTest, TimeLabelsTakeTheSmallestClockStepThatLeavesAtMostSix) {
    struct Case {
        double spanMs;
        qint64 stepMs;
        const char* format;
    };
    const Case cases[] = {
        {0, 10'000, "HH:mm:ss"},
        {60'000, 10'000, "HH:mm:ss"},  // exactly six
        {60'001, 15'000, "HH:mm:ss"},
        {600'000, 120'000, "HH:mm"},         // ten minutes
        {3'600'000, 600'000, "HH:mm"},       // an hour
        {86'400'000, 21'600'000, "HH:mm"},   // a day's recording
        {129'600'000, 21'600'000, "HH:mm"},  // six of them in 36 hours
        {129'600'001, 43'200'000, "HH:mm"},  // beyond: every 12 hours
        {10 * 86'400'000.0, 43'200'000, "HH:mm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeStepMs(c.spanMs), c.stepMs) << c.spanMs;
        EXPECT_EQ(timeTickFormat(c.stepMs), QString::fromUtf8(c.format)) << c.spanMs;
    }
}

TEST(ChartAxisTest, TheFirstTimeLabelFallsOnAWholeStepOfTheLocalClock) {
    constexpr qint64 kMinute = 60'000;
    constexpr qint64 kHour = 60 * kMinute;
    constexpr qint64 kBrasilia = -3 * kHour;
    constexpr qint64 kIndia = 5 * kHour + 30 * kMinute;
    const auto at = [](const char* utc) {
        return QDateTime::fromString(QString::fromUtf8(utc), Qt::ISODate).toMSecsSinceEpoch();
    };
    struct Case {
        const char* fromUtc;
        qint64 stepMs;
        qint64 offsetMs;
        const char* firstUtc;
    };
    const Case cases[] = {
        {"2026-12-18T10:00:05Z", kMinute, 0, "2026-12-18T10:01:00Z"},
        {"2026-12-18T10:00:00Z", kMinute, 0, "2026-12-18T10:00:00Z"},  // on a step: itself
        {"2026-12-18T10:00:05Z", 10'000, 0, "2026-12-18T10:00:10Z"},
        // Three hours on the wall in Brasília: 12:00 there is 15:00 UTC.
        {"2026-12-18T13:20:00Z", 3 * kHour, kBrasilia, "2026-12-18T15:00:00Z"},
        // Whole hours in India are half past in UTC.
        {"2026-12-18T10:10:00Z", kHour, kIndia, "2026-12-18T10:30:00Z"},
        {"2026-12-18T10:40:00Z", kHour, kIndia, "2026-12-18T11:30:00Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstTimeTickMs(at(c.fromUtc), c.stepMs, c.offsetMs), at(c.firstUtc))
            << c.fromUtc << " every " << c.stepMs << " ms";
    }
}

}  // namespace
}  // namespace qlx
