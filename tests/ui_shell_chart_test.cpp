// The chart as a diagnostic view: pause, read-outs, windows and its fixed plot area.
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "chart.h"
#include "fitted_widgets.h"
#include "live_sample.h"
#include "live_value_panel.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// The test takes samples of 20, 30 and 40 °C with the pause falling after the first. The table,
// the live panel and the chart then show what a pause holds back: the panel and the table move on
// while the chart and its export stay at 20.0.
TEST_F(ShellTest, PauseKeepsTheRecordingGoingAndResumeShowsTheLatestSample) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    SignalChart* chart = home->timerFunction()->chart();
    QPushButton* pause = home->topMenu()->pauseButton();
    // Recording starts before the first tick, so the table ends with its header plus 20.0, 30.0
    // and 40.0, four rows in all.
    home->topMenu()->recordButton()->click();
    board->setLiveValue(20.0);
    tick();
    EXPECT_EQ(pause->text(), QStringLiteral("Pausar"));
    pause->click();
    EXPECT_TRUE(chart->pausedShown());
    EXPECT_EQ(pause->text(), QStringLiteral("Continuar"));

    for (double value : {30.0, 40.0}) {
        board->setLiveValue(value);
        // A paused chart must not stop the sampling, so each tick still has to report its sample
        // as processed.
        EXPECT_EQ(tick(), TickOutcome::processed);
    }
    EXPECT_EQ(deviceState().tabelaCSV.size(), 4) << "the header and three samples";
    EXPECT_EQ(home->liveValuePanel()->indication()->text(), QStringLiteral("40.0°C"));
    EXPECT_DOUBLE_EQ(chart->spots().last().y(), 20.0) << "the view stands still";
    // The exported samples are those shown.
    const QByteArray shownCsv = home->timerFunction()->visibleSamplesCsv();
    EXPECT_TRUE(shownCsv.startsWith("Placa,Tempo,Indicacao,Retransmissao\r\n"));
    // Line ends stand between rows, with none after the last: the header and one sample give a
    // single "\r\n". A second would mean that a sample taken during the pause had slipped into the
    // export.
    EXPECT_EQ(shownCsv.count("\r\n"), 1);
    EXPECT_TRUE(shownCsv.contains(",20.0,")) << shownCsv.toStdString();

    // The space bar on the chart resumes it at the present.
    chart->setFocus();
    QTest::keyClick(chart, Qt::Key_Space);
    EXPECT_FALSE(chart->pausedShown());
    EXPECT_EQ(pause->text(), QStringLiteral("Pausar"));
    // All three samples are back after resuming, the 30.0 taken during the pause included. The
    // pause freezes the view and leaves no gap in the series.
    ASSERT_EQ(chart->spots().size(), 3);
    EXPECT_DOUBLE_EQ(chart->spots().at(2).y(), 40.0);
    EXPECT_DOUBLE_EQ(chart->spots().at(1).y(), 30.0);
    // The same key pauses again, so Space toggles and its effect depends on the chart's present
    // state.
    QTest::keyClick(chart, Qt::Key_Space);
    EXPECT_TRUE(chart->pausedShown());
}

// One set of three samples is followed through the chart's windows: the 60 positions, ten minutes
// on a time axis, then the recording, which starts empty because nothing was being recorded when
// those samples came.
TEST_F(ShellTest, LongerWindowsDrawTheHistoryOnAClockAndReadOutTimesAndDifferences) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    SignalChart* chart = home->timerFunction()->chart();
    for (double value : {10.0, 20.0, 35.5}) {
        board->setLiveValue(value);
        tick();
    }
    // In the 60 positions the samples have their times; no point stands before them.
    ASSERT_EQ(chart->spots().size(), 3);
    // The argument is an index into the drawn points, here the third of three, not one of the 60
    // positions.
    chart->pointAt(2);
    EXPECT_TRUE(chart->readout().endsWith(QStringLiteral("  35.5 °C")))
        << chart->readout().toStdString();
    // The clock time varies from run to run, so the length is compared instead: 8 characters of
    // time, 2 spaces and 7 of value make 17. A date or any other prefix would make it longer.
    EXPECT_EQ(chart->readout().size(), QStringLiteral("00:00:00  35.5 °C").size());
    chart->pointAt(0);
    EXPECT_TRUE(chart->readout().endsWith(QStringLiteral("  10.0 °C")))
        << chart->readout().toStdString();

    home->topMenu()->chartOptions()->chooseWindow(ChartWindow::tenMinutes);
    EXPECT_EQ(home->topMenu()->chartOptions()->text(), QStringLiteral("10 minutos"));
    ASSERT_TRUE(chart->frame().timed);
    ASSERT_EQ(chart->frame().points.size(), 3);
    // A timed axis counts milliseconds: 10 × 60 × 1000 = 600,000. The window keeps its full width
    // although the three samples fill very little of it.
    EXPECT_DOUBLE_EQ(chart->frame().xTo - chart->frame().xFrom, 600'000.0);
    // Two pins make a difference, the later sample less the earlier: 35.5 − 10.0 = +25.5. The
    // expected text stops before the seconds because they depend on how fast the ticks ran.
    chart->pinAt(0);
    chart->pinAt(2);
    EXPECT_TRUE(chart->difference().startsWith(QStringLiteral("Diferença: +25.5 °C em 00:00:")))
        << chart->difference().toStdString();

    // The configured range, out to where errors are drawn.
    home->topMenu()->chartOptions()->chooseConfiguredRange(true);
    EXPECT_TRUE(chart->frame().rangeGiven);
    // The interval is added at both ends, and its sign does not matter. A 0 to 100 range with an
    // interval of 2.5 would run from −2.5 to 102.5, a width of 105.
    EXPECT_DOUBLE_EQ(chart->frame().rangeHigh - chart->frame().rangeLow,
                     deviceState().faixaMaximaPLACA - deviceState().faixaMinimaPLACA +
                         2 * std::abs(deviceState().intervaloGraficoRetransmissao));

    // The whole recording is the recording's samples only.
    home->topMenu()->chartOptions()->chooseWindow(ChartWindow::wholeRecording);
    EXPECT_TRUE(chart->frame().points.isEmpty());
    home->topMenu()->recordButton()->click();
    tick();
    // Starting a recording does not pull in the three samples taken before it; the one point is
    // the tick after the click.
    EXPECT_EQ(chart->frame().points.size(), 1);
    // Paused, it keeps what it showed while the recording grows; resumed, it has caught up.
    home->timerFunction()->setPaused(true);
    for (double value : {40.0, 45.0}) {
        board->setLiveValue(value);
        tick();
    }
    // The recording holds three samples by now, but the paused frame keeps the single one it had.
    EXPECT_EQ(chart->frame().points.size(), 1);
    home->timerFunction()->setPaused(false);
    ASSERT_EQ(chart->frame().points.size(), 3);
    EXPECT_DOUBLE_EQ(chart->frame().points.back().y(), 45.0);
}

// The save dialog and the question are played by stored callbacks: calling an entry of
// pendingSaves chooses a file name, and answering a question presses one of its buttons. The path
// goes once through the refusal and once through the replacement.
TEST_F(ShellTest, ExportedSamplesGoThroughTheSaveStepsWithTheQuestionBeforeReplacing) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    board->setLiveValue(20.0);
    tick();
    const QString path = dataFolder.filePath(QStringLiteral("amostras"));
    // The existing file carries the extension while the chosen path does not, so the question can
    // appear only if the existence check is made on the completed name.
    QFile old(path + QStringLiteral(".csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antigo");
    old.close();

    emit home->topMenu()->chartOptions()->exportSamplesRequested();
    ASSERT_EQ(pendingSaves.size(), 1U);
    pendingSaves.back()(path);  // ".csv" is added, and that file exists
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions.back().question.title, QStringLiteral("Substituir arquivo"));
    // The file is opened afresh at each call, so the comparison sees what is on disk at that
    // moment. A file that cannot be opened reads as empty and matches neither expected content.
    const auto readBack = [&path] {
        QFile file(path + QStringLiteral(".csv"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    questions.back().answer(1);  // back to the dialog; the file stays
    EXPECT_EQ(readBack(), QByteArray("antigo"));
    // Refusing to replace opens the dialog a second time, which adds a second pending save, rather
    // than ending the export.
    ASSERT_EQ(pendingSaves.size(), 2U);
    pendingSaves.back()(path);
    questions.back().answer(0);
    // No tick comes between the export and this comparison, so the file and the chart still speak
    // of the same samples.
    EXPECT_EQ(readBack(), home->timerFunction()->visibleSamplesCsv());
    EXPECT_TRUE(readBack().startsWith("Placa,Tempo,Indicacao,Retransmissao\r\nQLX Demo,"));
}

// These tests drive a chart on its own, without the application window or a board, through
// setSpots, setFrame and pointAt. The device state is shared by the whole process and some tests
// change it, so it is reset before and after each one.
class ChartViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDeviceState();
        // The pixel figures in the tests, such as a plot starting at 72, are measured on a chart
        // of this size.
        chart.resize(687, 349);
        chart.show();
    }
    void TearDown() override { resetDeviceState(); }

    // The generator's series is kept as it is except for the height of its newest point, which is
    // what pointAt(59) reads out in the tests below.
    static QList<QPointF> spotsUpTo(double newest) {
        QList<QPointF> spots = geradorDePontosParaGrafico();
        spots.last().setY(newest);
        return spots;
    }

    SignalChart chart;
};

// Labels for 100000 are much wider than those for 3. If the plot made room for them, the curve
// would shift sideways whenever the range changed, so the whole rectangle is compared, not just
// its left edge.
TEST_F(ChartViewTest, ThePlotStaysPutWhateverTheRangeAndItsEndDotsAreWhole) {
    chart.setSpots(spotsUpTo(3.0));
    const QRectF small = chart.chart()->plotArea();
    chart.setSpots(spotsUpTo(100000.0));
    const QRectF large = chart.chart()->plotArea();
    EXPECT_EQ(small.left(), large.left());
    EXPECT_EQ(small, large);
    EXPECT_EQ(small.left(), 72.0) << "56 for the labels, 16 between them and the plot";

    // The first and the last dot lie a dot's radius inside the plot, not on its edge.
    const QPointF first = chart.chart()->mapToPosition(chart.spots().first());
    const QPointF last = chart.chart()->mapToPosition(chart.spots().last());
    // The first dot is tested against the left and bottom edges and the last against the right and
    // top, the corners where a rising series could be cut off. Pixel y grows downwards, hence the
    // order of the subtractions.
    EXPECT_GE(first.x() - large.left(), 3.0);
    EXPECT_GE(large.right() - last.x(), 3.0);
    EXPECT_GE(last.y() - large.top(), 3.0);
    EXPECT_GE(large.bottom() - first.y(), 3.0);
}

TEST_F(ChartViewTest, TheTooltipIsAtMostSixtyPixelsWideAndWrapsLongerText) {
    ChartFrame frame;
    frame.points = spotsUpTo(100000.0);
    frame.xTo = kChartPointCount;
    frame.format = ValueFormat{3, QStringLiteral("mA")};  // the retransmission's
    chart.setFrame(frame);
    chart.pointAt(59);
    EXPECT_EQ(chart.shownTooltip(), QStringLiteral("100000.000 mA"));
    EXPECT_LE(chart.tooltipTextWidth(), 60.0);
    // The 13 characters must break to stay within 60 pixels; a rectangle taller than 3 × 12 = 36
    // pixels shows that they did.
    EXPECT_GT(chart.tooltipRect().height(), 3 * 12.0) << "wrapped onto a third line";
}

// The device state is given another unit and no decimals, so a read-out that consulted it would
// end in °F instead of showing "12.50 bar".
TEST_F(ChartViewTest, ReadOutsTakeTheFormatTheyAreHandedNotTheDeviceState) {
    deviceState().casasDecimais = 0;
    deviceState().unidadeIndicacao = QStringLiteral("°F");
    ChartFrame frame;
    frame.points = spotsUpTo(12.5);
    frame.xTo = kChartPointCount;
    frame.format = ValueFormat{2, QStringLiteral("bar")};
    chart.setFrame(frame);
    chart.pointAt(59);
    EXPECT_EQ(chart.shownTooltip(), QStringLiteral("12.50 bar"));
    EXPECT_EQ(chart.readout(), QStringLiteral("12.50 bar"));
    // A new series keeps the format shown.
    chart.setSpots(spotsUpTo(7.0));
    // The pointed index also survives the new series: the read-out changes from 12.50 to 7.00
    // without another call of pointAt.
    EXPECT_EQ(chart.readout(), QStringLiteral("7.00 bar"));
}

TEST_F(ChartViewTest, TooltipAndReadOutSayWhatTheSampleWasWithItsTimeAndUnit) {
    // Where error samples are drawn: just beyond a 0–100 range, at −2.5.
    const qint64 at = QDateTime(QDate(2026, 3, 1), QTime(14, 30, 5)).toMSecsSinceEpoch();
    struct Case {
        double drawnAt;
        SampleKind kind;
        QString said;
    };
    // The first case is a true reading of −20.0, further below the range than the −2.5 of the
    // error after it. The wording therefore has to come from the sample's kind; judging by the
    // drawn height would get this case wrong.
    const Case cases[] = {
        {-20.0, SampleKind::reading, QStringLiteral("14:30:05  -20.0 °C")},
        {-2.5, SampleKind::outOfRange, QStringLiteral("14:30:05  Fora da faixa")},
        {102.5, SampleKind::sensorError, QStringLiteral("14:30:05  Erro Sensor")},
    };
    for (const Case& c : cases) {
        ChartFrame frame;
        // Points, kinds and times are parallel lists matched by index. The reading at index 0 is
        // the valid end for the pins, and index 1 is the sample under test.
        frame.points = {QPointF(59, 50.0), QPointF(60, c.drawnAt)};
        frame.kinds = {SampleKind::reading, c.kind};
        frame.times = {at - 1000, at};
        frame.xTo = kChartPointCount;
        frame.format = ValueFormat{1, QStringLiteral("°C")};
        chart.setFrame(frame);
        chart.pointAt(1);
        EXPECT_EQ(chart.readout(), c.said);
        EXPECT_EQ(chart.shownTooltip(), c.said);
        // An error sample is no end of a difference: it has no value.
        chart.clearPins();
        // The chart is shared by all the cases, so the last case's pins are cleared before new
        // ones are set.
        chart.pinAt(0);
        chart.pinAt(1);
        EXPECT_EQ(chart.difference().isEmpty(), c.kind != SampleKind::reading)
            << c.said.toStdString();
    }
}

TEST_F(ShellTest, TheSixtySampleViewDrawsOnlyTheSamplesTaken) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    SignalChart* chart = home->timerFunction()->chart();
    EXPECT_TRUE(chart->spots().isEmpty()) << "no sample yet, no point";
    board->setLiveValue(25.0);
    tick();
    ASSERT_EQ(chart->spots().size(), 1);
    // The newest sample stands at position 60, the right end, even when it is the first one; later
    // samples push it to the left.
    EXPECT_EQ(chart->spots().first(), QPointF(60, 25.0));
    chart->pointAt(0);
    EXPECT_TRUE(chart->readout().contains(QStringLiteral("  25.0")))
        << chart->readout().toStdString();
    tick();
    // The value has not changed since the last tick, yet it counts as a sample of its own.
    EXPECT_EQ(chart->spots().size(), 2);
    // 250 °C on the demo board's 0–100 range: drawn where errors are, read out as what it was.
    board->setLiveValue(250.0);
    tick();
    ASSERT_EQ(chart->spots().size(), 3);
    chart->pointAt(2);
    EXPECT_TRUE(chart->readout().endsWith(QStringLiteral("  Fora da faixa")))
        << chart->readout().toStdString();
    EXPECT_EQ(chart->shownTooltip(), chart->readout());
    // The exported samples say the word too, never the drawing position.
    const QByteArray csv = home->timerFunction()->visibleSamplesCsv();
    // Four rows have three line ends between them, so the count equals the number of samples.
    EXPECT_EQ(csv.count("\r\n"), 3) << "the header and the three samples, no placeholder";
    EXPECT_TRUE(csv.contains(",Fora da faixa,")) << csv.toStdString();
    EXPECT_FALSE(csv.contains("-2.5")) << csv.toStdString();
}

TEST_F(ShellTest, TheLongerWindowsReadOutWhatAnErrorSampleWasNeverWhereItIsDrawn) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    SignalChart* chart = home->timerFunction()->chart();
    // Recording starts before the first sample, so the ten-minute window and the whole recording
    // hold the same three samples and can share the checks in the loop.
    home->topMenu()->recordButton()->click();
    // 250 °C on the demo board's 0–100 range: drawn where errors are, below the range.
    for (double value : {25.0, 250.0, 30.0}) {
        board->setLiveValue(value);
        tick();
    }
    for (const ChartWindow window : {ChartWindow::tenMinutes, ChartWindow::wholeRecording}) {
        home->topMenu()->chartOptions()->chooseWindow(window);
        // The name labels failures, and the enum's value serves as the index into the list of
        // names, so the two must keep the same order.
        const std::string name = chartWindowNames().value(static_cast<int>(window)).toStdString();
        ASSERT_EQ(chart->frame().points.size(), 3) << name;
        EXPECT_LT(chart->frame().points[1].y(), deviceState().faixaMinimaPLACA)
            << name << ": drawn where errors are";
        chart->pointAt(1);
        EXPECT_TRUE(chart->readout().endsWith(QStringLiteral("  Fora da faixa")))
            << name << ": " << chart->readout().toStdString();
        EXPECT_EQ(chart->shownTooltip(), chart->readout()) << name;
        chart->pointAt(2);
        EXPECT_TRUE(chart->readout().endsWith(QStringLiteral("  30.0 °C")))
            << name << ": " << chart->readout().toStdString();
        // No difference to or from it: it has no value.
        chart->clearPins();
        // Here the error sample is the first end and a reading the second; the difference must
        // stay empty whichever end lacks a value.
        chart->pinAt(1);
        chart->pinAt(2);
        EXPECT_TRUE(chart->difference().isEmpty()) << name;
        const QByteArray csv = home->timerFunction()->visibleSamplesCsv();
        // The word fills both the indication and the retransmission column, so neither gives a
        // number for this sample.
        EXPECT_TRUE(csv.contains(",Fora da faixa,Fora da faixa"))
            << name << ": " << csv.toStdString();
    }
}

TEST_F(ShellTest, AThinnedColumnWithAnErrorSampleSaysItsReadingsAndTheWord) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    SignalChart* chart = home->timerFunction()->chart();
    // The last 50 minutes, a sample a second: more than a plot's columns hold twice over, with
    // one out-of-range sample among readings of 20.0 to 29.0 °C.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString name = deviceState().nomeAmigavelPLACA.value();
    // Sample i is dated 3000 − i seconds before now: the first 50 minutes ago, the out-of-range
    // one at i = 1500 25 minutes ago, the last one second ago. All fit in the one-hour window
    // chosen below.
    for (qint64 i = 0; i < 3000; ++i) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(now - (3000 - i) * 1000);
        const bool outOfRange = i == 1500;
        const auto value = static_cast<float>(20 + i % 10);
        const QString text =
            outOfRange ? QStringLiteral("Fora da faixa") : QString::number(value, 'f', 1);
        // The recorded row carries the word, while the plot sample carries −2.5 as a drawing
        // height together with its kind. The checks below make sure that this height never comes
        // out as a value.
        appendToHistory(
            deviceState().chartHistory, recordedRow(name, at, text, text),
            outOfRange ? PlotSample{at.toMSecsSinceEpoch(), -2.5F, 3.5F, SampleKind::outOfRange}
                       : PlotSample{at.toMSecsSinceEpoch(), value, 8.0F});
    }
    board->setLiveValue(25.0);
    tick();
    home->topMenu()->chartOptions()->chooseWindow(ChartWindow::oneHour);
    const ChartFrame& frame = chart->frame();
    // The history holds the 3000 samples added here and the one from the tick, so fewer than 3001
    // points means that columns were merged.
    ASSERT_LT(frame.points.size(), 3001) << "thinned";
    const qsizetype drawnAt = frame.kinds.indexOf(SampleKind::outOfRange);
    // Thinning must not drop the lone error sample; indexOf gives −1 if it did, and the indexing
    // below relies on it being found.
    ASSERT_GE(drawnAt, 0);
    EXPECT_DOUBLE_EQ(frame.points[drawnAt].y(), -2.5) << "drawn where errors are";
    // Every point of its column says so; none gives the drawing position as a value.
    for (qsizetype i = 0; i < frame.points.size(); ++i) {
        chart->pointAt(static_cast<int>(i));
        const QString said = chart->readout();
        EXPECT_FALSE(said.contains(QStringLiteral("-2.5"))) << said.toStdString();
        // The x values are milliseconds and the samples lie 1000 apart, so a limit of 500 takes in
        // the points drawn at the error's own x and no sample a second away.
        if (std::abs(frame.points[i].x() - frame.points[drawnAt].x()) < 500.0) {
            // Which readings share the column depends on when the test runs, so the pattern
            // accepts any low and high from 20.0 to 29.0, but nothing before the time or after the
            // word.
            EXPECT_TRUE(
                QRegularExpression(
                    QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  2\\d\\.0 a 2\\d\\.0 °C e Fora da "
                                   "faixa$"))
                    .match(said)
                    .hasMatch())
                << said.toStdString();
            EXPECT_EQ(chart->shownTooltip(), said);
        }
    }
}

TEST_F(ChartViewTest, AMixedColumnsReadOutIsItsReadingsAndItsWords) {
    const qint64 at = QDateTime(QDate(2026, 3, 1), QTime(14, 30, 5)).toMSecsSinceEpoch();
    ChartFrame frame;
    frame.timed = true;
    frame.points = {QPointF(static_cast<double>(at), 15.0),
                    QPointF(static_cast<double>(at + 1000), -2.5)};
    frame.kinds = {SampleKind::reading, SampleKind::outOfRange};
    ColumnMix mix;
    // Each sample kind has its own bit, at the position of its enum value, so one column can
    // record several kinds of error at once.
    mix.errorKinds = 1U << static_cast<unsigned>(SampleKind::outOfRange);
    // The low reading of 10.0 is not among the two points drawn, 15.0 and −2.5, so the read-out
    // can have it from the mix alone.
    mix.readingLow = 10.0F;
    mix.readingHigh = 15.0F;
    frame.mixes = {mix, mix};
    frame.xFrom = static_cast<double>(at - 60'000);
    frame.xTo = static_cast<double>(at + 1000);
    frame.format = ValueFormat{1, QStringLiteral("°C")};
    chart.setFrame(frame);
    // The reading and the error sample must give the same column text; only their clock times
    // differ, 14:30:05 and 14:30:06, taken from x since the frame has no list of times.
    for (int i : {0, 1}) {
        chart.pointAt(i);
        EXPECT_EQ(chart.readout(), clockText(at + qint64{i} * 1000) +
                                       QStringLiteral("  10.0 a 15.0 °C e Fora da faixa"));
        EXPECT_EQ(chart.shownTooltip(), chart.readout());
    }
}

}  // namespace
}  // namespace qlx::ui::shell_testing
