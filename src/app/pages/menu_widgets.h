// The home page's top menu: the chart-kind menu and the record button.
#pragma once

#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "app_services.h"
#include "chart_window.h"
#include "observable.h"
#include "recording_gaps.h"

class QLabel;

namespace qlx::ui {

// The record button: "Iniciar Registro" with a blue outline, "Parar Registro" in red while a
// recording runs. Runs `action` when pressed.
class RecordButton : public QPushButton {
    Q_OBJECT
  public:
    explicit RecordButton(std::function<void()> action, QWidget* parent = nullptr);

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

// Beside the chart-kind menu: "Pausar" stops the chart's view, "Continuar" takes it up again.
class ChartPauseButton : public QPushButton {
    Q_OBJECT
  public:
    explicit ChartPauseButton(QWidget* parent = nullptr);
    void showPaused(bool paused);
};

// The chart's options: its window, its value axis and the exports. The face names the window.
class ChartOptionsMenu : public QToolButton {
    Q_OBJECT
  public:
    explicit ChartOptionsMenu(QWidget* parent = nullptr);
    void chooseWindow(ChartWindow window);
    void chooseConfiguredRange(bool configured);

  signals:
    void windowChanged();
    void rangeChanged();
    void exportImageRequested();
    void exportSamplesRequested();

  private:
    void refresh();
    QList<QAction*> windowItems_;
    QList<QAction*> rangeItems_;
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

    // Marks the running recording's gaps (samples missing) beside the record button; called
    // after each polling tick. The saved table stays as it was recorded.
    void refreshRecordingGaps();

    [[nodiscard]] QPushButton* recordButton() const { return recordButton_; }
    [[nodiscard]] QLabel* recordingGapMark() const { return recordingGapMark_; }
    [[nodiscard]] MenuItemTipoDeGrafico* chartKindMenu() const { return chartKindMenu_; }
    [[nodiscard]] ChartPauseButton* pauseButton() const { return pauseButton_; }
    [[nodiscard]] ChartOptionsMenu* chartOptions() const { return chartOptions_; }

  private:
    AppServicesPtr services_;
    QWidget* lead_ = nullptr;
    MenuItemTipoDeGrafico* chartKindMenu_ = nullptr;
    ChartPauseButton* pauseButton_ = nullptr;
    ChartOptionsMenu* chartOptions_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    QLabel* recordingGapMark_ = nullptr;
    RecordingGaps recordingGaps_;
    Subscription gapsSubscription_;
};

}  // namespace qlx::ui
