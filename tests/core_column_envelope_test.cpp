// Tests that the whole recording's envelope, folded in tick by tick, draws what a thinning of
// the whole span from scratch draws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "column_envelope.h"

namespace qlx {
namespace {

constexpr qint64 kStartMs = 1'700'000'000'000;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Thinned {
    QList<QPointF> points;
    qint64 bucketMs = 1;
};

// From scratch: the narrowest power-of-two width leaving at most `columns` buckets from the
// first timed sample on (earlier ones count in the first), then each bucket's first lowest and
// first highest value, in row order; a span that fits twice the columns is given whole.
Thinned thinnedFromScratch(const SampleRows& rows, SampleSpan span, bool retransmission,
                           int columns) {
    const auto valueOf = [retransmission](const PlotSample& s) {
        return retransmission ? s.retransmission : s.indication;
    };
    Thinned thinned;
    qint64 origin = 0;
    qint64 furthest = 0;
    bool timed = false;
    for (qsizetype i = span.first; i < span.first + span.count; ++i) {
        const PlotSample& s = rows.sampleAt(i);
        if (!s.hasTime()) {
            continue;
        }
        origin = timed ? origin : s.atMs;
        timed = true;
        furthest = std::max(furthest, s.atMs - origin);
    }
    while (furthest / thinned.bucketMs >= columns) {
        thinned.bucketMs *= 2;
    }
    std::map<qint64, std::pair<qsizetype, qsizetype>> lowHigh;  // rows of each bucket
    for (qsizetype i = span.first; i < span.first + span.count; ++i) {
        const PlotSample& s = rows.sampleAt(i);
        if (!s.hasTime() || !std::isfinite(valueOf(s))) {
            continue;
        }
        if (span.count <= 2 * columns) {
            thinned.points.append(QPointF(static_cast<double>(s.atMs), valueOf(s)));
            continue;
        }
        const qint64 bucket = std::max<qint64>(0, s.atMs - origin) / thinned.bucketMs;
        auto [kept, fresh] = lowHigh.try_emplace(bucket, i, i);
        if (!fresh) {
            auto& [low, high] = kept->second;
            low = valueOf(s) < valueOf(rows.sampleAt(low)) ? i : low;
            high = valueOf(s) > valueOf(rows.sampleAt(high)) ? i : high;
        }
    }
    for (const auto& [bucket, rowsKept] : lowHigh) {
        const auto [low, high] = rowsKept;
        for (qsizetype i : std::set<qsizetype>{low, high}) {
            const PlotSample& s = rows.sampleAt(i);
            thinned.points.append(QPointF(static_cast<double>(s.atMs), valueOf(s)));
        }
    }
    return thinned;
}

void expectSameAsFromScratch(const ColumnEnvelope& envelope, const SampleRows& rows,
                             SampleSpan span, int columns, const std::string& where) {
    for (bool retransmission : {false, true}) {
        const Thinned expected = thinnedFromScratch(rows, span, retransmission, columns);
        const QList<QPointF> points = envelope.points(retransmission);
        ASSERT_EQ(points, expected.points) << where << (retransmission ? " (retransmission)" : "");
        ASSERT_LE(points.size(), 2 * columns) << where;
        if (span.count > 2 * columns) {
            ASSERT_EQ(envelope.bucketMs(), expected.bucketMs) << where;
        }
    }
}

const QStringList kRow{QStringLiteral("QLX"), QStringLiteral("9:00:00"), QStringLiteral("1.0"),
                       QStringLiteral("12.000")};

// A recording's table: the header, then `count` rows with the samples `sampleOf` gives.
SampleRows recordingOf(qsizetype count, const std::function<PlotSample(qsizetype)>& sampleOf) {
    SampleRows rows{QStringList{QStringLiteral("Placa")}};
    for (qsizetype i = 0; i < count; ++i) {
        rows.append(kRow, sampleOf(i));
    }
    return rows;
}

// A tooth every ten minutes, with a spike now and then.
PlotSample sawtooth(qsizetype i) {
    const float value = i % 9973 == 5000 ? 900.0F : 25.0F + static_cast<float>(i % 600) / 10.0F;
    return {kStartMs + i * 1000, value, value / 10.0F};
}

// A cheap repeatable pseudo-random number below `below`.
qint64 noise(qsizetype i, qint64 below) {
    return static_cast<qint64>(
               (static_cast<quint64>(i) * 6364136223846793005ULL + 1442695040888963407ULL) >> 33) %
           below;
}

TEST(ColumnEnvelopeTest, FoldedTickByTickDrawsWhatAThinningFromScratchDraws) {
    struct Case {
        const char* name;
        int columns;
        qsizetype rows;
        qsizetype rowsPerUpdate;
        // Compared at every update up to here, and then at powers of two and the end.
        qsizetype everyUpdateUpTo;
        std::function<PlotSample(qsizetype)> sample;
    };
    const Case cases[] = {
        {"a day at one sample a second", 606, 86'400, 1, 1300, sawtooth},
        {"a day, a minute's rows at a time, on a narrow plot", 100, 86'400, 60, 0, sawtooth},
        {"no rows", 606, 0, 1, 0, sawtooth},
        {"up to twice the columns and just past them", 100, 400, 1, 400, sawtooth},
        {"a plot of one column", 1, 50, 1, 50, sawtooth},
        {"equal values: one point a bucket", 50, 3000, 7, 3000,
         [](qsizetype i) {
             return PlotSample{kStartMs + i * 1000, 5.0F, 5.0F};
         }},
        {"ties at the extremes, steps of 1 ms to 2.5 s", 64, 5000, 3, 5000,
         [](qsizetype i) {
             const auto value = static_cast<float>(noise(i, 4));
             return PlotSample{kStartMs + i * 1250 + noise(i + 7, 1250), value, -value};
         }},
        {"not numbers, rows without a time and a two-hour gap", 80, 4000, 1, 4000,
         [](qsizetype i) {
             const qint64 at = kStartMs + i * 1000 + (i >= 1500 ? 7'200'000 : 0);
             const auto value = static_cast<float>(std::sin(static_cast<double>(i) / 50.0));
             if (i % 97 == 3) {
                 return PlotSample{};
             }
             return PlotSample{at, i % 7 == 0 ? kNaN : value, i % 11 == 0 ? kNaN : value};
         }},
        {"the clock set back, also to before the first sample, with ties", 1000, 6000, 1, 2100,
         [](qsizetype i) {
             const qint64 back = i >= 2000 ? (i >= 4000 ? 4'500'000 : 1'800'000) : 0;
             const auto value = static_cast<float>(noise(i, 5));
             return PlotSample{kStartMs + i * 1000 - back, value, value + 1.0F};
         }},
    };
    for (const Case& c : cases) {
        const SampleRows all = recordingOf(c.rows, c.sample);
        SampleRows growing{QStringList{QStringLiteral("Placa")}};
        ColumnEnvelope envelope;
        qsizetype nextPowerOfTwo = 1;
        qsizetype done = 0;
        do {
            const qsizetype step = std::min(c.rowsPerUpdate, c.rows - done);
            for (qsizetype i = done; i < done + step; ++i) {
                growing.append(kRow, all.sampleAt(1 + i));
            }
            done += step;
            const SampleSpan span{1, growing.size() - 1};
            envelope.update(growing, span, c.columns);
            const bool powerOfTwoReached = done >= nextPowerOfTwo;
            if (done <= c.everyUpdateUpTo || powerOfTwoReached || done == c.rows) {
                expectSameAsFromScratch(envelope, growing, span, c.columns,
                                        std::string(c.name) + " after " + std::to_string(done));
            }
            if (powerOfTwoReached) {
                nextPowerOfTwo = done * 2;
            }
        } while (done < c.rows);
    }
    const QList<QPointF> day = [] {
        ColumnEnvelope envelope;
        const SampleRows rows = recordingOf(86'400, sawtooth);
        envelope.update(rows, {1, 86'400}, 606);
        return envelope.points(false);
    }();
    const auto highest = std::max_element(day.begin(), day.end(),
                                          [](QPointF a, QPointF b) { return a.y() < b.y(); });
    EXPECT_EQ(highest->y(), 900.0) << "the spike is kept";
}

TEST(ColumnEnvelopeTest, StartsAgainForANewWidthAnotherRecordingOrRowsTakenAway) {
    const SampleRows day = recordingOf(20'000, sawtooth);
    ColumnEnvelope envelope;
    envelope.update(day, {1, 10'000}, 300);
    // The plot resized.
    envelope.update(day, {1, 12'000}, 500);
    expectSameAsFromScratch(envelope, day, {1, 12'000}, 500, "after a resize");

    // Another recording, as long and then longer, with other times and values.
    const SampleRows next = recordingOf(20'000, [](qsizetype i) {
        return PlotSample{kStartMs + 50'000'000 + i * 2000, static_cast<float>(i % 13), 1.0F};
    });
    envelope.update(next, {1, 12'000}, 500);
    expectSameAsFromScratch(envelope, next, {1, 12'000}, 500, "another recording");
    envelope.update(next, {1, 15'000}, 500);
    expectSameAsFromScratch(envelope, next, {1, 15'000}, 500, "it grew");

    // Fewer rows than were folded, and a span that starts elsewhere (a paused copy).
    envelope.update(next, {1, 9'000}, 500);
    expectSameAsFromScratch(envelope, next, {1, 9'000}, 500, "rows taken away");
    envelope.update(next, {0, 9'000}, 500);
    expectSameAsFromScratch(envelope, next, {0, 9'000}, 500, "another first row");
    envelope.update(SampleRows{}, {}, 500);
    EXPECT_TRUE(envelope.points(false).isEmpty()) << "no recording";
}

}  // namespace
}  // namespace qlx
