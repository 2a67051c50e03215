#pragma once

#include <QDateTime>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "app_services.h"
#include "measurement_polling.h"
#include "observable.h"

class QLabel;
class QTimer;

namespace qlx::ui {

class SignalChart;

// The polling timer's view: the chart of the selected kind and, while recording, the time since
// the recording started. Its timer asks the board for the live value once per period from the
// moment it is first shown until it is destroyed or the board stops answering.
class TimerFunction : public QWidget {
    Q_OBJECT
  public:
    TimerFunction(AppServicesPtr services, PageFactory homePage, int width, int height,
                  QWidget* parent = nullptr);

    // Width of the chart area and height of the whole view.
    void applySize(int width, int height);

    // One tick of the polling timer (the timer calls it; tests may too). Its command runs on the
    // link's thread and tickFinished tells the outcome. A tick that comes due while the link is
    // busy is skipped, as a tick that a blocked thread would have merged: answers false.
    bool tick();
    void updateEllapsedTime(const QDateTime& now, const QDateTime& start);
    // Redraws the chart with the series of the selected kind.
    void updateChart();

    [[nodiscard]] QString recordingTimeText() const;
    [[nodiscard]] SignalChart* chart() const { return chart_; }
    [[nodiscard]] bool timerActive() const;

  signals:
    void tickFinished(qlx::TickOutcome outcome);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void finishTick(const QString& reply, const QDateTime& now);
    void refreshRecordingTime();

    AppServicesPtr services_;
    PageFactory homePage_;
    SignalChart* chart_ = nullptr;
    QWidget* gap_ = nullptr;
    QLabel* recordingTime_ = nullptr;
    QTimer* timer_ = nullptr;
    QString ellapsedTime_ = QStringLiteral("--:--:--");
    bool connectionLost_ = false;
    Subscription recordingSubscription_;
};

// The record button: "Iniciar Registro" with a blue outline, "Parar Registro" in red while a
// recording runs. Runs `action` when pressed.
class BotaoRegistroDeValores : public QPushButton {
    Q_OBJECT
  public:
    explicit BotaoRegistroDeValores(std::function<void()> action, QWidget* parent = nullptr);

  private:
    void refresh();
    Subscription recordingSubscription_;
};

QPushButton* botaoRegistroDeValores(std::function<void()> action, QWidget* parent = nullptr);

// The chart-kind menu: its face names the kind shown; choosing an item sets graficoSelecionado.
class MenuItemTipoDeGrafico : public QToolButton {
    Q_OBJECT
  public:
    explicit MenuItemTipoDeGrafico(QWidget* parent = nullptr);
    void choose(int index);

  signals:
    void chosen(int index);

  private:
    void refresh();
};

// "Gráfico: " with the chart-kind menu on the left, the record button on the right, after a
// lead space that keeps them clear of the live-value panel.
class TopMenu : public QWidget {
    Q_OBJECT
  public:
    explicit TopMenu(AppServicesPtr services, QWidget* parent = nullptr);
    void applyWindowHeight(int windowHeight);
    // Starts or stops a recording; a stopped recording is offered for saving.
    void updateRegisteringButtonState();

    [[nodiscard]] QPushButton* recordButton() const { return recordButton_; }
    [[nodiscard]] MenuItemTipoDeGrafico* chartKindMenu() const { return chartKindMenu_; }

  private:
    AppServicesPtr services_;
    QWidget* lead_ = nullptr;
    MenuItemTipoDeGrafico* chartKindMenu_ = nullptr;
    QPushButton* recordButton_ = nullptr;
};

}  // namespace qlx::ui
