// Starts the application as `qlx4200-toolkit --demo` does and reports, from inside, when the
// window was first painted and when the home page was first painted, in milliseconds since the
// launch instant given in QLX_LAUNCH_NS (ns since the epoch, taken by the caller right before
// starting this program), then quits. Used by scripts/measure_performance.sh under Xvfb.
//   QLX_LAUNCH_NS=$(date +%s%N) startup_probe [-platform xcb]
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app_services.h"
#include "demo_board.h"
#include "home_page.h"
#include "my_app.h"
#include "navigator.h"
#include "serial_management.h"

namespace {

double millisecondsSince(long long launchNs) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return static_cast<double>(now - launchNs) / 1e6;
}

// Notes the first paint of the window and the first paint inside the home page. A paint is
// taken as done when the event loop comes back after the paint event (the frame is flushed).
class PaintWatch : public QObject {
  public:
    PaintWatch(QWidget* window, long long launchNs) : window_(window), launchNs_(launchNs) {}

    void homePageShown(QWidget* page) {
        if (homePage_.isNull() && qobject_cast<qlx::ui::HomePage*>(page) != nullptr) {
            homePage_ = page;
            homeShownMs_ = millisecondsSince(launchNs_);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (firstPaintMs_ < 0 && widget->window() == window_) {
            firstPaintMs_ = 0;  // pending
            QTimer::singleShot(0, this, [this] { firstPaintMs_ = millisecondsSince(launchNs_); });
        }
        if (homePaintMs_ < 0 && !homePage_.isNull() &&
            (widget == homePage_ || homePage_->isAncestorOf(widget))) {
            homePaintMs_ = 0;  // pending
            QTimer::singleShot(0, this, [this] {
                homePaintMs_ = millisecondsSince(launchNs_);
                std::printf("startup: first-paint %.1f\n", firstPaintMs_);
                std::printf("startup: home-page-shown %.1f\n", homeShownMs_);
                std::printf("startup: home-page-painted %.1f\n", homePaintMs_);
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return false;
    }

  private:
    QWidget* window_;
    long long launchNs_;
    QPointer<QWidget> homePage_;
    double firstPaintMs_ = -1;
    double homeShownMs_ = -1;
    double homePaintMs_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    const char* launch = std::getenv("QLX_LAUNCH_NS");
    const long long launchNs = launch != nullptr ? std::atoll(launch) : 0;
    if (launchNs <= 0) {
        std::fputs("set QLX_LAUNCH_NS to the launch instant (date +%s%N)\n", stderr);
        return 2;
    }

    // Where the time before the first frame goes.
    const double enteredMainMs = millisecondsSince(launchNs);
    QApplication app(argc, argv);
    qlx::ui::MyApp::configure(app);
    const double applicationMs = millisecondsSince(launchNs);

    qlx::ui::AppConfig config;
    qlx::ui::useDemoBoard(config);
    // An empty journal folder: recordings the user's own runs left behind are not offered here.
    const QTemporaryDir journalFolder;
    config.journalFolder = journalFolder.path();

    qlx::ui::MyApp shell(config);
    qlx::SerialManagement(config.backend, config.replyTimeoutMs).searchPorts();

    PaintWatch watch(shell.window(), launchNs);
    app.installEventFilter(&watch);
    QObject::connect(shell.navigator(), &qlx::ui::Navigator::topChanged, &watch,
                     [&watch](QWidget* page) { watch.homePageShown(page); });
    const double windowBuiltMs = millisecondsSince(launchNs);
    shell.show();
    std::printf("startup: main %.1f\n", enteredMainMs);
    std::printf("startup: application-ready %.1f\n", applicationMs);
    std::printf("startup: window-built %.1f\n", windowBuiltMs);
    std::printf("startup: window-shown %.1f\n", millisecondsSince(launchNs));
    std::fflush(stdout);

    QTimer::singleShot(20000, &app, [] {
        std::fputs("startup: the home page was not painted within 20 s\n", stderr);
        QApplication::exit(1);
    });
    return QApplication::exec();
}
