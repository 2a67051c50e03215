// Tests how a running recording's gaps are found and said.
#include <gtest/gtest.h>

#include <QTimeZone>
#include <vector>

#include "recording_gaps.h"

namespace qlx {
namespace {

constexpr qint64 kStart = 1'700'000'000'000;  // a sample's time, in milliseconds

// A table whose samples were taken at `offsetsMs` after kStart; a negative offset: no time.
SampleRows recorded(const std::vector<qint64>& offsetsMs) {
    SampleRows table{{QStringLiteral("Placa"), QStringLiteral("Tempo"), QStringLiteral("Indicacao"),
                      QStringLiteral("Retransmissao")}};
    for (const qint64 offset : offsetsMs) {
        // With a negative offset the sample stays as constructed, which is how a row without a
        // time reaches the scan.
        PlotSample sample;
        if (offset >= 0) {
            sample.atMs = kStart + offset;
        }
        table.append({QStringLiteral("Forno"), QStringLiteral("10:00:00"), QStringLiteral("50.0"),
                      QStringLiteral("12.000")},
                     sample);
    }
    return table;
}

// The offsets are milliseconds after kStart and samplingTime is in seconds. The expected gaps are
// absolute times: the last sample before the hole and the first one after it.
struct GapCase {
    const char* name;
    std::vector<qint64> offsetsMs;
    integer samplingTime;
    QList<RecordingGap> gaps;
};

TEST(RecordingGapsTest, FindsSamplesMissingBetweenTwoOthers) {
    // The allowed step depends on the sampling time: at 1 second a step of 1040 ms passes and 2000
    // ms is a gap, at 5 seconds 5000 ms passes and 10000 ms is a gap. Across a row without a time,
    // the timed rows on both sides are compared, as 0 with 1000.
    const GapCase cases[] = {
        {"a sample a second, a little late", {0, 1000, 2040, 2990, 4000}, 1, {}},
        {"a reconnection", {0, 1000, 49'000, 50'000}, 1, {{kStart + 1000, kStart + 49'000}}},
        {"one poll missed", {0, 1000, 3000}, 1, {{kStart + 1000, kStart + 3000}}},
        {"every five seconds is no gap", {0, 5000, 10'000}, 5, {}},
        {"every five seconds, one missed",
         {0, 5000, 15'000},
         5,
         {{kStart + 5000, kStart + 15'000}}},
        {"rows without a time are passed over", {0, -1, 1000, -1, 2000}, 1, {}},
        {"two gaps",
         {0, 4000, 5000, 9000},
         1,
         {{kStart, kStart + 4000}, {kStart + 5000, kStart + 9000}}},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGaps gaps;
        gaps.scan(recorded(c.offsetsMs), c.samplingTime);
        EXPECT_EQ(gaps.gaps(), c.gaps);
    }
}

// Scanned as the recording grows, each row is looked at once; a new recording starts again.
TEST(RecordingGapsTest, ScansOnlyWhatWasAddedAndStartsAgainWithANewRecording) {
    // One object serves all four scans. The gap from 1000 to 30000 is found in the second and must
    // not be added again in the third; the last table holds only the header, so the gap must go.
    RecordingGaps gaps;
    gaps.scan(recorded({0, 1000}), 1);
    EXPECT_TRUE(gaps.gaps().isEmpty());
    gaps.scan(recorded({0, 1000, 30'000}), 1);
    ASSERT_EQ(gaps.gaps().size(), 1);
    gaps.scan(recorded({0, 1000, 30'000, 31'000}), 1);
    EXPECT_EQ(gaps.gaps().size(), 1);
    gaps.scan(recorded({}), 1);
    EXPECT_TRUE(gaps.gaps().isEmpty());
}

TEST(RecordingGapsTest, TheLineSaysHowManyAndTheLastOnesLengthAndTimes) {
    const QTimeZone utc = QTimeZone::utc();  // kStart is 22:13:20 UTC
    EXPECT_EQ(recordingGapsLine({}, utc), QString());
    EXPECT_EQ(recordingGapsLine({{kStart, kStart + 48'000}}, utc),
              QStringLiteral("Lacuna no registro: 48 s sem amostras (22:13:20 a 22:14:08)"));
    // Only the last gap is described: 9000 - 5000 ms gives 4 s. The first, of 3 s, only adds to
    // the count.
    EXPECT_EQ(recordingGapsLine({{kStart, kStart + 3000}, {kStart + 5000, kStart + 9000}}, utc),
              QStringLiteral("2 lacunas no registro; a última: 4 s sem amostras (22:13:25 a "
                             "22:13:29)"));
}

}  // namespace
}  // namespace qlx
