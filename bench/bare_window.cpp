// The reference for the desktop tool's start-up and memory: a QApplication with the Fusion style
// and one empty QWidget shown at the tool's window size, nothing else.
// scripts/measure_performance.sh runs it on the same display as the tool and measures it the same
// way: its first paint from the launch instant in QLX_LAUNCH_NS (as bench/startup_probe does), and
// its peak resident memory (VmHWM) after as many seconds as the tool polls.
//   QLX_LAUNCH_NS=$(date +%s%N) bare_window [seconds]   (without seconds: quits once painted)
#include <QApplication>
#include <QEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double millisecondsSince(long long launchNs) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return static_cast<double>(now - launchNs) / 1e6;
}

// A paint is taken as done when the event loop comes back after the paint event.
class FirstPaint : public QObject {
  public:
    FirstPaint(long long launchNs, bool quitWhenPainted)
        : launchNs_(launchNs), quitWhenPainted_(quitWhenPainted) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, [this] {
                if (launchNs_ > 0) {
                    std::printf("bare-window: first-paint %.1f\n", millisecondsSince(launchNs_));
                }
                std::puts("bare-window: painted");
                std::fflush(stdout);
                if (quitWhenPainted_) {
                    QApplication::quit();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    long long launchNs_;
    bool quitWhenPainted_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const char* launch = std::getenv("QLX_LAUNCH_NS");
    const long long launchNs = launch != nullptr ? std::atoll(launch) : 0;
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const bool runFor = argc > 1;
    FirstPaint watch(launchNs, !runFor);
    QWidget window;
    window.installEventFilter(&watch);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(1024, 768);
    window.show();
    if (runFor) {
        const int seconds = QString::fromLocal8Bit(argv[1]).toInt();
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    }
    return QApplication::exec();
}
