// The home page: app bar, top menu, live values, chart, three tabs and bottom navigation.
#include "home_page.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "board_config_page.h"
#include "chart.h"
#include "chart_exports.h"
#include "check_dialog.h"
#include "checked_save.h"
#include "config_transfer.h"
#include "default_app_bar.h"
#include "device_config_state.h"
#include "device_page.h"
#include "fitted_widgets.h"
#include "global_variables.h"
#include "history_dialog.h"
#include "history_location.h"
#include "history_service.h"
#include "info_and_warranty_page.h"
#include "live_value_panel.h"
#include "menu_widgets.h"
#include "navigator.h"
#include "on_duty.h"
#include "report_pdf.h"
#include "restore_question.h"
#include "save_record.h"
#include "shared_styles.h"
#include "timer_function.h"
#include "unsent_edits_close.h"

namespace qlx::ui {

namespace {

// Builds the main screen and wires its parts to each other and to the shared services. The
// constructor creates the widgets from top to bottom, connects their signals and sizes them last;
// from then on, tab changes go through setStateMenu() and window sizes through applyWindowSize().
// The selected tab is kept in deviceState(), not in the page, so a page built later opens on the
// same tab. Dialogs, saves and board reads answer later through callbacks, which hold QPointer or
// weak_ptr references and check them where the page, a dialog or the services may have gone
// meanwhile.
struct NavigationItem {
    const char* icon;
    const char* label;
};

// The position here is the index that tapped() carries and that setStateMenu() gives to the page
// stack, so this order must match the order in which HomePage adds its pages: configuration 0,
// device 1, information 2.
constexpr std::array<NavigationItem, 3> kNavigationItems{{
    {"icons/speed.svg", "Indicação"},
    {"icons/usb.svg", "Dispositivo"},
    {"icons/info.svg", "Informações"},
}};

constexpr int kIconSize = 24;
constexpr int kSelectedLabelSize = 14;
constexpr int kLabelSize = 12;
constexpr int kBodyLeftMargin = 10;
constexpr int kBodyRightMargin = 20;

}  // namespace

// A button only reports its index; the owner answers by calling setSelected(). That call is needed
// even when the tab stays the same, because the buttons are checkable: a click on the checked one
// unchecks it, and setSelected() checks it again.
BottomNavigation::BottomNavigation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bottomNavigation"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    for (int index = 0; index < static_cast<int>(kNavigationItems.size()); ++index) {
        auto* item = new QToolButton(this);
        item->setText(QString::fromUtf8(kNavigationItems[static_cast<std::size_t>(index)].label));
        item->setToolTip(QString());
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setIconSize(QSize(kIconSize, kIconSize));
        item->setCheckable(true);
        item->setAutoRaise(true);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        item->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(item, &QToolButton::clicked, this, [this, index] { emit tapped(index); });
        row->addWidget(item);
        items_.append(item);
    }
    // Runs after the loop because it walks items_. Nothing is checked yet, so the icons all start
    // in the text colour.
    refreshIcons();
}

// An index outside the row gives a null pointer.
QToolButton* BottomNavigation::item(int index) const { return items_.value(index); }

// Exactly one item ends up checked when the index is within the row, and none when it is outside.
// Checked state and label size are set first, as refreshIcons() reads the checked state to pick
// the colours.
void BottomNavigation::setSelected(int index) {
    for (int i = 0; i < items_.size(); ++i) {
        const bool selected = i == index;
        items_[i]->setChecked(selected);
        QFont font = items_[i]->font();
        font.setPixelSize(selected ? kSelectedLabelSize : kLabelSize);
        items_[i]->setFont(font);
    }
    refreshIcons();
}

// The colours are painted into the icon pixmaps and written into the style sheets, so they don't
// follow a new palette by themselves and must be made again.
void BottomNavigation::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshIcons();
    }
}

void BottomNavigation::refreshIcons() {
    for (int i = 0; i < items_.size(); ++i) {
        // The selected item takes the primary colour, the others the text colour.
        const QColor colour = items_[i]->isChecked() ? palette().color(QPalette::Highlight)
                                                     : palette().color(QPalette::WindowText);
        // The pixmap is drawn at 48 pixels for an icon shown at 24, which leaves detail to spare
        // on a high-density screen.
        items_[i]->setIcon(
            QIcon(iconPixmap(QString::fromUtf8(kNavigationItems[static_cast<std::size_t>(i)].icon),
                             kIconSize * 2, colour)));
        // No frame shows at rest; the keyboard focus gets one of the same width, so nothing
        // moves.
        const QString labelColour =
            items_[i]->isChecked()
                ? QStringLiteral("color: %1;").arg(palette().color(QPalette::Highlight).name())
                : QString();
        // An unselected item gets no colour rule here, so %1 becomes empty. The style sheet is
        // replaced whole, which also removes the highlight colour from an item that has just lost
        // the selection.
        items_[i]->setStyleSheet(
            QStringLiteral("QToolButton { %1 border: 2px solid transparent; border-radius: 6px; }"
                           " QToolButton:focus { border: %2; }")
                .arg(labelColour, kFocusRing));
    }
}

// The order matters: watchOnDuty() needs the app bar and the configuration page, watchHistory()
// needs the configuration and device pages, and applyWindowSize() touches the menu, the panel, the
// band and the chart, so it comes last.
HomePage::HomePage(AppServicesPtr services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    appBar_ = defaultAppBar(true, this);
    appBar_->enableOnDuty();  // first in the Tab order, as at the top of the page
    page->addWidget(appBar_);

    // The side margins belong to this inner widget, so the app bar and the bottom navigation,
    // which sit outside it, span the full width.
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(kBodyLeftMargin, 0, kBodyRightMargin, 0);
    column->setSpacing(0);

    topMenu_ = new TopMenu(services_, body_);
    column->addWidget(topMenu_);

    band_ = new QWidget(body_);
    auto* band = new QHBoxLayout(band_);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    panel_ = new LiveValuePanel(band_);
    // Only a starting size for the chart; applyWindowSize() at the end of the constructor replaces
    // it.
    const QSize initial = window()->size();
    timer_ = new TimerFunction(services_, initial.width(), initial.height() / 2, band_);
    connect(timer_, &TimerFunction::tickFinished, topMenu_, &TopMenu::refreshRecordingGaps);
    band->addWidget(panel_, 0, Qt::AlignLeft | Qt::AlignTop);
    band->addStretch(1);
    band->addWidget(timer_, 0, Qt::AlignRight | Qt::AlignTop);
    column->addWidget(band_);

    pages_ = new QStackedWidget(body_);
    configPage_ = new MenuParteIndicacao(*services_->link, pages_);
    // Reads and clears the flag in one step, so the notice appears on the first page built after
    // the edits were dropped and not again on the next one.
    if (std::exchange(services_->pendingEditsDropped, false)) {
        configPage_->showNotice(QStringLiteral(
            "Outra placa foi conectada: as alterações não enviadas foram descartadas."));
    }
    pages_->addWidget(configPage_);
    watchOnDuty();
    devicePage_ = new MenuParteDispositivo(services_->link->portNameStr(), pages_);
    pages_->addWidget(devicePage_);
    informationPage_ = new MenuParteInformacoesGarantia(pages_);
    informationPage_->setDiagnosticLogPath(services_->diagnosticLogPath);
    pages_->addWidget(informationPage_);
    column->addWidget(pages_, 1);
    page->addWidget(body_, 1);

    navigation_ = new BottomNavigation(this);
    page->addWidget(navigation_);
    connect(navigation_, &BottomNavigation::tapped, this, &HomePage::setStateMenu);
    connect(topMenu_->chartKindMenu(), &MenuItemTipoDeGrafico::chosen, timer_, [this] {
        timer_->chart()->clearPins();  // they were samples of the other series
        timer_->updateChart();
    });
    // The button only asks for the toggle. What it shows comes back through pausedChanged, so a
    // pause changed from elsewhere, such as by a new chart window, reaches it too.
    connect(topMenu_->pauseButton(), &QPushButton::clicked, timer_, &TimerFunction::togglePause);
    connect(timer_, &TimerFunction::pausedChanged, topMenu_->pauseButton(),
            &ChartPauseButton::showPaused);
    connect(topMenu_->chartOptions(), &ChartOptionsMenu::windowChanged, timer_, [this] {
        timer_->chart()->clearPins();
        // A paused chart takes the chosen window at the present and stays paused.
        if (timer_->paused()) {
            timer_->setPaused(false);
            timer_->setPaused(true);
        } else {
            timer_->updateChart();
        }
    });
    // Unlike a change of series or of window, a change of range leaves the pins in place.
    connect(topMenu_->chartOptions(), &ChartOptionsMenu::rangeChanged, timer_,
            &TimerFunction::updateChart);
    // The image is encoded into memory before the save is requested, so the file holds the chart
    // as it was when the export was asked for, however long the choice of a path takes.
    connect(topMenu_->chartOptions(), &ChartOptionsMenu::exportImageRequested, this, [this] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        timer_->visibleChartImage().save(&buffer, "PNG");
        services_->recordings.exports->save(
            this, ExportedFile{SaveDialog{QStringLiteral("Exportar o gráfico como imagem:"),
                                          QStringLiteral("Grafico.png"), QStringLiteral("png")},
                               bytes, QStringLiteral("Imagem do gráfico salva em: ")});
    });
    connect(topMenu_->chartOptions(), &ChartOptionsMenu::exportSamplesRequested, this, [this] {
        services_->recordings.exports->save(
            this,
            ExportedFile{SaveDialog{QStringLiteral("Exportar as amostras do gráfico:"),
                                    QStringLiteral("Amostras_Grafico.csv"), QStringLiteral("csv")},
                         timer_->visibleSamplesCsv(),
                         QStringLiteral("Amostras do gráfico salvas em: ")});
    });
    connect(timer_, &TimerFunction::liveValuesStale, panel_, &LiveValuePanel::markStale);
    connect(timer_, &TimerFunction::liveValuesCurrent, panel_, &LiveValuePanel::markCurrent);

    watchHistory();

    const auto selected = static_cast<int>(deviceState().indiceMenuSelecionado);
    // The stored index is clamped to the stack: with three pages, 5 becomes 2 and -1 becomes 0.
    // The pages must already be added, because an empty stack would give std::clamp an upper bound
    // of -1, below its lower one.
    pages_->setCurrentIndex(std::clamp(selected, 0, pages_->count() - 1));
    navigation_->setSelected(selected);
    applyWindowSize();
}

// Shows the current operator and order at once, then again at each revision. The listener captures
// the bare page pointer, so the subscription kept in the member must not outlive the page.
void HomePage::watchOnDuty() {
    const auto show = [this] { appBar_->showOnDuty(onDutyOf(*services_)); };
    show();
    onDutySubscription_ = services_->onDutyRevision.listen(show);
    connect(appBar_, &DefaultAppBar::changeOperatorRequested, this,
            [this] { askOnDuty(services_, this, {}); });
    // The session's first save asks who works and for which order; each save names them.
    configPage_->setOnDuty(
        [weak = std::weak_ptr<AppServices>(services_),
         page = QPointer<HomePage>(this)](std::function<void(bool)> proceed) {
            const AppServicesPtr services = weak.lock();
            // The waiting save still gets an answer when the services or the page have gone;
            // without it, the caller would never learn that it can't go on.
            if (!services || page.isNull()) {
                proceed(false);
                return;
            }
            askOnDutyOnce(services, page, std::move(proceed));
        },
        [weak = std::weak_ptr<AppServices>(services_)] {
            const AppServicesPtr services = weak.lock();
            // With the services gone, the answer is an empty OnDuty rather than a read through a
            // dead pointer.
            return services ? onDutyOf(*services) : OnDuty{};
        });
}

// Keeps the stored index, the visible page and the marked button in step; changing one of them
// directly would let them drift apart. Also used by restoreAsFound() to bring the configuration
// page forward.
void HomePage::setStateMenu(int index) {
    deviceState().indiceMenuSelecionado = index;
    pages_->setCurrentIndex(std::clamp(index, 0, pages_->count() - 1));
    navigation_->setSelected(index);
    // The device page is refreshed each time it is chosen here, so it doesn't keep showing what it
    // held when it was last left.
    if (pages_->currentWidget() == devicePage_) {
        devicePage_->refresh();
    }
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWindowSize();
}

void HomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The close watcher needs the real top-level window, which the page may not yet belong to
    // while it is being constructed. A page that is its own window gets no watcher and leaves the
    // flag unset, so a later show inside another window tries again. Once set, the flag keeps
    // repeated shows from adding a second watcher.
    if (!closeWatched_ && window() != this) {
        closeWatched_ = true;
        new UnsentEditsClose(configPage_, services_->askList, window());
    }
}

void HomePage::applyWindowSize() {
    const QSize windowSize = window()->size();
    const int w = windowSize.width();
    const int h = windowSize.height();
    // The menu is sized from the full window height, not from the reduced basis used for the band
    // below.
    topMenu_->applyWindowHeight(h);
    // What the window shows above the pages comes out of the live values and the chart, the
    // part of the page that can give: they are laid out as for a window shorter by twice that.
    const int bandBasis = h - 2 * (h - pageRoom(this).height());
    panel_->applyWindowHeight(bandBasis);
    // The band is half the basis, which is why the basis loses twice the missing room. With a
    // window of 800 and a page room of 740, the basis is 800 - 2 * 60 = 680 and the band 340
    // instead of 400: the whole 60 comes out of the band.
    band_->setFixedHeight(static_cast<int>(0.5 * bandBasis));
    // The chart takes the width left beside the live values: for a window 1000 wide and a basis of
    // 680, 1000 - 272 - 30 = 698, at the band's height of 340. The casts drop fractions.
    timer_->applySize(static_cast<int>(w - 0.4 * bandBasis - 30),
                      static_cast<int>(0.5 * bandBasis));
}

// Without a history service nothing is connected, so the device page's requests for history,
// report and check lead nowhere. showHistory() and saveReport() rely on this, since they use the
// service without testing it.
void HomePage::watchHistory() {
    if (!services_->history) {
        return;
    }
    HistoryService* service = services_->history.get();
    history::History& history = service->history();
    configPage_->setHistory(&history);
    connect(devicePage_, &MenuParteDispositivo::historyRequested, this, &HomePage::showHistory);
    connect(devicePage_, &MenuParteDispositivo::reportRequested, this, &HomePage::saveReport);
    connect(devicePage_, &MenuParteDispositivo::checkRequested, this, &HomePage::showCheck);
    connect(service, &HistoryService::senderPassed, this,
            [this, service](const history::SenderStatus& status) {
                // The notice goes once its cause has: the sender delivered what waited.
                if (HistoryService::nothingWaits(status)) {
                    // Withdraws only the notice put up below, by its own text, and forgets it in
                    // the same step, so other notices on the page are left alone.
                    configPage_->withdrawNotice(std::exchange(waitingNotice_, {}));
                }
                // An empty answer means there is nothing new to say, and a notice already shown
                // stays until the waiting entries are delivered.
                const QString notice = service->waitingNoticeOnce(status);
                if (!notice.isEmpty()) {
                    waitingNotice_ = notice;
                    configPage_->showNotice(notice);
                }
            });
    // A local problem takes precedence; the server's is mentioned only when there is no local one.
    // Both values go into a single arg() call, so a percent sign in the problem text or the path
    // isn't taken for a placeholder. The unverified notice is then appended, with a space only if
    // there is text before it: "A" and "B" give "A B", while "B" alone stays "B".
    QString trouble =
        !history.localProblem().isEmpty()
            ? QStringLiteral(
                  "As gravações não estão entrando no histórico agora (%1); ficam "
                  "guardadas em %2 e serão incluídas na próxima abertura")
                  .arg(history.localProblem(), QDir::toNativeSeparators(history.pendingPath()))
            : history.serverProblem();
    // Said once, with whatever else is wrong.
    if (!history.unverifiedNotice().isEmpty()) {
        trouble +=
            (trouble.isEmpty() ? QString() : QStringLiteral(" ")) + history.unverifiedNotice();
    }
    if (!trouble.isEmpty()) {
        configPage_->showNotice(trouble);
    }
}

// The dialog deletes itself when closed, so the returned pointer is good only until then, and the
// restore callback holds the dialog through a QPointer. A restore compares the profile with what
// the board holds and asks about the differences before anything is sent.
HistoryDialog* HomePage::showHistory() {
    auto* dialog = new HistoryDialog(*services_->history, deviceState().numeroSerialPLACA,
                                     services_->chooseExportPath, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &HistoryDialog::restoreRequested, this,
            [this, dialog = QPointer<HistoryDialog>(dialog)](const ConfigProfile& profile,
                                                             const QDateTime& foundAt) {
                const FieldValues held = state::heldBoardConfiguration(deviceState());
                // A reason typed beside the save stands; otherwise the restore names itself.
                const QString proposed = restoreReason(foundAt);
                const QString reason =
                    configPage_->reason().isEmpty() ? proposed : configPage_->reason();
                const ListQuestion question =
                    restoreQuestion(held, state::boardConfiguration(deviceState()),
                                    profileTarget(profile, held, true), reason);
                if (question.rows.isEmpty()) {
                    restoreAsFound(profile);  // says why nothing was sent
                    dialog->close();
                    return;
                }
                // Nothing is written until the changes were seen and "Restaurar" chosen.
                services_->askList(
                    dialog, question,
                    [self = QPointer<HomePage>(this), dialog, profile, proposed](int button) {
                        // Button 0 is the only answer that restores; any other leaves the board as
                        // it is. The page is tested too, since it may have been destroyed while
                        // the question was open.
                        if (self == nullptr || button != 0) {
                            return;
                        }
                        // The reason has to be proposed before restoreAsFound(), which starts the
                        // save straight away.
                        self->configPage_->proposeReason(proposed);
                        self->restoreAsFound(profile);
                        // Tested separately from the page: the history dialog may already be
                        // closed, and the restore goes ahead without it.
                        if (dialog != nullptr) {
                            dialog->close();
                        }
                    });
            });
    dialog->show();
    return dialog;
}

// Reached both after a confirmed question and when the question had no rows. In the second case
// the refusal by applyAndSave() is what produces the explanation for the user.
void HomePage::restoreAsFound(const ConfigProfile& profile) {
    setStateMenu(0);  // the configuration page shows the save and its verification
    // Applied and verified as an opened profile is, the name included.
    if (!configPage_->applyAndSave(profile, true)) {
        configPage_->showNotice(QStringLiteral(
            "A configuração do histórico não foi enviada: ela é igual à da placa, um "
            "valor dela não vale para esta placa, ou um envio ou registro está em "
            "andamento."));
    }
}

// Works in three steps, each started by the answer to the one before: choose a path, read the
// board's configuration over the link, then build and write the PDF. The function itself returns
// before the later steps are done, and the outcome appears as a notice on the device page.
void HomePage::saveReport() {
    const SaveDialog dialog =
        reportSaveDialog(deviceState().numeroSerialPLACA, QDateTime::currentDateTimeUtc(),
                         QTimeZone::systemTimeZone());
    services_->chooseReportPath(
        this, dialog, [self = QPointer<HomePage>(this)](const QString& chosen) {
            // An empty path means that no file was chosen, so the board isn't read at all.
            if (chosen.isEmpty() || !self) {
                return;
            }
            // The report shows what the board holds now, so it reads the board afresh (after any
            // save under way); the device state keeps its own values and the edits.
            self->services_->link->request(
                self,
                [](LinkJob& job) { return decodeConfigRead(wire::readConfigReplies(job.link())); },
                [self, path = report::pdfPathFor(chosen)](const ConfigRead& read) {
                    // Taking the address of the service's history needs a service to exist; the
                    // request that leads here is connected only when there is one.
                    history::History* history = &self->services_->history->history();
                    const QString tool = QStringLiteral("qlx4200-toolkit");
                    report::BoardReport content = report::reportOfBoardNow(
                        read, deviceState().numeroSerialPLACA, history, tool);
                    // Operator and order are taken when the read has finished, not when the path
                    // was chosen, so a change made in between is the one printed.
                    content.operatorName = self->services_->operatorName;
                    content.workOrder = self->services_->workOrder;
                    // An empty optional means the file was written; otherwise it carries the
                    // reason shown in the notice.
                    const std::optional<SaveFailure> failure =
                        saveWholeFile(path, report::reportPdf(content));
                    self->devicePage_->showNotice(
                        failure
                            ? QStringLiteral("O relatório não foi gravado: ") + failure->reason()
                            : QStringLiteral("Relatório gravado em ") + path);
                });
        });
}

// The dialog gets what it needs from the page as functions in its setup, so it can correct the
// offset and learn who is on duty without knowing the page. It deletes itself on close, and the
// returned pointer ends with it.
CheckDialog* HomePage::showCheck() {
    CheckDialogSetup setup;
    setup.history = services_->history.get();
    setup.settingsPath = history::defaultSettingsPath();
    setup.applyInput = services_->applyCheckInput;
    setup.chooseCertificatePath = services_->chooseReportPath;
    // Holds the services weakly, so an open dialog doesn't prolong their life.
    setup.onDuty = [weak = std::weak_ptr<AppServices>(services_)] {
        const AppServicesPtr services = weak.lock();
        return services ? onDutyOf(*services) : OnDuty{};
    };
    // The return value tells whether the correction was started. On false, `written` is not
    // called; on true, it is called with the result once the page reports the correction settled.
    setup.writeOffset = [page = QPointer<MenuParteIndicacao>(configPage_)](
                            double offset, const QString& checkUuid, OffsetWritten written) {
        if (page == nullptr) {
            return false;
        }
        // The handler has to disconnect itself, but its connection exists only after connect()
        // returns. The shared holder lets the handler find it later.
        auto settled = std::make_shared<QMetaObject::Connection>();
        *settled = QObject::connect(page, &MenuParteIndicacao::offsetCorrectionSettled, page,
                                    [settled, written](bool verified, const QString& writeUuid) {
                                        // Disconnecting before the callback makes this a single
                                        // delivery, even if `written` starts another correction.
                                        QObject::disconnect(*settled);
                                        written(verified, writeUuid);
                                    });
        // The handler is connected before the save starts, so a result signalled during the call
        // isn't missed. When the save is refused, the handler must go, or it would report the
        // result of a later correction to this caller.
        if (!page->saveOffsetCorrection(offset, checkUuid)) {
            QObject::disconnect(*settled);
            return false;
        }
        return true;
    };
    auto* dialog = new CheckDialog(std::move(setup), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Each processed poll is one sample: the check reads what the poll decoded, nothing more.
    connect(timer_, &TimerFunction::tickFinished, dialog, [dialog](TickOutcome outcome) {
        // Polls with another outcome are skipped, so they don't count the previously decoded
        // values as a new sample. The dialog is the connection's context, so sampling ends when it
        // is destroyed.
        if (outcome == TickOutcome::processed) {
            dialog->takeLiveValues();
        }
    });
    dialog->show();
    return dialog;
}

}  // namespace qlx::ui
