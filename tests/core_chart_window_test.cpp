// Tests the compact sample rows, the chart's history ring, its windows, thinning and read-outs.
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>

#include "chart_window.h"
#include "csv_export.h"
#include "global_variables.h"
#include "live_sample.h"
#include "live_value.h"
#include "recording.h"
#include "sample_rows.h"

namespace qlx {
namespace {

// Checks how samples are stored, selected and described for the chart and for export. SampleRows
// holds text rows with a PlotSample beside them; appendToHistory adds to it while bounding its
// length, selectWindow picks a span of rows, and thinToColumns turns that span into points, which
// readoutText puts into words. The helpers below build rows whose time, text and value all follow
// from one number of seconds, so expected results can be worked out by hand. Tests that go through
// the live path share the device state and reset it first.
constexpr qint64 kStartMs = 1'700'000'000'000;  // a tick's time, ms since the epoch

// The retransmission is a tenth of the value, so a test can tell which of the two was drawn. The
// kind keeps its default unless a test sets it.
PlotSample sampleAt(qint64 second, float value) {
    return PlotSample{kStartMs + second * 1000, value, value / 10};
}

// Minutes and seconds are not padded and minutes do not roll over into hours: second 40 gives
// "9:0:40" and second 3600 gives "9:60:0". The text only has to be recognisable; the real time is
// in the sample.
QStringList rowAt(qint64 second, const QString& name = QStringLiteral("QLX")) {
    return {name, QStringLiteral("9:%1:%2").arg(second / 60).arg(second % 60),
            QString::number(second) + QStringLiteral(".0"), QStringLiteral("12.000")};
}

// The end is exclusive and a step above 1 spaces the samples out: 4000 seconds at step 5 append
// 800 rows, for seconds 0 to 3995. Fewer may be left, since appendToHistory drops old rows.
SampleRows historyOf(qint64 seconds, qint64 step = 1) {
    SampleRows history;
    for (qint64 second = 0; second < seconds; second += step) {
        appendToHistory(history, rowAt(second), sampleAt(second, static_cast<float>(second)));
    }
    return history;
}

// A plain CsvTable serves as the model: both tables get the same rows, and every slice, drop and
// truncation must equal the model's own mid().
TEST(SampleRowsTest, ReadBackExactlyThroughDropsSlicesAndTruncation) {
    SampleRows rows;
    CsvTable plain;
    for (int i = 0; i < 200; ++i) {
        // Names and cells of every kind: the name changes, accents, quotes, empty cells.
        const QStringList row{i < 70 ? QStringLiteral("Forno, \"A\"") : QStringLiteral("Câmara"),
                              QString::number(i),
                              i % 3 == 0 ? QString() : QStringLiteral("Erro Sensor"),
                              QStringLiteral("ç\r\n") + QString::number(i)};
        rows.append(row, sampleAt(i, static_cast<float>(i)));
        plain.append(row);
    }
    plain.append({QStringLiteral("short")});
    // A row with a single cell and no sample, so rows of differing width are covered too.
    rows.append({QStringLiteral("short")});
    EXPECT_EQ(rows, plain);
    EXPECT_EQ(rows.at(130), plain.at(130));
    EXPECT_EQ(rows.sampleAt(5).atMs, kStartMs + 5000);

    // The arguments are a start and a count: rows 63 to 132, across the name change at row 70. The
    // samples have to move with their rows, so the slice's first one is that of second 63.
    const SampleRows middle = rows.slice(63, 70);
    EXPECT_EQ(middle, plain.mid(63, 70));
    EXPECT_EQ(middle.sampleAt(0).atMs, kStartMs + 63 * 1000);

    SampleRows front = rows;
    front.dropFront(65);
    EXPECT_EQ(front, plain.mid(65));
    front.truncate(3);
    EXPECT_EQ(front, plain.mid(65, 3));
    // Appending after a truncation must not bring back anything of the rows cut off; row 0 also
    // has the earlier name.
    front.append(plain.first());
    EXPECT_EQ(front.last(), plain.first());
    EXPECT_EQ(rows, plain) << "the copies left the original alone";
}

TEST(SampleRowsTest, SavedBytesAreThoseOfThePlainTableWhenNameAndDecimalsChange) {
    resetDeviceState();
    DeviceState& s = deviceState();
    s.nomeAmigavelPLACA.set(QStringLiteral("Forno 1"));
    s.faixaMinimaPLACA = 0.0;
    s.faixaMaximaPLACA = 100.0;
    // The first call starts the recording; the second, after the loop, ends it and returns the
    // rows. The expected table begins with the header because the recording holds one as well.
    toggleRecording(QDateTime::currentDateTime());
    CsvTable expected{csvHeaderRow()};
    const QDateTime at(QDate(2026, 1, 5), QTime(9, 5, 7));
    // 3F800000 is 1.0: one decimal, then none after the input type changed, then a new name.
    for (int tick = 0; tick < 150; ++tick) {
        if (tick == 50) {
            s.casasDecimais = 0;
        }
        if (tick == 100) {
            s.nomeAmigavelPLACA.set(QStringLiteral("Forno, \"2\""));
        }
        const QDateTime now = at.addSecs(tick);
        ASSERT_EQ(state::applyLiveValue(QStringLiteral("3F800000"), now), TickOutcome::processed);
        // The expected texts are made within the same tick, after any change of decimals or name,
        // so they reflect the settings that applied when the row was recorded.
        const QStringList texts = updateValuesFromStringReceived(QStringLiteral("3F800000"));
        expected.append(recordedRow(s.nomeAmigavelPLACA.value(), now, texts[0], texts[1]));
    }
    // Index 0 is the header, so index 1 is tick 0 and index 60 is tick 59, past the change at tick
    // 50. Without these two checks both tables could agree although the decimals had not changed.
    EXPECT_EQ(expected.at(1).at(2), QStringLiteral("1.0"));
    EXPECT_EQ(expected.at(60).at(2), QStringLiteral("1"));
    const std::optional<SampleRows> recorded = toggleRecording(at.addSecs(200));
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(csvText(*recorded), csvText(expected));
}

TEST(SampleRowsTest, ARowCostsAFewDozenBytes) {
    SampleRows rows;
    for (int i = 0; i < 86'400 / 10; ++i) {
        rows.append({QStringLiteral("QLX Demo"), QStringLiteral("14:30:5"),
                     QStringLiteral("1234.5"), QStringLiteral("12.345")},
                    sampleAt(i, 1.0F));
    }
    // The same rows as lists of strings cost about 420 bytes each.
    EXPECT_LT(rows.heldBytes() / rows.size(), 60);
}

TEST(ChartHistoryTest, KeepsTheLastHourAndNoMoreRowsThanAnHourOfTicks) {
    // Three hours at one sample a second append 10,800 rows. The last 3600 stay, so the first one
    // kept is second 7200.
    const SampleRows history = historyOf(3 * 3600);
    ASSERT_EQ(history.size(), kHistoryMaxRows);
    EXPECT_EQ(history.sampleAt(0).atMs, kStartMs + 2 * 3600 * 1000);
    EXPECT_EQ(history.last(), rowAt(3 * 3600 - 1));

    // A clock set back: times no longer in order, the count still bounded.
    SampleRows turned = historyOf(10);
    // The times repeat seconds 0 to 6, so no row ever gets an hour old and the age limit has
    // nothing to drop. Only the row count can keep these 5010 rows in bounds.
    for (int i = 0; i < 5000; ++i) {
        appendToHistory(turned, rowAt(i), sampleAt(i % 7, 1.0F));
    }
    EXPECT_LE(turned.size(), kHistoryMaxRows);
}

TEST(ChartHistoryTest, WindowsTakeTheirSamples) {
    // Filled with append and not appendToHistory, so it keeps its 5000 samples, more than an hour
    // of them, after the header.
    SampleRows table{csvHeaderRow()};
    for (int i = 0; i < 5000; ++i) {
        table.append(rowAt(i), sampleAt(i, 1.0F));
    }
    struct Case {
        const char* name;
        SampleRows source;
        ChartWindow window;
        SampleSpan span;
    };
    // Spans are a first index and a count within what the history kept. Of 4000 samples 3600
    // remain, so ten minutes start at 3600 - 600 = 3000. At 5 s, 720 of the 800 remain and ten
    // minutes take 120, starting at 600; the sample exactly ten minutes before the last is left
    // out. A recording skips its header even when no sample follows, hence {1, 0}.
    const Case cases[] = {
        {"60 samples of a short history", historyOf(20), ChartWindow::lastSixtySamples, {0, 20}},
        {"60 samples", historyOf(4000), ChartWindow::lastSixtySamples, {3540, 60}},
        {"10 minutes at 1 s", historyOf(4000), ChartWindow::tenMinutes, {3000, 600}},
        {"10 minutes at 5 s", historyOf(4000, 5), ChartWindow::tenMinutes, {600, 120}},
        {"an hour of a longer history", historyOf(7200), ChartWindow::oneHour, {0, 3600}},
        {"an hour of a short history", historyOf(100), ChartWindow::oneHour, {0, 100}},
        {"empty", SampleRows{}, ChartWindow::tenMinutes, {0, 0}},
        {"the whole recording: all but the header", table, ChartWindow::wholeRecording, {1, 5000}},
        {"a recording of no sample",
         SampleRows{csvHeaderRow()},
         ChartWindow::wholeRecording,
         {1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selectWindow(c.source, c.window), c.span) << c.name;
    }
}

TEST(ChartThinningTest, KeepsEachColumnsLowestAndHighestInOrder) {
    SampleRows rows;
    // An hour of a slow sine with one spike up and one down.
    for (int i = 0; i < 3600; ++i) {
        // The spikes last one sample each, while a column covers about six, so thinning that
        // averaged or skipped samples would lose them. Both values are exact in a float, which
        // allows the == comparisons below.
        float value = static_cast<float>(std::sin(i / 300.0));
        value = i == 1234 ? 50.0F : (i == 2345 ? -50.0F : value);
        rows.append(rowAt(i), sampleAt(i, value));
    }
    const SampleSpan all{0, rows.size()};
    const double from = static_cast<double>(kStartMs);
    const double to = from + 3599.0 * 1000;
    const QList<QPointF> thinned = thinToColumns(rows, all, false, from, to, 600).points;
    // At most a lowest and a highest point for each of the 600 columns makes 1200.
    EXPECT_LE(thinned.size(), 1200);
    EXPECT_GE(thinned.size(), 600);
    bool up = false;
    bool down = false;
    for (qsizetype i = 0; i < thinned.size(); ++i) {
        up = up || thinned[i].y() == 50.0;
        down = down || thinned[i].y() == -50.0;
        if (i > 0) {
            // Strictly rising times mean that a column's two points come in the order they were
            // sampled, not lowest first, and that no sample is drawn twice.
            EXPECT_LT(thinned[i - 1].x(), thinned[i].x()) << "in time order";
        }
    }
    EXPECT_TRUE(up && down) << "no peak lost";
    EXPECT_EQ(thinned.front().x(), from);
    EXPECT_EQ(thinned.back().x(), to);

    // What fits the plot is drawn whole; the retransmission is the other value.
    const QList<QPointF> whole = thinToColumns(rows, {10, 60}, true, from, to, 600).points;
    ASSERT_EQ(whole.size(), 60);
    EXPECT_FLOAT_EQ(static_cast<float>(whole[0].y()), rows.sampleAt(10).retransmission);

    // Samples that are not numbers are left out.
    SampleRows gaps;
    gaps.append(rowAt(0), sampleAt(0, 1.0F));
    // Only the time is given, so the values stay at their defaults, which are not numbers; one
    // point of the two is left.
    gaps.append(rowAt(1), PlotSample{kStartMs + 1000});
    EXPECT_EQ(thinToColumns(gaps, {0, 2}, false, from, to, 600).points.size(), 1);
}

// What each thinned point says when pointed at, without its time.
QStringList readoutsOf(const ChartPoints& thinned) {
    EXPECT_EQ(thinned.kinds.size(), thinned.points.size());
    // The mixes list is either empty or as long as the points. When it is empty, value(i) below
    // returns a default one instead of reading past the end.
    EXPECT_TRUE(thinned.mixes.isEmpty() || thinned.mixes.size() == thinned.points.size());
    QStringList said;
    for (qsizetype i = 0; i < thinned.points.size(); ++i) {
        said.append(readoutText({PlotSample::kNoTime, thinned.points[i].y(), thinned.kinds.value(i),
                                 thinned.mixes.value(i)},
                                1, QStringLiteral("°C")));
    }
    return said;
}

TEST(ChartThinningTest, EachPointSaysWhatItsSampleOrItsColumnWasNeverTheDrawingPosition) {
    // Error samples as the board's 0–100 range draws them: out of range at −2.5, sensor errors
    // at 102.5 (where the error signal drives the output).
    constexpr auto R = SampleKind::reading;
    constexpr auto O = SampleKind::outOfRange;
    constexpr auto E = SampleKind::sensorError;
    struct Given {
        float value;
        SampleKind kind;
    };
    struct Case {
        const char* name;
        int columns;           // over the span's six seconds
        QList<Given> samples;  // one a second
        QList<QPointF> drawn;  // x: the second
        QStringList said;
    };
    // A mixed column keeps the lowest and highest of its readings as well as the error's position:
    // of 12, 15, -2.5 and 10 only the 12 is dropped. Its points share one text, since any of them
    // stands for the whole column. Repeated equal values are drawn once, at the first of them, as
    // with the two sensor errors at 102.5.
    const Case cases[] = {
        {"fits the plot: each sample as it was",
         600,
         {{25, R}, {-2.5F, O}, {102.5F, E}},
         {{0, 25}, {1, -2.5}, {2, 102.5}},
         {"25.0 °C", "Fora da faixa", "Erro Sensor"}},
        {"a column of readings: its lowest and highest",
         1,
         {{10, R}, {15, R}, {12, R}},
         {{0, 10}, {1, 15}},
         {"10.0 °C", "15.0 °C"}},
        {"readings and an error sample: drawn where the error is, read as both",
         1,
         {{12, R}, {15, R}, {-2.5F, O}, {10, R}},
         {{1, 15}, {2, -2.5}, {3, 10}},
         {"10.0 a 15.0 °C e Fora da faixa", "10.0 a 15.0 °C e Fora da faixa",
          "10.0 a 15.0 °C e Fora da faixa"}},
        {"one reading among sensor errors",
         1,
         {{102.5F, E}, {20, R}, {102.5F, E}},
         {{0, 102.5}, {1, 20}},
         {"20.0 °C e Erro Sensor", "20.0 °C e Erro Sensor"}},
        {"both error words and no reading",
         1,
         {{-2.5F, O}, {-2.5F, E}, {-2.5F, O}},
         {{0, -2.5}},
         {"Fora da faixa e Erro Sensor"}},
        {"readings and both error words",
         1,
         {{30, R}, {-2.5F, O}, {102.5F, E}, {31, R}},
         {{0, 30}, {1, -2.5}, {2, 102.5}, {3, 31}},
         {"30.0 a 31.0 °C, Fora da faixa e Erro Sensor",
          "30.0 a 31.0 °C, Fora da faixa e Erro Sensor",
          "30.0 a 31.0 °C, Fora da faixa e Erro Sensor",
          "30.0 a 31.0 °C, Fora da faixa e Erro Sensor"}},
        {"a column of one error word: the word",
         1,
         {{-2.5F, O}, {-2.5F, O}, {-2.5F, O}},
         {{0, -2.5}},
         {"Fora da faixa"}},
        {"a plain column before a mixed one keeps its values",
         2,
         {{10, R}, {20, R}, {15, R}, {12, R}, {-2.5F, O}, {14, R}},
         {{0, 10}, {1, 20}, {3, 12}, {4, -2.5}, {5, 14}},
         {"10.0 °C", "20.0 °C", "12.0 a 14.0 °C e Fora da faixa", "12.0 a 14.0 °C e Fora da faixa",
          "12.0 a 14.0 °C e Fora da faixa"}},
    };
    for (const Case& c : cases) {
        SampleRows rows;
        for (qsizetype i = 0; i < c.samples.size(); ++i) {
            PlotSample sample = sampleAt(i, c.samples[i].value);
            sample.kind = c.samples[i].kind;
            rows.append(rowAt(i), sample);
        }
        // The time range is five seconds whatever the number of samples. With two columns, seconds
        // 0 to 2 fall in the first and 3 to 5 in the second.
        const double from = static_cast<double>(kStartMs);
        const ChartPoints thinned =
            thinToColumns(rows, {0, rows.size()}, false, from, from + 5000.0, c.columns);
        QList<QPointF> drawn;
        for (const QPointF& point : thinned.points) {
            // Back to whole seconds, as the table has them. Times near 1.7e12 ms are exact in a
            // double, so the subtraction loses nothing.
            drawn.append(QPointF((point.x() - from) / 1000.0, point.y()));
        }
        EXPECT_EQ(drawn, c.drawn) << c.name;
        EXPECT_EQ(readoutsOf(thinned), c.said) << c.name;
    }
}

TEST(ChartHistoryTest, ALiveSampleKeepsWhatTheBoardSaid) {
    resetDeviceState();
    DeviceState& s = deviceState();
    s.faixaMinimaPLACA = 0.0;
    s.faixaMaximaPLACA = 100.0;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(kStartMs);
    struct Case {
        const char* reply;
        SampleKind kind;
    };
    // 50, 105 (beyond the 0–100 range, the sensor fine) and 150 000 (beyond any sensor) °C.
    const Case cases[] = {{"42480000", SampleKind::reading},
                          {"42D20000", SampleKind::outOfRange},
                          {"48127C40", SampleKind::sensorError}};
    for (const Case& c : cases) {
        // Asserted, because a tick that was not processed would leave back() without this reply's
        // sample.
        ASSERT_EQ(state::applyLiveValue(QString::fromLatin1(c.reply), at), TickOutcome::processed);
        EXPECT_EQ(s.chartHistory.samples().back().kind, c.kind) << c.reply;
        EXPECT_TRUE(std::isfinite(s.chartHistory.samples().back().indication))
            << c.reply << ": drawn where it was, at a value or where errors are";
    }
}

TEST(ChartReadoutTest, PointAndDifference) {
    const PointedSample early{kStartMs, 25.0};
    const PointedSample late{kStartMs + 65'000, 26.5};
    const QString clock = clockText(kStartMs);
    // The expected clock comes from clockText itself, so this checks the layout, with two spaces
    // after the clock, and not the clock's digits.
    EXPECT_EQ(readoutText(early, 1, QStringLiteral("°C")), clock + QStringLiteral("  25.0 °C"));
    EXPECT_EQ(readoutText(PointedSample{PlotSample::kNoTime, 12.0}, 3, QStringLiteral("mA")),
              QStringLiteral("12.000 mA"));
    // The later minus the earlier, whichever was clicked first.
    EXPECT_EQ(differenceText(early, late, 1, QStringLiteral("°C")),
              QStringLiteral("Diferença: +1.5 °C em 00:01:05"));
    EXPECT_EQ(differenceText(late, early, 1, QStringLiteral("°C")),
              QStringLiteral("Diferença: +1.5 °C em 00:01:05"));
    // 3725 seconds are 1 h, 2 min and 5 s, and 4 - 20 gives -16: the sign tells a fall from a
    // rise.
    EXPECT_EQ(differenceText(PointedSample{kStartMs, 20.0},
                             PointedSample{kStartMs + 3'725'000, 4.0}, 3, QStringLiteral("mA")),
              QStringLiteral("Diferença: -16.000 mA em 01:02:05"));
    // Without a time on one side the duration is left out, and an empty unit leaves no trailing
    // space.
    EXPECT_EQ(differenceText(PointedSample{PlotSample::kNoTime, 1.0}, early, 0, QString()),
              QStringLiteral("Diferença: +24"));
}

TEST(ChartReadoutTest, AnErrorSampleIsReadAsItsWordNeverItsDrawingPosition) {
    // A board reading 250 °C on a 0–100 range is drawn at −2.5; a sensor error likewise.
    const QString clock = clockText(kStartMs);
    struct Case {
        PointedSample sample;
        int decimals;
        QString unit;
        QString said;
    };
    // The kind decides, not the number: -20.0 lies below zero and is still read as a value, while
    // -2.5 marked out of range gives its word. The clock is left out for a sample without a time.
    const Case cases[] = {
        {{kStartMs, 25.0, SampleKind::reading},
         1,
         QStringLiteral("°C"),
         clock + QStringLiteral("  25.0 °C")},
        {{kStartMs, -20.0, SampleKind::reading},
         1,
         QStringLiteral("°C"),
         clock + QStringLiteral("  -20.0 °C")},
        {{kStartMs, -2.5, SampleKind::outOfRange},
         1,
         QStringLiteral("°C"),
         clock + QStringLiteral("  Fora da faixa")},
        {{kStartMs, 20.5, SampleKind::sensorError},
         3,
         QStringLiteral("mA"),
         clock + QStringLiteral("  Erro Sensor")},
        {{PlotSample::kNoTime, 3.5, SampleKind::outOfRange},
         3,
         QStringLiteral("mA"),
         QStringLiteral("Fora da faixa")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readoutText(c.sample, c.decimals, c.unit), c.said) << c.said.toStdString();
    }
}

TEST(ChartReadoutTest, NearestPoint) {
    // The points stand at x = 1 to 60, so 59.6 is nearest to 60, which is index 59. A position
    // left of the chart takes the first point, and an empty list gives -1.
    const QList<QPointF> spots = geradorDePontosParaGrafico();
    EXPECT_EQ(nearestSpotIndex(spots, 59.6), 59);
    EXPECT_EQ(nearestSpotIndex(spots, -4.0), 0);
    EXPECT_EQ(nearestSpotIndex({}, 1.0), -1);
}

TEST(ChartExportTest, VisibleSamplesInTheRecordingsFormat) {
    const SampleRows history = historyOf(100);
    // Of 100 samples the last sixty begin at index 40, so the two exported below are seconds 40
    // and 41.
    const SampleSpan span = selectWindow(history, ChartWindow::lastSixtySamples);
    EXPECT_EQ(csvOfSpan(history, {span.first, 2}),
              QByteArray("Placa,Tempo,Indicacao,Retransmissao\r\n"
                         "QLX,9:0:40,40.0,12.000\r\n"
                         "QLX,9:0:41,41.0,12.000"));
    // An empty span starting just past the end gives the header alone, with no line break after
    // it.
    EXPECT_EQ(csvOfSpan(history, {100, 0}), QByteArray("Placa,Tempo,Indicacao,Retransmissao"));
}

}  // namespace
}  // namespace qlx
