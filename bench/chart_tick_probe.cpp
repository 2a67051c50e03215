// The chart's cost per polling tick: a processed sample taken into the series, the history and a
// running recording, the chart redrawn from its window and painted, in the 60-sample view and in
// the longer windows over a full hour (and a day's recording, and shorter ones drawing the same
// picture from fewer rows). Prints the process CPU time per tick and the part of it the painting
// took.
// Run: build-bench/bench/chart_tick_probe [ticks [window [last-frame.png]]]
#include <sys/resource.h>
#include <time.h>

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
#include "demo_board_setup.h"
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

// Finer than getrusage's, for the painting's part of a tick.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct TickCost {
    double totalUs = 0.0;
    double paintUs = 0.0;
};

// A live reply: the single-precision value as 8 hexadecimal digits.
QString replyOf(float value) {
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QStringLiteral("%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper();
}

// A sawtooth from 25 to 85 °C, one tooth every `toothSeconds`.
float valueAt(int second, int toothSeconds) {
    return 25.0F +
           60.0F * static_cast<float>(second % toothSeconds) / static_cast<float>(toothSeconds);
}

TickCost costPerTick(qlx::ChartWindow window, int historySeconds, int toothSeconds, bool recording,
                     int ticks, const QString& lastFrame) {
    qlx::bench::configureDemoBoard();
    auto& s = qlx::deviceState();
    s.chartWindow = window;
    QDateTime now = QDateTime::currentDateTime().addSecs(-historySeconds);
    if (recording) {
        qlx::toggleRecording(now);
    }
    for (int second = 0; second < historySeconds; ++second) {
        qlx::state::applyLiveValue(replyOf(valueAt(second, toothSeconds)), now);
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
    double painting = 0.0;
    const double before = cpuSeconds();
    for (int tick = 0; tick < ticks; ++tick) {
        qlx::state::applyLiveValue(replyOf(valueAt(historySeconds + tick, toothSeconds)), now);
        view.updateChart();
        const double paintFrom = processCpuSeconds();
        paint();
        painting += processCpuSeconds() - paintFrom;
        now = now.addSecs(1);
    }
    TickCost cost;
    cost.totalUs = (cpuSeconds() - before) / ticks * 1e6;
    cost.paintUs = painting / ticks * 1e6;
    if (!lastFrame.isEmpty()) {
        frame.save(lastFrame);
    }
    return cost;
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
        int toothSeconds;
        bool recording;
    };
    const Case cases[] = {
        {"60 samples", qlx::ChartWindow::lastSixtySamples, 3600, 600, false},
        {"10 minutes", qlx::ChartWindow::tenMinutes, 3600, 600, false},
        {"1 hour", qlx::ChartWindow::oneHour, 3600, 600, false},
        {"whole recording of 24 h", qlx::ChartWindow::wholeRecording, 86'400, 600, true},
        // The day's picture (144 teeth) from fewer rows: its painting should cost the same.
        {"whole recording of 1 h", qlx::ChartWindow::wholeRecording, 3600, 25, true},
        {"whole recording of 6 h", qlx::ChartWindow::wholeRecording, 21'600, 150, true},
    };
    // A second argument picks one window by its name's start ("1 hour").
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // A third names a PNG file for the last frame drawn.
    const QString lastFrame = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    for (const Case& c : cases) {
        if (!only.isEmpty() && !QString::fromLatin1(c.name).startsWith(only)) {
            continue;
        }
        const TickCost cost =
            costPerTick(c.window, c.historySeconds, c.toothSeconds, c.recording, ticks, lastFrame);
        std::printf("chart tick: %-24s %8.0f us CPU per tick, of which painting %6.0f us\n", c.name,
                    cost.totalUs, cost.paintUs);
    }
    return 0;
}
