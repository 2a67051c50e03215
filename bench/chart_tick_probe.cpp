// The chart's cost per polling tick: a processed sample taken into the series, the history and a
// running recording, the chart redrawn from its window and painted, in the 60-sample view and in
// the longer windows over a full hour (and a day's recording). Prints the process CPU time per
// tick. Run: build-bench/bench/chart_tick_probe [ticks [window [last-frame.png]]]
#include <sys/resource.h>

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app_services.h"
#include "chart.h"
#include "global_variables.h"
#include "live_sample.h"
#include "recording.h"
#include "sensor_ranges.h"
#include "timer_function.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The demo board's set-up: K thermocouple, 4...20 mA, range 0 to 100 °C.
void configureDemoBoard() {
    qlx::resetDeviceState();
    auto& s = qlx::deviceState();
    s.tipoDeEntradaPLACA = 3;
    s.tipoDeSaidaPLACA = 0;
    s.faixaMinimaPLACA = 0.0;
    s.faixaMaximaPLACA = 100.0;
    qlx::setIndicationUnity();
    qlx::updateIndicationOutputMaxMin(true);
    qlx::updateRetransmissionOutputMaxMin();
    qlx::updateIntervaloGraficoRetransmissao();
}

// A live reply: the single-precision value as 8 hexadecimal digits.
QString replyOf(float value) {
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QStringLiteral("%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper();
}

double microsecondsPerTick(qlx::ChartWindow window, int historySeconds, bool recording, int ticks,
                           const QString& lastFrame) {
    configureDemoBoard();
    auto& s = qlx::deviceState();
    s.chartWindow = window;
    QDateTime now = QDateTime::currentDateTime().addSecs(-historySeconds);
    if (recording) {
        qlx::toggleRecording(now);
    }
    for (int second = 0; second < historySeconds; ++second) {
        qlx::state::applyLiveValue(replyOf(25.0F + static_cast<float>(second % 600) / 10.0F), now);
        now = now.addSecs(1);
    }
    auto services = std::make_shared<qlx::ui::AppServices>();
    // The home page's chart box at 1024 x 768.
    qlx::ui::TimerFunction view(services, 686, 384);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&view, &frame] {
        QPainter painter(&frame);
        view.render(&painter);
    };
    view.updateChart();
    paint();  // lays it out once
    const double before = cpuSeconds();
    for (int tick = 0; tick < ticks; ++tick) {
        qlx::state::applyLiveValue(replyOf(25.0F + static_cast<float>(tick % 600) / 10.0F), now);
        view.updateChart();
        paint();
        now = now.addSecs(1);
    }
    const double perTick = (cpuSeconds() - before) / ticks * 1e6;
    if (!lastFrame.isEmpty()) {
        frame.save(lastFrame);
    }
    return perTick;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 300;
    struct Case {
        const char* name;
        qlx::ChartWindow window;
        int historySeconds;
        bool recording;
    };
    const Case cases[] = {
        {"60 samples", qlx::ChartWindow::lastSixtySamples, 3600, false},
        {"10 minutes", qlx::ChartWindow::tenMinutes, 3600, false},
        {"1 hour", qlx::ChartWindow::oneHour, 3600, false},
        {"whole recording of 24 h", qlx::ChartWindow::wholeRecording, 86'400, true},
    };
    // A second argument picks one window by its name's start ("1 hour").
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // A third names a PNG file for the last frame drawn.
    const QString lastFrame = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    for (const Case& c : cases) {
        if (!only.isEmpty() && !QString::fromLatin1(c.name).startsWith(only)) {
            continue;
        }
        std::printf("chart tick: %-24s %8.0f us CPU per tick\n", c.name,
                    microsecondsPerTick(c.window, c.historySeconds, c.recording, ticks, lastFrame));
    }
    return 0;
}
