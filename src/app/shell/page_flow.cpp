// Which page follows what a page reports.
#include "page_flow.h"

#include <QEvent>
#include <QFileInfo>
#include <utility>

#include "bench_band.h"
#include "bench_mode.h"
#include "bench_question.h"
#include "bench_summary.h"
#include "board_config_page.h"
#include "board_disconnected_page.h"
#include "chart_series.h"
#include "connection_failure_page.h"
#include "connection_page.h"
#include "console.h"
#include "device_config_state.h"
#include "global_variables.h"
#include "history_service.h"
#include "home_page.h"
#include "info_and_warranty_page.h"
#include "initialization_screen.h"
#include "live_sample.h"
#include "navigator.h"
#include "on_duty.h"
#include "recording_guard.h"
#include "timer_function.h"

namespace qlx::ui {

namespace {

// The board as the band names it: a simulated board's, whose writes go to the demonstration
// history, as "KV420012345678 (simulada)".
QString bandBoardName(const QString& serialNumber, const AppServices& services) {
    // Without a history service the board is named as a real one, by its serial number alone.
    const bool simulated = services.history && services.history->history().simulatedBoard();
    return simulated ? serialNumber + QStringLiteral(" (simulada)") : serialNumber;
}

}  // namespace

// The navigator becomes the QObject parent and deletes the flow, so nobody else may delete it.
PageFlow::PageFlow(Navigator& navigator) : QObject(&navigator), navigator_(navigator) {}

// The band is optional: until it is set, bench mode still runs and its messages go to the console
// only. The three buttons lead to leaving bench mode, choosing the report folder and saving the
// summary.
void PageFlow::setBenchBand(BenchBand* band) {
    benchBand_ = band;
    QObject::connect(band, &BenchBand::leaveRequested, this, &PageFlow::leaveBench);
    QObject::connect(band, &BenchBand::reportFolderRequested, this, &PageFlow::chooseReportFolder);
    QObject::connect(band, &BenchBand::summaryRequested, this, &PageFlow::saveShiftSummary);
}

// Makes the first page and ties the flow to its services. When its connection attempt completes,
// the screen is replaced by the page for the resulting state, and only then does bench mode get
// its question and its board.
InitializationScreen* PageFlow::startupScreen(const AppConfig& config) {
    auto* screen = new InitializationScreen(config);
    // Held weakly: each later use locks it and gives up quietly when the services are gone.
    services_ = screen->services();
    // Bench mode may have been started before this screen existed, when there were no services to
    // take the setting, so it is applied again here.
    setGiveUpOnSilentBoards(bench_ != nullptr);
    watchBoardPorts(screen->services());
    QObject::connect(screen, &InitializationScreen::attemptCompleted, this, [this, screen] {
        // Copied before replaceTop takes the screen away, so the steps below do not depend on the
        // screen.
        const AppServicesPtr services = screen->services();
        navigator_.replaceTop(pageFor(deviceState().estadoDaConexao, services));
        // Still toAsk here means startBench ran before any page could carry the question.
        if (bench_ != nullptr && benchStart_ == BenchStart::toAsk) {
            askToStartBench();
        }
        // Comes after the question has been put. As that does not block, a board found at start-up
        // is normally held by configureOnBench until the answers are in.
        boardConnected(services);
    });
    return screen;
}

// Only the connected and failed states have pages of their own; any other value falls to the
// disconnected page.
QWidget* PageFlow::pageFor(qint64 estadoDaConexao, const AppServicesPtr& services) {
    switch (estadoDaConexao) {
        case enumIndex(ListaEstadosDaConexao::conectada):
            return homePage(services);
        case enumIndex(ListaEstadosDaConexao::falhaNaConexao):
            return failurePage(services);
        default:
            return disconnectedPage(services);
    }
}

void PageFlow::openWarranty() {
    auto* page = new PaginaDeGarantia;
    QObject::connect(page, &PaginaDeGarantia::backRequested, this, [this] { navigator_.pop(); });
    navigator_.push(page);
}

void PageFlow::follow(MenuParteInformacoesGarantia* page) {
    QObject::connect(page, &MenuParteInformacoesGarantia::warrantyRequested, this,
                     &PageFlow::openWarranty);
}

void PageFlow::watchBoardPorts(const AppServicesPtr& services) {
    QObject::connect(services->link.get(), &SerialLink::boardPortAppeared, this,
                     [this](const QString& port) {
                         // Null unless a connection page is on top, in which case a new port
                         // starts an attempt. On other pages the port is ignored here.
                         auto* page = qobject_cast<ConnectionPage*>(navigator_.top());
                         // The band names the new board at once, never the last one's verdict.
                         if (page != nullptr && bench_ != nullptr && !bench_->running()) {
                             showOnBench(QStringLiteral("Placa em %1: conectando…").arg(port),
                                         BenchBand::Shade::waiting);
                         }
                         if (page != nullptr) {
                             page->connectAutomatically(port);
                         }
                     });
    // An unplugged board is the bench's normal course, not a fault.
    QObject::connect(services->link.get(), &SerialLink::boardPortVanished, this, [this] {
        // A board held for the bench's opening questions is gone with its port; keeping it would
        // start a configuration for a board no longer plugged in.
        heldBoard_.reset();
        if (bench_ != nullptr && !bench_->running()) {
            showOnBench(QStringLiteral("Placa removida — aguardando a próxima"),
                        BenchBand::Shade::waiting);
        }
    });
}

// Writes one console line and then updates the band with the current counts. The line breaks are
// flattened on a copy, so "A\nB" is logged as "A | B" while the band keeps both lines. Without a
// bench it does nothing, because the counts come from it.
void PageFlow::showOnBench(const QString& text, BenchBand::Shade shade) {
    if (bench_ == nullptr) {
        return;
    }
    // In the diagnostic log too: which board was told what, for support.
    consoleLine(QStringLiteral("Bench band: ") +
                QString(text).replace(QLatin1Char('\n'), QStringLiteral(" | ")));
    if (benchBand_ != nullptr) {
        benchBand_->showResult(text, shade, bench_->counts());
    }
}

// Does nothing before the start-up screen has supplied the services; startupScreen makes up for
// that.
void PageFlow::setGiveUpOnSilentBoards(bool giveUp) const {
    if (const AppServicesPtr services = services_.lock()) {
        services->giveUpOnSilentBoards = giveUp;
    }
}

// Builds and wires a home page but does not show it: the caller navigates to it. The page is also
// remembered in home_, which benchFinished uses to refresh it.
HomePage* PageFlow::homePage(const AppServicesPtr& services) {
    auto* page = new HomePage(services);
    home_ = page;
    follow(page->informationPage());
    QObject::connect(page->configPage(), &MenuParteIndicacao::benchModeRequested, this,
                     [this, services](const ConfigProfile& profile, bool withName) {
                         // Refused while a board is being configured; the running bench must then
                         // stay as it is. Starting comes before handing over the board, since
                         // startBench clears any held one.
                         if (!startBench(profile, withName)) {
                             return;
                         }
                         // The board on screen first, as the device state holds it.
                         const DeviceState& state = deviceState();
                         // Usually only holds the board: the bench has just been started, and
                         // nothing is written until its questions are accepted.
                         configureOnBench(services, BenchBoard{services->link->portNameStr(),
                                                               state::boardConfiguration(state),
                                                               state::boardIdentity(state), true});
                     });
    // Passes the page that lost the link, so the failure page follows that one.
    QObject::connect(page->timerFunction(), &TimerFunction::connectionLost, this,
                     [this, page, services] { navigateToPage(failurePage(services), page); });
    return page;
}

PaginaDePlacaDesconectada* PageFlow::disconnectedPage(const AppServicesPtr& services) {
    auto* page = new PaginaDePlacaDesconectada(services);
    QObject::connect(page, &ConnectionPage::attemptEnded, this,
                     [this, page, services](ConnectionOutcome outcome) {
                         // The flag tells attemptEnded that the disconnected page is already
                         // showing, so finding no board again needs no new page.
                         attemptEnded(page, true, outcome, services);
                     });
    return page;
}

PaginaDeFalhaNaConexao* PageFlow::failurePage(const AppServicesPtr& services) {
    auto* page = new PaginaDeFalhaNaConexao(services);
    QObject::connect(page, &ConnectionPage::attemptEnded, this,
                     [this, page, services](ConnectionOutcome outcome) {
                         attemptEnded(page, false, outcome, services);
                     });
    return page;
}

// Picks the next page from the outcome and the page that made the attempt. No board leads from the
// failure page to the disconnected one; a failed read leads the other way; in both cases a page
// that already fits stays. Success leads to the home page. Independently of the page change, an
// attempt that found a board is then passed to bench mode.
void PageFlow::attemptEnded(ConnectionPage* page, bool fromDisconnectedPage,
                            ConnectionOutcome outcome, const AppServicesPtr& services) {
    switch (outcome) {
        case ConnectionOutcome::noBoard:
            if (!fromDisconnectedPage) {
                navigateToPage(disconnectedPage(services), page);
            }
            break;
        case ConnectionOutcome::connected:
            // An attempt can end after its page has been left; it must not then pull the user to
            // another page.
            if (isShownPage(page)) {
                HomePage* home = homePage(services);
                navigateToPage(home, page);
                // Told after the navigation, with the new home page already in place.
                services->recordings.guard->boardConnected(home);
            }
            break;
        case ConnectionOutcome::configReadFailed:
            if (fromDisconnectedPage && isShownPage(page)) {
                navigateToPage(failurePage(services), page);
            }
            break;
    }
    if (outcome != ConnectionOutcome::noBoard) {
        boardConnected(services);
    }
}

// Replaces any idle bench with a new one for `profile` and returns false, changing nothing, if the
// present one is busy. Called from the command line before a page exists or from the home page's
// settings; the opening question is put at once only in the second case. No board is written to
// until benchStart_ reaches accepted.
bool PageFlow::startBench(const ConfigProfile& profile, bool withName) {
    if (bench_ != nullptr && bench_->running()) {
        // A board's turn is on the wire: the bench it belongs to keeps it, or its outcome and
        // its entry in the history would go with it.
        consoleLine(QStringLiteral("Bench mode busy with a board: not started again"));
        return false;
    }
    // Deleting null is harmless. An old bench takes its pending questions with it: their QPointers
    // turn null and late answers are dropped.
    delete bench_;
    bench_ = new BenchMode(profile, withName, this);
    // The services are those of the last board handed over; if they are gone, the result is not
    // shown.
    QObject::connect(bench_, &BenchMode::finished, this, [this](const BenchResult& result) {
        if (const AppServicesPtr services = benchServices_.lock()) {
            benchFinished(result, services);
        }
    });
    // Back to the first stage, with no board left over from an earlier bench, so acceptance of an
    // old profile never carries over to the new one.
    benchStart_ = BenchStart::toAsk;
    heldBoard_.reset();
    setGiveUpOnSilentBoards(true);
    if (benchBand_ != nullptr) {
        benchBand_->showProfile(profile.origin.fileName, profile.origin.sha256);
        benchBand_->setLeaveEnabled(true);
        benchBand_->show();
    }
    showOnBench(QStringLiteral("Modo bancada: confira os campos do perfil"),
                BenchBand::Shade::waiting);
    // From the start-up, the question waits for the first page; from a page, it comes now.
    if (navigator_.count() > 0 &&
        qobject_cast<InitializationScreen*>(navigator_.top()) == nullptr) {
        askToStartBench();
    }
    return true;
}

// First of two questions: the profile here, then who is on duty. benchStart_ moves to asked before
// the question opens, so the start-up path does not put it twice.
void PageFlow::askToStartBench() {
    const AppServicesPtr services = services_.lock();
    if (!services || bench_ == nullptr) {
        return;
    }
    benchStart_ = BenchStart::asked;
    services->askList(&navigator_, benchStartQuestion(bench_->profile(), bench_->withName()),
                      [this, asking = QPointer<BenchMode>(bench_)](int button) {
                          // Two checks: the QPointer is null once that bench was deleted, even if
                          // a new one sits at the same address, and the comparison makes sure it
                          // is still the current one.
                          if (asking.isNull() || asking != bench_) {
                              return;  // left or started again meanwhile
                          }
                          // Button 0 accepts; every other answer, Esc included if it maps
                          // elsewhere, leaves bench mode.
                          if (button != 0) {
                              leaveBench();
                              return;
                          }
                          askWhoIsOnBench();
                      });
}

// Second question. benchStart_ stays at asked meanwhile, so boards that connect now are still
// held.
void PageFlow::askWhoIsOnBench() {
    const AppServicesPtr services = services_.lock();
    if (!services || bench_ == nullptr) {
        return;
    }
    // A shift starts here: asked each time, the session's answer proposed; Esc leaves bench mode.
    askOnDuty(services, &navigator_, [this, asking = QPointer<BenchMode>(bench_)](bool answered) {
        if (asking.isNull() || asking != bench_) {
            return;
        }
        if (!answered) {
            leaveBench();
            return;
        }
        startBenchTurns();
    });
}

// Opens the bench for writing once both questions are answered.
void PageFlow::startBenchTurns() {
    // Must come before configureOnBench below, which would otherwise put the board back on hold.
    benchStart_ = BenchStart::accepted;
    showOnBench(QStringLiteral("Modo bancada: conecte uma placa"), BenchBand::Shade::waiting);
    const AppServicesPtr held = benchServices_.lock();
    if (heldBoard_ && held) {
        // Emptied as it is taken, so the same board cannot be started a second time from here.
        const BenchBoard board = *std::exchange(heldBoard_, std::nullopt);
        configureOnBench(held, board);
    }
}

// Refuses while a board is being configured, as its result is still to come.
void PageFlow::leaveBench() {
    if (bench_ == nullptr || bench_->running()) {
        return;
    }
    // Left at once; a session that configured boards is summed up after.
    const bool anyBoard = !bench_->results().isEmpty();
    // The summary and the folder are copied out first, because endBench deletes the bench that
    // holds them.
    const ShiftSummary summary = benchSummary(*bench_);
    const QString folder = bench_->reportFolder();
    endBench();
    if (anyBoard) {
        // bench_ is null by now, so the outcome of this save goes to the console and not to the
        // hidden band.
        saveSummary(summary, folder, {});
    }
}

// Lets the user pick where the bench's reports go. Cancelling gives an empty text and keeps the
// folder in use; an answer meant for a bench that has since ended is ignored too.
void PageFlow::chooseReportFolder() {
    const AppServicesPtr services = services_.lock();
    if (!services || bench_ == nullptr || !services->chooseFolder) {
        return;
    }
    services->chooseFolder(&navigator_,
                           [this, asking = QPointer<BenchMode>(bench_)](const QString& folder) {
                               if (folder.isEmpty() || asking.isNull() || asking != bench_) {
                                   return;
                               }
                               bench_->setReportFolder(folder);
                               consoleLine(QStringLiteral("Bench reports go to ") + folder);
                               if (benchBand_ != nullptr) {
                                   benchBand_->showReportFolder(folder);
                               }
                           });
}

void PageFlow::saveShiftSummary() {
    if (bench_ != nullptr) {
        saveSummary(benchSummary(*bench_), bench_->reportFolder(), {});
    }
}

// Saves at once into `folder` when there is one, and otherwise asks for a path without blocking.
// `done` runs after either way, also when the dialog is cancelled, so it means "answered" and not
// "saved". `summary` is a copy, so the bench may be deleted while the dialog is open.
void PageFlow::saveSummary(const ShiftSummary& summary, const QString& folder,
                           std::function<void()> done) {
    const AppServicesPtr services = services_.lock();
    if (!services || summarySaving_) {
        return;
    }
    // Reads bench_ when it is called, not when it is made: the bench may have ended while the
    // dialog was open, and then only the console line is left.
    const auto told = [this](const SummarySave& saved) {
        consoleLine(QStringLiteral("Bench band: ") + saved.text);
        if (bench_ != nullptr && benchBand_ != nullptr) {
            benchBand_->showResult(
                saved.text, saved.saved ? BenchBand::Shade::verified : BenchBand::Shade::failed,
                bench_->counts());
        }
    };
    if (!folder.isEmpty()) {
        told(saveSummaryIntoFolder(folder, summary));
        if (done) {
            done();
        }
        return;
    }
    // Set before the dialog opens. It keeps a second summary from being started and makes
    // eventFilter hold the window open until the answer comes.
    summarySaving_ = true;
    const SaveDialog dialog{QStringLiteral("Salvar resumo do turno"),
                            summaryFileName(QDateTime::currentDateTimeUtc()),
                            QStringLiteral("pdf")};
    services->chooseSummaryPath(
        &navigator_, dialog, [this, summary, told, done = std::move(done)](const QString& chosen) {
            // Cleared before `done`, which may close the window: eventFilter would refuse that
            // close while the flag is still set.
            summarySaving_ = false;
            if (!chosen.isEmpty()) {
                told(saveSummaryAt(chosen, summary));
            }
            if (done) {
                done();
            }
        });
}

// Installs the event filter through which the flow can delay the window's closing for an unsaved
// shift summary.
void PageFlow::watchClose(QWidget* window) {
    window_ = window;
    window->installEventFilter(this);
}

// Looks only at the watched window's close. With board results to sum up, it ends the bench and
// then either saves into the report folder and lets the close go on, or cancels the close, asks
// for a path and closes again afterwards.
bool PageFlow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::Close) {
        return QObject::eventFilter(watched, event);
    }
    if (summarySaving_) {
        event->ignore();  // the summary's dialog is open; the window closes once it is answered
        return true;
    }
    // Nothing to sum up, or a board still in progress: the close takes its usual course.
    if (bench_ == nullptr || bench_->running() || bench_->results().isEmpty()) {
        return QObject::eventFilter(watched, event);
    }
    const ShiftSummary summary = benchSummary(*bench_);
    const QString folder = bench_->reportFolder();
    // Ending the bench here is what lets the second close through: it finds bench_ null and passes
    // the check above. The data needed was copied first.
    endBench();
    if (!folder.isEmpty()) {
        saveSummary(summary, folder, {});
        return QObject::eventFilter(watched, event);
    }
    // The summary's dialog first; the window closes once it is answered.
    event->ignore();
    saveSummary(summary, folder, [this] {
        // The window may be gone by the time the dialog is answered.
        if (!window_.isNull()) {
            window_->close();
        }
    });
    return true;
}

// Drops the bench and resets everything startBench set: the stage, the held board, the
// silent-board setting and the band. A running bench is left alone, so callers cannot delete it in
// the middle of a board.
void PageFlow::endBench() {
    if (bench_ == nullptr || bench_->running()) {
        return;
    }
    consoleLine(QStringLiteral("Bench mode left"));
    delete bench_;
    bench_ = nullptr;
    benchStart_ = BenchStart::toAsk;
    heldBoard_.reset();
    setGiveUpOnSilentBoards(false);
    if (benchBand_ != nullptr) {
        benchBand_->hide();
    }
}

// Hands the board of the last attempt to the bench. An attempt that read a usable board gives a
// BenchBoard to configure; one without is counted as silent and named on the band by its port.
void PageFlow::boardConnected(const AppServicesPtr& services) {
    // No port was found (the start-up attempt with no board in the socket): no board to name.
    if (bench_ == nullptr || !services->lastRead) {
        return;
    }
    if (const std::optional<BenchBoard> board = benchBoardOfLastAttempt(*services)) {
        configureOnBench(services, *board);
        return;
    }
    // Read nothing it answered: its port is closed already, and the band says which board.
    bench_->countSilentConnection();
    showOnBench(
        QStringLiteral("Placa em %1 não responde; porta liberada").arg(services->lastAttemptedPort),
        BenchBand::Shade::failed);
}

// Needs a bench: bench_ is used unchecked, so callers test it first. Depending on the stage, the
// board is either put on hold or configured now.
void PageFlow::configureOnBench(const AppServicesPtr& services, const BenchBoard& board) {
    if (bench_->running()) {
        return;  // one board at a time
    }
    // Stored before the stage is checked, since startBenchTurns needs these services along with
    // the held board.
    benchServices_ = services;
    if (benchStart_ != BenchStart::accepted) {
        // Only one board is held, so a later one replaces it.
        heldBoard_ = board;  // nothing written before the answer
        return;
    }
    showOnBench(
        QStringLiteral("%1: configurando…")
            .arg(bandBoardName(board.identity.at(fieldIndex(IdentityField::serialNumber)).trimmed(),
                               *services)),
        BenchBand::Shade::waiting);
    if (benchBand_ != nullptr) {
        // Leaving is blocked during the board's turn; benchFinished enables it again.
        benchBand_->setLeaveEnabled(false);
    }
    // Who works the bench, for the shift summary, as asked at bench mode's start.
    bench_->setOperator(services->operatorName, services->workOrder);
    bench_->configure(services, board);
}

// Reports a finished board on the band and brings the pages in line with it: a board that has
// become readable gets a new home page, and a home page already showing is refreshed.
void PageFlow::benchFinished(const BenchResult& result, const AppServicesPtr& services) {
    const QString board = bandBoardName(result.serialNumber, *services);
    // The first line always gives the verdict; warnings and the report's fate follow, each on a
    // line of its own.
    QStringList lines{result.verified()
                          ? QStringLiteral("%1: configurada e verificada").arg(board)
                          : QStringLiteral("%1: falhou: %2").arg(board, result.failure)};
    for (const QString& warning : result.versionWarnings) {
        lines.append(QStringLiteral("Aviso: ") + warning);
    }
    if (!result.historyWarning.isEmpty()) {
        lines.append(result.historyWarning);
    }
    // A report problem takes precedence: the file name is given only when there was none.
    if (!result.reportProblem.isEmpty()) {
        lines.append(QStringLiteral("Relatório não gravado: %1 — placa não concluída")
                         .arg(result.reportProblem));
    } else if (!result.reportPath.isEmpty()) {
        lines.append(QStringLiteral("Relatório: ") + QFileInfo(result.reportPath).fileName());
    }
    // The wording above goes by verified(), the shade by done(): two separate checks of the
    // result.
    showOnBench(lines.join(QLatin1Char('\n')),
                result.done() ? BenchBand::Shade::verified : BenchBand::Shade::failed);
    if (benchBand_ != nullptr) {
        benchBand_->setLeaveEnabled(true);
    }
    // A factory-fresh board that now reads plausibly is connected: on to the home page.
    if (result.reread && result.reread->plausible && (home_.isNull() || !isShownPage(home_))) {
        // Set before the home page is built, together with clearing the old chart points and live
        // values, so the page does not start from the previous connection's data.
        deviceState().estadoDaConexao = enumIndex(ListaEstadosDaConexao::conectada);
        cleanChartSpots();
        state::forgetLiveValues();
        if (QWidget* shown = navigator_.top()) {
            HomePage* home = homePage(services);
            navigateToPage(home, shown);
            // Connected like any other board: a recording goes on only with its own board.
            services->recordings.guard->boardConnected(home);
        }
        // The new home page was built from the current state, so the refresh below is only for one
        // that was already showing.
        return;
    }
    if (!home_.isNull() && isShownPage(home_)) {
        home_->configPage()->showEditedValues();
        // Without a read-back there is no write outcome to show on the page; the band has already
        // given the failure.
        if (result.outcome.readBack) {
            home_->configPage()->showWriteOutcome(result.outcome);
        }
    }
}

}  // namespace qlx::ui
