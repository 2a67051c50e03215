// The application: its settings, the window with its theme, and its first page.
#include "my_app.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "bench_band.h"
#include "chart_exports.h"
#include "initialization_screen.h"
#include "leftover_recordings.h"
#include "navigator.h"
#include "page_flow.h"
#include "page_scroller.h"
#include "passing_notice.h"
#include "qt_translations.h"
#include "record_save_step.h"
#include "recording_guard.h"
#include "shared_styles.h"
#include "theme.h"
#include "window_fit.h"

namespace qlx::ui {

void MyApp::configure(QApplication& app) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("qlx4200-toolkit"));
    // No display name: on X11 Qt appends it to every window title ("… — QLX-4200 Toolkit").
    QApplication::setApplicationVersion(QStringLiteral(QLX_VERSION));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The standard dialogs speak Portuguese like the rest of the tool; without the file, English.
    installQtTranslations();
    app.setWindowIcon(QIcon(assetPath(QStringLiteral("logo_korvan/logo_korvan.png"))));
}

MyApp::MyApp(const AppConfig& config) : config_(config), window_(std::make_unique<QWidget>()) {
    window_->setWindowTitle(kWindowTitle);
    window_->setMinimumSize(kLaidOutWindowSize);
    // On a screen too small for it, the window is made smaller (title bar included) and a page
    // that does not fit scrolls, so every button stays reachable.
    new WindowFit(window_.get());
    // Dialogs opened from the window take its palette too.
    window_->setAttribute(Qt::WA_WindowPropagation);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Bench mode's results, over every page; hidden until bench mode starts.
    auto* benchBand = new BenchBand(window_.get());
    benchBand->hide();
    layout->addWidget(benchBand);
    // Where a recording or an export went is said without holding anything up, in a row of its
    // own above the pages: they give its height out of their live values and chart, as for the
    // band, so the controls below stay where they were and none is ever covered.
    auto* savedNotice = new PassingNotice(window_.get());
    layout->addWidget(savedNotice, 0, Qt::AlignHCenter);
    auto* scroller = new PageScroller(window_.get());
    navigator_ = new Navigator(scroller);
    scroller->setPages(navigator_);
    layout->addWidget(scroller, 1);
    pageFlow_ = new PageFlow(*navigator_);
    pageFlow_->setBenchBand(benchBand);
    pageFlow_->watchClose(window_.get());
    new ThemeFollower(window_.get());
    // One set of the recordings' keepers for the window and every page in it.
    config_.recordings = recordingsFor(config_);
    config_.recordings.guard->watchClose(window_.get());
    QObject::connect(config_.recordings.saveStep.get(), &RecordSaveStep::saved, savedNotice,
                     &PassingNotice::showText);
    QObject::connect(config_.recordings.leftovers.get(), &LeftoverRecordings::saved, savedNotice,
                     &PassingNotice::showText);
    QObject::connect(config_.recordings.exports.get(), &ChartExports::saved, savedNotice,
                     &PassingNotice::showText);
}

MyApp::~MyApp() = default;

void MyApp::show() {
    if (navigator_->count() == 0) {
        navigator_->push(pageFlow_->startupScreen(config_));
    }
    window_->show();
}

}  // namespace qlx::ui
