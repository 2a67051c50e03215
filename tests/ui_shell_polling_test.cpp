// The home page while polling: panel, chart, chart-kind menu and recording across ticks.
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include "chart.h"
#include "fitted_widgets.h"
#include "live_value_panel.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// The live value changes at every tick, so a text or chart point taken at the wrong tick would
// show. The configuration is set before `start()`, so the program finds it when it reads the
// board.
TEST_F(ShellTest, SamplingTimeFiveProcessesEveryFifthTick) {
    BoardConfig slow;
    slow.samplingTime = 5;
    board->setConfig(slow);
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    const FittedText* indication = home->liveValuePanel()->indication();
    // Reads the series anew at each call, so it gives the newest point at that moment.
    const auto chartNewest = [home] { return home->timerFunction()->chart()->spots().last().y(); };

    double value = 10.0;
    for (int tickNumber = 1; tickNumber <= 10; ++tickNumber) {
        // The value is raised before it is set: 11 at the first tick, 15 at the fifth and 20 at
        // the tenth.
        board->setLiveValue(value += 1.0);
        const bool due = tickNumber % 5 == 0;
        // With ten ticks, only 5 and 10 are due; the other eight are dropped.
        EXPECT_EQ(tick(), due ? TickOutcome::processed : TickOutcome::dropped) << tickNumber;
        if (due) {
            EXPECT_EQ(indication->text(), QString::number(value, 'f', 1) + QStringLiteral("°C"))
                << tickNumber;
            EXPECT_DOUBLE_EQ(chartNewest(), value) << tickNumber;
        } else {
            // A dropped tick leaves the older text: at tick 6 the board has 16.0 while the panel
            // still shows 15.0.
            EXPECT_NE(indication->text(), QString::number(value, 'f', 1) + QStringLiteral("°C"))
                << tickNumber;
        }
    }

    // A recording takes its first row at the next tick, then every fifth.
    home->topMenu()->recordButton()->click();
    // The header counts as a row, so the first tick gives 2. The next four are dropped, and the
    // sixth, five after the first, gives 3.
    const int rowsPerTick[] = {2, 2, 2, 2, 2, 3};
    for (const int rows : rowsPerTick) {
        tick();
        EXPECT_EQ(deviceState().tabelaCSV.size(), rows);
    }
}

// Loses the board in the middle of a recording and reconnects. The rows and the start time live in
// the device state, not in the page, so the new home page carries on the same recording.
TEST_F(ShellTest, RecordingGoesOnAcrossAReconnection) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->timerFunction()->recordingTimeText(), QStringLiteral(" "));
    home->topMenu()->recordButton()->click();
    EXPECT_EQ(home->topMenu()->recordButton()->text(), QStringLiteral("Parar Registro"));
    // The time first shows at the tick that measures it.
    EXPECT_EQ(home->timerFunction()->recordingTimeText(), QStringLiteral(" "));
    tick();
    // The last digit is left open, so a slow run of up to nine seconds still passes.
    EXPECT_TRUE(home->timerFunction()->recordingTimeText().startsWith(
        QStringLiteral("Tempo de Registro: 00:00:0")))
        << home->timerFunction()->recordingTimeText().toStdString();
    ASSERT_EQ(deviceState().tabelaCSV.size(), 2);
    // Kept to show later that the reconnection did not start the recording anew.
    const QDateTime started = deviceState().initDateTime;

    board->goAwayAfter(0);
    EXPECT_EQ(tick(), TickOutcome::connectionLost);
    EXPECT_TRUE(deviceState().registroEmAndamento.value());
    EXPECT_EQ(deviceState().tabelaCSV.size(), 2);

    board->comeBack();
    press(shown<PaginaDeFalhaNaConexao>());
    // The reconnection leads to a new home page, so `home` must not be used from here on.
    auto* again = shown<HomePage>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->topMenu()->recordButton()->text(), QStringLiteral("Parar Registro"));
    EXPECT_EQ(again->timerFunction()->recordingTimeText(),
              QStringLiteral("Tempo de Registro: --:--:--"));
    // No value from before the new connection is shown, only the units.
    const QRegularExpression digit(QStringLiteral("\\d"));
    EXPECT_FALSE(again->liveValuePanel()->indication()->text().contains(digit));
    EXPECT_FALSE(again->liveValuePanel()->retransmission()->text().contains(digit));

    tick();
    EXPECT_TRUE(again->liveValuePanel()->indication()->text().contains(digit));
    // The header, the row from before the loss and one from after it.
    EXPECT_EQ(deviceState().tabelaCSV.size(), 3);
    EXPECT_EQ(deviceState().initDateTime, started);
    EXPECT_TRUE(again->timerFunction()->recordingTimeText().contains(
        QRegularExpression(QStringLiteral("^Tempo de Registro: \\d\\d:\\d\\d:\\d\\d$"))))
        << again->timerFunction()->recordingTimeText().toStdString();
}

struct LiveCase {
    const char* value;
    const char* unit;
    const char* shown;
    bool red;
};

// Feeds the same value and unit to both boxes, which must follow the same rules. The two exact
// error texts are shown in red without a unit, while "erro sensor" in lower case is taken as a
// value: it gets its unit and is not red. An empty value gives a space with "V" but the bare unit
// with "mA".
TEST(ShellLiveValueTest, TextsAndColours) {
    const LiveCase cases[] = {
        {"12.3", "°C", "12.3°C", false},
        {"Erro Sensor", "°C", "Erro Sensor", true},
        {"Fora da faixa", "mA", "Fora da faixa", true},
        {" ", "°C", " °C", false},
        {"", "V", " ", false},
        {"", "mA", "mA", false},
        {"erro sensor", "V", "erro sensorV", false},
    };
    resetDeviceState();
    LiveValuePanel panel;
    for (const LiveCase& c : cases) {
        // The units are set first, so they are in place when the change of value makes the panel
        // build its text.
        deviceState().unidadeIndicacao = QString::fromUtf8(c.unit);
        deviceState().unidadeRetransmissao = QString::fromUtf8(c.unit);
        // Both notifiers go through a different value so the panel is told of each case.
        deviceState().receivedData.set(QStringLiteral("#"));
        deviceState().receivedData.set(QString::fromUtf8(c.value));
        deviceState().transmissionData.set(QStringLiteral("#"));
        deviceState().transmissionData.set(QString::fromUtf8(c.value));
        for (const FittedText* box : {panel.indication(), panel.retransmission()}) {
            EXPECT_EQ(box->text(), QString::fromUtf8(c.shown)) << c.value << c.unit;
            // Compares two truths, so a box that is red without cause fails as well as one that
            // should be red and isn't.
            EXPECT_EQ(box->colour() == QColor(Qt::red), c.red) << c.value;
        }
    }
}

TEST_F(ShellTest, ChartKindMenuChangesItsFaceAtOnceAndTheChartItsSeries) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    board->setLiveValue(25.0);
    tick();
    MenuItemTipoDeGrafico* menu = home->topMenu()->chartKindMenu();
    SignalChart* chart = home->timerFunction()->chart();
    EXPECT_EQ(menu->text(), QStringLiteral("Indicação"));
    EXPECT_DOUBLE_EQ(chart->spots().last().y(), 25.0);

    const QList<QAction*> items = menu->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->text(), QStringLiteral("Retransmissão"));
    menu->menu()->adjustSize();  // lays the items out as opening does
    for (QAction* item : items) {
        EXPECT_EQ(menu->menu()->actionGeometry(item).height(), 48);
    }
    items[1]->trigger();
    // Checked before the next tick, as the menu must not wait for a new value.
    EXPECT_EQ(menu->text(), QStringLiteral("Retransmissão"));
    EXPECT_EQ(deviceState().graficoSelecionado, 1);
    tick();
    // 4 + 0.25 × 16 = 8.
    EXPECT_DOUBLE_EQ(chart->spots().last().y(), 8.0);  // 25 % of 4…20 mA
    // Points at the newest spot, the last index being the size less one. The tooltip stays open,
    // and the check after the switch back reads it again without pointing anew.
    chart->pointAt(static_cast<int>(chart->spots().size()) - 1);
    EXPECT_TRUE(chart->shownTooltip().endsWith(QStringLiteral("  8.000 mA")))
        << chart->shownTooltip().toStdString();

    // The chart need not wait for the tick: it takes the chosen series at once.
    items[0]->trigger();
    EXPECT_EQ(menu->text(), QStringLiteral("Indicação"));
    EXPECT_TRUE(chart->shownTooltip().endsWith(QStringLiteral("  25.0 °C")))
        << chart->shownTooltip().toStdString();
}

}  // namespace
}  // namespace qlx::ui::shell_testing
