// Tests that the whole recording's envelope, folded in tick by tick, draws what a thinning of
// the whole span from scratch draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "column_envelope.h"

namespace qlx {
namespace {

constexpr qint64 kStartMs = 1'700'000'000'000;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Thinned {
    ChartPoints points;
    qint64 bucketMs = 1;
};

// A bucket's rows kept from scratch: the lowest and the highest of all its samples and of its
// readings (-1: none), and the error kinds met.
struct KeptRows {
    qsizetype low = -1;
    qsizetype high = -1;
    qsizetype readingLow = -1;
    qsizetype readingHigh = -1;
    std::uint8_t errorKinds = 0;
};

// From scratch: the narrowest power-of-two width leaving at most `columns` buckets from the
// first timed sample on (earlier ones count in the first), then each bucket's first lowest and
// first highest value, and with error samples in it its readings' too, in row order; a bucket of
// readings and error samples, or of both error kinds, is mixed. A span that fits twice the
// columns is given whole.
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
    const auto append = [&](qsizetype i) {
        const PlotSample& s = rows.sampleAt(i);
        thinned.points.points.append(QPointF(static_cast<double>(s.atMs), valueOf(s)));
        thinned.points.kinds.append(s.kind);
    };
    const auto lower = [&](qsizetype i, qsizetype kept) {
        return kept < 0 || valueOf(rows.sampleAt(i)) < valueOf(rows.sampleAt(kept)) ? i : kept;
    };
    const auto higher = [&](qsizetype i, qsizetype kept) {
        return kept < 0 || valueOf(rows.sampleAt(i)) > valueOf(rows.sampleAt(kept)) ? i : kept;
    };
    std::map<qint64, KeptRows> buckets;
    for (qsizetype i = span.first; i < span.first + span.count; ++i) {
        const PlotSample& s = rows.sampleAt(i);
        if (!s.hasTime() || !std::isfinite(valueOf(s))) {
            continue;
        }
        if (span.count <= 2 * qsizetype{columns}) {
            append(i);
            continue;
        }
        KeptRows& kept = buckets[std::max<qint64>(0, s.atMs - origin) / thinned.bucketMs];
        kept.low = lower(i, kept.low);
        kept.high = higher(i, kept.high);
        if (s.kind == SampleKind::reading) {
            kept.readingLow = lower(i, kept.readingLow);
            kept.readingHigh = higher(i, kept.readingHigh);
        } else {
            kept.errorKinds |= static_cast<std::uint8_t>(1U << static_cast<unsigned>(s.kind));
        }
    }
    std::vector<ColumnMix> mixes;
    bool anyMixed = false;
    for (const auto& [bucket, kept] : buckets) {
        ColumnMix mix;
        const bool bothErrors = kept.errorKinds == 0b110;
        if (kept.errorKinds != 0 && (kept.readingLow >= 0 || bothErrors)) {
            anyMixed = true;
            mix.errorKinds = kept.errorKinds;
            if (kept.readingLow >= 0) {
                mix.readingLow = valueOf(rows.sampleAt(kept.readingLow));
                mix.readingHigh = valueOf(rows.sampleAt(kept.readingHigh));
            }
        }
        std::set<qsizetype> shown{kept.low, kept.high, kept.readingLow, kept.readingHigh};
        shown.erase(-1);
        for (qsizetype i : shown) {
            append(i);
            mixes.push_back(mix);
        }
    }
    if (anyMixed) {
        thinned.points.mixes = QList<ColumnMix>(mixes.begin(), mixes.end());
    }
    return thinned;
}

// Floats alike, NaN alike.
bool sameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void expectSameAsFromScratch(const ColumnEnvelope& envelope, const SampleRows& rows,
                             SampleSpan span, int columns, const std::string& where) {
    for (bool retransmission : {false, true}) {
        const Thinned expected = thinnedFromScratch(rows, span, retransmission, columns);
        const ChartPoints points = envelope.points(retransmission);
        const std::string series = where + (retransmission ? " (retransmission)" : "");
        ASSERT_EQ(points.points, expected.points.points) << series;
        // As vectors: Qt 6.4 compares two empty lists with a null buffer by memcmp on null.
        ASSERT_EQ(
            std::vector<SampleKind>(points.kinds.begin(), points.kinds.end()),
            std::vector<SampleKind>(expected.points.kinds.begin(), expected.points.kinds.end()))
            << series;
        ASSERT_EQ(points.mixes.size(), expected.points.mixes.size()) << series;
        for (qsizetype i = 0; i < points.mixes.size(); ++i) {
            const ColumnMix& mix = points.mixes[i];
            const ColumnMix& wanted = expected.points.mixes[i];
            ASSERT_TRUE(mix.errorKinds == wanted.errorKinds &&
                        sameValue(mix.readingLow, wanted.readingLow) &&
                        sameValue(mix.readingHigh, wanted.readingHigh))
                << series << ", point " << i;
        }
        if (span.count > 2 * qsizetype{columns}) {
            ASSERT_LE(points.points.size(), 4 * columns) << where;
            ASSERT_EQ(envelope.bucketMs(), expected.bucketMs) << where;
        } else {
            ASSERT_LE(points.points.size(), 2 * columns) << where;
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
        {"error samples among readings, of both kinds and in runs", 90, 6000, 1, 2000,
         [](qsizetype i) {
             // Drawn where the 0–100 range puts them: at −2.5 and 3.5 mA, or 102.5 and 20.5 mA.
             PlotSample sample = sawtooth(i);
             if (i % 53 == 7 || (i >= 3000 && i < 3400)) {
                 sample = {sample.atMs, -2.5F, 3.5F, SampleKind::outOfRange};
             } else if (i % 211 == 100 || (i >= 4000 && i < 4010)) {
                 sample = {sample.atMs, i % 2 == 0 ? 102.5F : -2.5F, 20.5F,
                           SampleKind::sensorError};
             }
             return sample;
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
        return envelope.points(false).points;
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
    EXPECT_TRUE(envelope.points(false).points.isEmpty()) << "no recording";
}

}  // namespace
}  // namespace qlx
