// The home page's polling timer, with the chart and recording time it keeps up to date.
#include "timer_function.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "chart.h"
#include "chart_series.h"
#include "global_variables.h"
#include "live_value.h"

namespace qlx::ui {

namespace {

constexpr int kChartGap = 15;
constexpr int kRecordingTimeHeight = 20;

}  // namespace

TimerFunction::TimerFunction(AppServicesPtr services, int width, int height, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    chart_ = new SignalChart(this);
    gap_ = new QWidget(this);
    recordingTime_ = new QLabel(this);
    recordingTime_->setObjectName(QStringLiteral("recordingTime"));
    recordingTime_->setTextFormat(Qt::PlainText);
    recordingTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(chart_, 0, Qt::AlignRight);
    column->addWidget(gap_);
    column->addWidget(recordingTime_);
    applySize(width, height);
    connect(chart_, &SignalChart::pauseToggleRequested, this, &TimerFunction::togglePause);

    recordingSubscription_ = deviceState().registroEmAndamento.listen([this] {
        // A recording's time first shows at the next tick, which measures it; a stopped one's
        // goes at once.
        if (!deviceState().registroEmAndamento.value()) {
            refreshRecordingTime();
        }
    });
    updateChart();
    refreshRecordingTime();
    // A port that goes away is lost at once, between ticks too.
    connect(services_->link.get(), &SerialLink::openPortLost, this, [this] {
        if (!connectionLost_) {
            loseConnection();
        }
    });
}

void TimerFunction::applySize(int width, int height) {
    const int chartHeight = std::max(0, height - kChartGap - kRecordingTimeHeight);
    chart_->setFixedSize(std::max(0, width), chartHeight);
    gap_->setFixedHeight(kChartGap);
    recordingTime_->setFixedHeight(kRecordingTimeHeight);
    setFixedSize(std::max(0, width), std::max(0, height));
}

void TimerFunction::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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
    if (connectionLost_) {
        return false;
    }
    // The recording's time runs on even when the board cannot be asked this second.
    updateEllapsedTime(QDateTime::currentDateTime(), deviceState().initDateTime);
    // Ticks never overlap, and none runs beside a configuration transfer.
    if (link.busy() || link.stopped()) {
        // A whole period without the reply of the tick before: the board is slow to answer or
        // gone, and what is shown is getting old. (A transfer's wait says nothing of the kind.)
        if (pollWaiting_ && !stale_) {
            stale_ = true;
            emit liveValuesStale(lastSample_);
        }
        return false;
    }
    if (services_->beforeTick) {
        services_->beforeTick();
    }
    const QDateTime now = QDateTime::currentDateTime();
    pollWaiting_ = link.requestIfIdle(
        this, [](LinkJob& job) { return wire::pollLiveValue(job.link()); },
        [this, now](const QString& reply) { finishTick(reply, now); });
    return pollWaiting_;
}

void TimerFunction::finishTick(const QString& reply, const QDateTime& now) {
    pollWaiting_ = false;
    if (connectionLost_) {
        emit tickFinished(TickOutcome::connectionLost);  // its port went away meanwhile
        return;
    }
    const TickOutcome outcome = state::applyLiveValue(reply, now);
    if (outcome != TickOutcome::connectionLost && std::exchange(stale_, false)) {
        emit liveValuesCurrent();
    }
    if (outcome == TickOutcome::processed) {
        lastSample_ = now;
    }
    if (outcome == TickOutcome::connectionLost) {
        loseConnection();
    } else if (outcome == TickOutcome::processed) {
        updateChart();
    }
    emit tickFinished(outcome);
}

void TimerFunction::loseConnection() {
    connectionLost_ = true;
    if (timer_ != nullptr) {
        timer_->stop();
    }
    // Whatever the replaced pages still asked of the link goes with them.
    services_->link->dropWaiting();
    emit connectionLost();
}

void TimerFunction::updateEllapsedTime(const QDateTime& now, const QDateTime& start) {
    ellapsedTime_ = calcTimeDifference(now, start);
    refreshRecordingTime();
}

void TimerFunction::updateChart() {
    if (!paused_) {
        frozen_ = Shown{};
    }
    drawFrame();
}

const SampleRows& TimerFunction::liveSource() const {
    const DeviceState& state = deviceState();
    return state.chartWindow == ChartWindow::wholeRecording ? state.tabelaCSV : state.chartHistory;
}

// Without copying: the live store's rows are named by the span.
TimerFunction::Shown TimerFunction::present() const {
    const DeviceState& state = deviceState();
    Shown now;
    now.span = selectWindow(liveSource(), state.chartWindow);
    now.spots[0] = state.chartSpotsIndication;
    now.spots[1] = state.chartSpotsRetransmission;
    now.kinds[0] = state.chartKindsIndication;
    now.kinds[1] = state.chartKindsRetransmission;
    now.spotsTaken = state.chartSpotsTaken;
    return now;
}

void TimerFunction::setPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    if (paused_) {
        // The shown samples are copied once (the full blocks are shared), so the view stands
        // still while the history and the recording go on.
        frozen_ = present();
        frozen_.rows = liveSource().slice(frozen_.span.first, frozen_.span.count);
        frozen_.span = SampleSpan{0, frozen_.rows.size()};
    } else {
        frozenEnvelope_ = ColumnEnvelope{};
    }
    chart_->setPaused(paused_);
    updateChart();
    emit pausedChanged(paused_);
}

void TimerFunction::togglePause() { setPaused(!paused_); }

void TimerFunction::drawFrame() {
    const DeviceState& state = deviceState();
    const Shown current = paused_ ? Shown{} : present();
    const Shown& view = paused_ ? frozen_ : current;
    const SampleRows& rows = paused_ ? frozen_.rows : liveSource();
    const bool retransmission = shownChartKind() == ListaIndiceTiposDeGrafico::graficoRetransmissao;

    ChartFrame frame;
    frame.format = shownChartFormat();
    if (state.chartRangeConfigured) {
        frame.rangeGiven = true;
        if (retransmission) {
            // Out to where the error samples are drawn.
            frame.rangeLow =
                std::min(state.saidaMinimaRetransmissao, state.saidaMaximaRetransmissao) - 0.5;
            frame.rangeHigh =
                std::max(state.saidaMinimaRetransmissao, state.saidaMaximaRetransmissao) + 0.5;
        } else {
            const double margin = std::abs(state.intervaloGraficoRetransmissao);
            frame.rangeLow = state.faixaMinimaPLACA - margin;
            frame.rangeHigh = state.faixaMaximaPLACA + margin;
        }
    }
    if (state.chartWindow == ChartWindow::lastSixtySamples) {
        // Only the points that are samples: the zeros the series start with are none.
        const QList<QPointF>& spots = view.spots[retransmission ? 1 : 0];
        const QList<SampleKind>& kinds = view.kinds[retransmission ? 1 : 0];
        const qsizetype taken =
            std::clamp<qsizetype>(view.spotsTaken, 0, std::min(spots.size(), kinds.size()));
        frame.points = spots.mid(spots.size() - taken);
        frame.kinds = kinds.mid(kinds.size() - taken);
        frame.xFrom = 1.0;
        frame.xTo = kChartPointCount;
        frame.times.fill(PlotSample::kNoTime, frame.points.size());
        // The newest points are the newest samples of the history.
        const qsizetype timed = std::min<qsizetype>(taken, view.span.count);
        for (qsizetype k = 0; k < timed; ++k) {
            frame.times[frame.times.size() - 1 - k] =
                rows.sampleAt(view.span.first + view.span.count - 1 - k).atMs;
        }
        chart_->setFrame(frame);
        return;
    }
    frame.timed = true;
    const qint64 newest = view.span.count > 0
                              ? rows.sampleAt(view.span.first + view.span.count - 1).atMs
                              : QDateTime::currentMSecsSinceEpoch();
    const qint64 span = windowSpanMs(state.chartWindow);
    qint64 oldest = newest - span;
    if (state.chartWindow == ChartWindow::wholeRecording) {
        oldest = view.span.count > 0 ? rows.sampleAt(view.span.first).atMs : newest;
    }
    frame.xFrom = static_cast<double>(oldest);
    frame.xTo = static_cast<double>(std::max(newest, oldest + 1000));
    // A chart not yet laid out thins to the width it will have.
    const int columns = std::max(100, static_cast<int>(chart_->chart()->plotArea().width()));
    ChartPoints thinned;
    if (state.chartWindow == ChartWindow::wholeRecording) {
        // A day's recording would cost a full thinning every tick; its envelope folds only
        // the new rows.
        ColumnEnvelope& envelope = paused_ ? frozenEnvelope_ : envelope_;
        envelope.update(rows, view.span, columns);
        thinned = envelope.points(retransmission);
    } else {
        thinned = thinToColumns(rows, view.span, retransmission, frame.xFrom, frame.xTo, columns);
    }
    frame.points = std::move(thinned.points);
    frame.kinds = std::move(thinned.kinds);
    frame.mixes = std::move(thinned.mixes);
    chart_->setFrame(frame);
}

std::pair<const SampleRows*, SampleSpan> TimerFunction::visibleSamples() const {
    const Shown now = paused_ ? Shown{} : present();
    const Shown& view = paused_ ? frozen_ : now;
    const SampleRows* rows = paused_ ? &frozen_.rows : &liveSource();
    SampleSpan span = view.span;
    if (deviceState().chartWindow == ChartWindow::lastSixtySamples) {
        // Only the points that are samples: the zeros the series start with are not.
        const qsizetype taken = std::min<qsizetype>(view.spotsTaken, span.count);
        span = SampleSpan{span.first + span.count - taken, taken};
    }
    return {rows, span};
}

QByteArray TimerFunction::visibleSamplesCsv() const {
    const auto [rows, span] = visibleSamples();
    return csvOfSpan(*rows, span);
}

QString TimerFunction::visibleSpanText() const {
    const auto [rows, span] = visibleSamples();
    if (span.count == 0) {
        return QStringLiteral("sem amostras");
    }
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(rows->sampleAt(span.first).atMs);
    const QDateTime to =
        QDateTime::fromMSecsSinceEpoch(rows->sampleAt(span.first + span.count - 1).atMs);
    return from.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" a ") +
           to.toString(from.date() == to.date() ? QStringLiteral("HH:mm:ss")
                                                : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QImage TimerFunction::visibleChartImage() const {
    const DeviceState& state = deviceState();
    const QString kind = listaGraficoMenu().value(static_cast<int>(shownChartKind()));
    return chart_->imageWithCaption(
        {QStringLiteral("Placa: ") + state.nomeAmigavelPLACA.value(),
         QStringLiteral("Gráfico: ") + kind + QStringLiteral(" (") +
             chartWindowNames().value(static_cast<int>(state.chartWindow)) + QStringLiteral(")"),
         QStringLiteral("Período: ") + visibleSpanText()});
}

QString TimerFunction::recordingTimeText() const { return recordingTime_->text(); }

void TimerFunction::refreshRecordingTime() {
    recordingTime_->setText(deviceState().registroEmAndamento.value()
                                ? QStringLiteral("Tempo de Registro: ") + ellapsedTime_
                                : QStringLiteral(" "));
}

}  // namespace qlx::ui
