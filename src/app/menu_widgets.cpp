/*
 * Draws the live chart with its recording time, the record button, the chart-kind menu and the bar
 * that holds the last two. A timer started on the first show sends one request to the serial link
 * per tick that finds it idle; finishTick takes the reply and either redraws the chart or, when
 * the connection is lost, ends the polling and opens the failure page. The widgets meet in the
 * global device state rather than through each other: changes of registroEmAndamento are listened
 * to, while graficoSelecionado is read again at each redraw.
 */
#include "menu_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "chart.h"
#include "connection_state_widgets.h"
#include "global_variables.h"
#include "live_value.h"
#include "recording_guard.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

constexpr int kChartGap = 15;
constexpr int kRecordingTimeHeight = 20;
constexpr int kMenuItemHeight = 48;

bool retransmissionChosen() {
    return deviceState().graficoSelecionado ==
           enumIndex(ListaIndiceTiposDeGrafico::graficoRetransmissao);
}

}  // namespace

// --- TimerFunction ---

TimerFunction::TimerFunction(AppServicesPtr services, PageFactory homePage, int width, int height,
                             QWidget* parent)
    : QWidget(parent), services_(std::move(services)), homePage_(std::move(homePage)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    chart_ = new SignalChart(this);
    gap_ = new QWidget(this);
    recordingTime_ = new QLabel(this);
    recordingTime_->setObjectName(QStringLiteral("recordingTime"));
    recordingTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(chart_, 0, Qt::AlignRight);
    column->addWidget(gap_);
    column->addWidget(recordingTime_);
    applySize(width, height);

    // Called for the start and the end of a recording. Only a start resets the time; after an end
    // the old time stays in ellapsedTime_ but refreshRecordingTime shows a blank.
    recordingSubscription_ = deviceState().registroEmAndamento.listen([this] {
        // A recording that starts now has run for no time yet.
        if (deviceState().registroEmAndamento.value()) {
            ellapsedTime_ = QStringLiteral("00:00:00");
        }
        refreshRecordingTime();
    });
    // The listener covers later changes, so the state found at construction is drawn here.
    updateChart();
    refreshRecordingTime();
}

void TimerFunction::applySize(int width, int height) {
    // The chart gets what the gap and the time line leave: a height of 400 gives 400 - 15 - 20 =
    // 365. Below 35 the result is held at 0, as a widget size must not be negative.
    const int chartHeight = std::max(0, height - kChartGap - kRecordingTimeHeight);
    chart_->setFixedSize(std::max(0, width), chartHeight);
    gap_->setFixedHeight(kChartGap);
    recordingTime_->setFixedHeight(kRecordingTimeHeight);
    setFixedSize(std::max(0, width), std::max(0, height));
}

void TimerFunction::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the view again must not create a second timer. The connectionLost_ check matters
    // when tick() was called directly and lost the board before the first show.
    if (timer_ == nullptr && !connectionLost_) {
        timer_ = new QTimer(this);
        timer_->setInterval(services_->timings.tickPeriodMs);
        connect(timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_->start();
    }
}

bool TimerFunction::timerActive() const { return timer_ != nullptr && timer_->isActive(); }

bool TimerFunction::tick() {
    SerialLink& link = *services_->link;
    // Ticks never overlap, and none runs beside a configuration transfer.
    if (connectionLost_ || link.busy() || link.stopped()) {
        return false;
    }
    // The hook is optional, and it runs only for ticks that got past the check above.
    if (services_->beforeTick) {
        services_->beforeTick();
    }
    // One reading of the clock serves the elapsed time and the reply, so a value is applied with
    // the moment it was asked for, not the moment it arrived.
    const QDateTime now = QDateTime::currentDateTime();
    updateEllapsedTime(now, deviceState().initDateTime);
    // The first function runs on the link's thread and works through the job alone; widgets and
    // device state are left to finishTick. The elapsed time is already updated, so it advances
    // even when the link turns this request down.
    return link.requestIfIdle(
        this, [](LinkJob& job) { return pollLiveValue(job.link()); },
        [this, now](const QString& reply) { finishTick(reply, now); });
}

void TimerFunction::finishTick(const QString& reply, const QDateTime& now) {
    const TickOutcome outcome = applyLiveValue(reply, now);
    if (outcome == TickOutcome::connectionLost) {
        // Set first, so that any later tick() returns at its opening check and a new show event
        // starts no timer.
        connectionLost_ = true;
        if (timer_ != nullptr) {
            timer_->stop();
        }
        // Whatever the replaced pages still asked of the link goes with them.
        services_->link->dropWaiting();
        navigateToPage(new PaginaDeFalhaNaConexao(homePage_, services_), this);
    } else if (outcome == TickOutcome::processed) {
        updateChart();
    }
    // Emitted for every outcome, once the chart or the page change has been dealt with.
    emit tickFinished(outcome);
}

void TimerFunction::updateEllapsedTime(const QDateTime& now, const QDateTime& start) {
    // The text is computed even when nothing is being recorded; refreshRecordingTime decides
    // whether it is shown.
    ellapsedTime_ = calcTimeDifference(now, start);
    refreshRecordingTime();
}

void TimerFunction::updateChart() {
    const auto& state = deviceState();
    // Choosing another kind does not call this by itself: the menu sets the shared state and emits
    // chosen. Without a call from its listener the chart changes at the next processed tick.
    chart_->setSpots(retransmissionChosen() ? state.chartSpotsRetransmission
                                            : state.chartSpotsIndication);
}

QString TimerFunction::recordingTimeText() const { return recordingTime_->text(); }

void TimerFunction::refreshRecordingTime() {
    // The label is blanked, not hidden, so it keeps its fixed height and the chart does not move
    // when a recording starts or ends.
    recordingTime_->setText(deviceState().registroEmAndamento.value()
                                ? QStringLiteral("Tempo de Registro: ") + ellapsedTime_
                                : QStringLiteral(" "));
}

// --- Record button ---

BotaoRegistroDeValores::BotaoRegistroDeValores(std::function<void()> action, QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("recordButton"));
    setCursor(Qt::PointingHandCursor);
    // A click changes neither text nor colour. The action is expected to change
    // registroEmAndamento, and the subscription below then redraws the button, so a refused action
    // leaves it as it was.
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        // Calling an empty std::function would throw, so a button without an action does nothing.
        if (action) {
            action();
        }
    });
    recordingSubscription_ = deviceState().registroEmAndamento.listen([this] { refresh(); });
    refresh();
}

void BotaoRegistroDeValores::refresh() {
    const bool recording = deviceState().registroEmAndamento.value();
    setText(recording ? QStringLiteral("Parar Registro") : QStringLiteral("Iniciar Registro"));
    const QString outline = recording ? QStringLiteral("red") : kPrimaryBlueName;
    setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 4px; padding: 6px 16px;"
                       " background: transparent; %2 }")
            .arg(outline, recording ? mainTextStyleSheet(QColor(Qt::red)) : mainTextStyleSheet()));
    // Keeps the current outline readable without taking the style sheet apart.
    setProperty("outlineColour", outline);
}

QPushButton* botaoRegistroDeValores(std::function<void()> action, QWidget* parent) {
    return new BotaoRegistroDeValores(std::move(action), parent);
}

// --- Chart-kind menu ---

MenuItemTipoDeGrafico::MenuItemTipoDeGrafico(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("chartKindMenu"));
    setToolTip(QString());
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setStyleSheet(QStringLiteral(
        "QToolButton { font-size: 16px; border: 1px solid palette(mid); border-radius: 6px;"
        " padding: 4px 12px; }"
        " QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(this);
    menu->setToolTipsVisible(false);
    menu->setStyleSheet(
        QStringLiteral("QMenu::item { min-height: %1px; padding: 0px 24px; font-size: 16px; }")
            .arg(kMenuItemHeight));
    const QStringList& names = listaGraficoMenu();
    // The position in the list is what gets stored in graficoSelecionado, so the order of
    // listaGraficoMenu() has to match ListaIndiceTiposDeGrafico.
    for (int index = 0; index < names.size(); ++index) {
        QAction* item = menu->addAction(names[index]);
        connect(item, &QAction::triggered, this, [this, index] { choose(index); });
    }
    setMenu(menu);
    refresh();
}

void MenuItemTipoDeGrafico::choose(int index) {
    // State first, then the button's face, then the signal: whoever handles chosen already reads
    // the new kind.
    deviceState().graficoSelecionado = index;
    refresh();
    emit chosen(index);
}

void MenuItemTipoDeGrafico::refresh() {
    // Any kind other than the retransmission shows the indication.
    const ListaIndiceTiposDeGrafico shown = retransmissionChosen()
                                                ? ListaIndiceTiposDeGrafico::graficoRetransmissao
                                                : ListaIndiceTiposDeGrafico::graficoIndicacao;
    // value() gives an empty text for an index outside the list, where operator[] would be an
    // invalid access.
    setText(listaGraficoMenu().value(static_cast<int>(shown)));
}

// --- Top menu ---

TopMenu::TopMenu(AppServicesPtr services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    lead_ = new QWidget(this);
    row->addWidget(lead_);

    auto* label = new QLabel(QStringLiteral("Gráfico: "), this);
    label->setFont(mainTextFont());
    row->addWidget(label);
    chartKindMenu_ = new MenuItemTipoDeGrafico(this);
    row->addWidget(chartKindMenu_);
    row->addStretch(1);
    recordButton_ = botaoRegistroDeValores([this] { updateRegisteringButtonState(); }, this);
    row->addWidget(recordButton_);
}

void TopMenu::applyWindowHeight(int windowHeight) {
    // Both measures follow the window's height: at 1000 the bar is 70 high and the lead space is
    // 20 + 400 = 420 wide.
    setFixedHeight(static_cast<int>(0.07 * windowHeight));
    lead_->setFixedWidth(static_cast<int>(20 + 0.4 * windowHeight));
}

void TopMenu::updateRegisteringButtonState() {
    // The button is not touched here; it redraws itself when registroEmAndamento changes.
    services_->recordingGuard->updateRegisteringButtonState(this);
}

}  // namespace qlx::ui
