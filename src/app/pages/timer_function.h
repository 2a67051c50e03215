// The home page's polling timer, with the chart and recording time it keeps up to date, the
// chart's pause and what the exports take.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <utility>

#include "app_services.h"
#include "chart_window.h"
#include "column_envelope.h"
#include "measurement_polling.h"
#include "observable.h"

class QLabel;
class QTimer;

namespace qlx::ui {

class SignalChart;

// The polling timer's view: the chart of the selected kind and, while recording, the time since
// the recording started. Its timer asks the board for the live value once per period from the
// moment it is first shown until it is destroyed or the board stops answering, which it reports.
// More than a timer, whatever its name (the system's own) says: it also holds the chart's pause
// and hands the exports what the chart shows.
class TimerFunction : public QWidget {
    Q_OBJECT
  public:
    TimerFunction(AppServicesPtr services, int width, int height, QWidget* parent = nullptr);

    // Width of the chart area and height of the whole view.
    void applySize(int width, int height);

    // One tick of the polling timer (the timer calls it; tests may too). Its command runs on the
    // link's thread and tickFinished tells the outcome. A tick that comes due while the link is
    // busy is skipped, as a tick that a blocked thread would have merged: answers false.
    bool tick();
    void updateEllapsedTime(const QDateTime& now, const QDateTime& start);
    // Redraws the chart with the series of the selected kind in the chosen window; a paused
    // chart keeps what it shows (the kind can still change).
    void updateChart();

    // Stops the view or takes it up again at the present; polling and recording go on.
    void setPaused(bool paused);
    void togglePause();
    [[nodiscard]] bool paused() const { return paused_; }

    // What the chart shows, for the exports: the samples as a recording's CSV text, the span
    // of time, and the chart as an image with a caption band.
    [[nodiscard]] QByteArray visibleSamplesCsv() const;
    [[nodiscard]] QString visibleSpanText() const;
    [[nodiscard]] QImage visibleChartImage() const;

    [[nodiscard]] QString recordingTimeText() const;
    [[nodiscard]] SignalChart* chart() const { return chart_; }
    [[nodiscard]] bool timerActive() const;

  signals:
    void pausedChanged(bool paused);
    void tickFinished(qlx::TickOutcome outcome);
    // The board stopped answering, or its port went away: the timer is stopped for good and the
    // port closed.
    void connectionLost();
    // A tick came due while the previous one still waited for the board's reply: what is shown
    // dates from `lastSample` (invalid when no sample was taken yet). Until liveValuesCurrent,
    // which the next reply brings.
    void liveValuesStale(const QDateTime& lastSample);
    void liveValuesCurrent();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void finishTick(const QString& reply, const QDateTime& now);
    void loseConnection();
    void refreshRecordingTime();
    // The samples behind the chosen window: the recording's table or the history.
    [[nodiscard]] const SampleRows& liveSource() const;
    void drawFrame();

    // A paused chart's samples, taken when it was paused.
    struct Shown {
        SampleRows rows;
        SampleSpan span;
        std::array<QList<QPointF>, 2> spots;     // the 60 points of each kind
        std::array<QList<SampleKind>, 2> kinds;  // what each of them stands for
        integer spotsTaken = 0;
    };
    [[nodiscard]] Shown present() const;
    // The shown rows that are samples, and where they lie in their store.
    [[nodiscard]] std::pair<const SampleRows*, SampleSpan> visibleSamples() const;
    Shown frozen_;
    bool paused_ = false;
    // The whole recording's thinning, live and of a paused view, each folding only new rows.
    ColumnEnvelope envelope_;
    ColumnEnvelope frozenEnvelope_;

    AppServicesPtr services_;
    SignalChart* chart_ = nullptr;
    QWidget* gap_ = nullptr;
    QLabel* recordingTime_ = nullptr;
    QTimer* timer_ = nullptr;
    QString ellapsedTime_ = QStringLiteral("--:--:--");
    bool connectionLost_ = false;
    bool pollWaiting_ = false;  // a tick's command is out, its reply not yet in
    bool stale_ = false;
    QDateTime lastSample_;  // when the last processed sample was taken
    Subscription recordingSubscription_;
};

}  // namespace qlx::ui
