// The home page's polling timer, with the chart and recording time it keeps up to date.
#include "timer_function.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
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
    recordingTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(chart_, 0, Qt::AlignRight);
    column->addWidget(gap_);
    column->addWidget(recordingTime_);
    applySize(width, height);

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
    const auto& state = deviceState();
    chart_->setSpots(shownChartKind() == ListaIndiceTiposDeGrafico::graficoRetransmissao
                         ? state.chartSpotsRetransmission
                         : state.chartSpotsIndication);
}

QString TimerFunction::recordingTimeText() const { return recordingTime_->text(); }

void TimerFunction::refreshRecordingTime() {
    recordingTime_->setText(deviceState().registroEmAndamento.value()
                                ? QStringLiteral("Tempo de Registro: ") + ellapsedTime_
                                : QStringLiteral(" "));
}

}  // namespace qlx::ui
