// The live-value chart: a line over an area, with value labels, point tooltips and read-outs.
#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>

#include "chart_axis.h"
#include "chart_window.h"

class QLineSeries;
class QAreaSeries;
class QValueAxis;
class QGraphicsSimpleTextItem;
class QGraphicsTextItem;
class QGraphicsRectItem;
class QGraphicsLineItem;
class QGraphicsEllipseItem;

namespace qlx::ui {

class ThinnedLineItem;
struct ChartColours;

// What the chart draws at one moment.
struct ChartFrame {
    // x is the time in ms (the longer windows) or the position 1…60 (the 60 samples).
    bool timed = false;
    QList<QPointF> points;
    // What each point stands for (a reading when the list is shorter): an error sample's point
    // is only where it is drawn, and its read-out gives the word.
    QList<SampleKind> kinds;
    // For the longer windows' thinned points: what each one's pixel column mixed (none when the
    // list is shorter), which its read-out says instead of the point's own sample.
    QList<ColumnMix> mixes;
    // For positions: each point's time, PlotSample::kNoTime when unknown.
    QList<qint64> times;
    double xFrom = 1.0;
    double xTo = 60.0;
    // The value axis's span when it is not fitted to the points.
    bool rangeGiven = false;
    double rangeLow = 0.0;
    double rangeHigh = 0.0;
    // The series' decimals and unit, for the tooltip and the read-outs.
    ValueFormat format;
};

// The chart of one series: a line with dots over a translucent area, value labels on the left
// in a fixed reserve (the plot does not move when the values change), clock times below for
// the longer windows. Pointing shows the nearest point's tooltip and a line with the sample's
// time and value (or its error word); two clicks show the difference between two readings.
class SignalChart : public QChartView {
    Q_OBJECT
  public:
    explicit SignalChart(QWidget* parent = nullptr);

    // Positions of a series (the newest at 60), without times, in the format shown so far.
    void setSpots(const QList<QPointF>& spots);
    void setFrame(const ChartFrame& frame);
    [[nodiscard]] const QList<QPointF>& spots() const { return frame_.points; }
    [[nodiscard]] const ChartFrame& frame() const { return frame_; }

    // Marks the point at `index` and shows its tooltip and read-out; -1 hides them.
    void pointAt(int index);
    // Pins the point at `index` as one end of a difference; a third pin starts again.
    void pinAt(int index);
    void clearPins();
    [[nodiscard]] QString shownTooltip() const;
    [[nodiscard]] QRectF tooltipRect() const;
    // The width its text takes: at most 60, longer text is wrapped.
    [[nodiscard]] qreal tooltipTextWidth() const;
    [[nodiscard]] QString readout() const;
    [[nodiscard]] QString difference() const;

    // "Pausado" over the plot while the view stands still.
    void setPaused(bool paused);
    [[nodiscard]] bool pausedShown() const;

    // The chart as an image as wide as it, with a band above holding `captionLines`.
    [[nodiscard]] QImage imageWithCaption(const QStringList& captionLines) const;

  signals:
    // The space bar while the chart has the keyboard.
    void pauseToggleRequested();

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void applyTheme();
    void applyLineLook();
    void layOut();
    void fitAxes();
    void placeValueLabels(const ValueTicks& ticks);
    void placeTimeLabels();
    void placeMark();
    void placeThinnedLine();
    void placePins();
    [[nodiscard]] PointedSample pointed(int index) const;
    [[nodiscard]] ChartColours colours() const;
    [[nodiscard]] int indexAt(const QPointF& position) const;

    ChartFrame frame_;
    QList<QPointF> drawn_;  // the points that are numbers
    ThinnedLineItem* thinned_ = nullptr;
    QLineSeries* line_ = nullptr;
    QAreaSeries* area_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QGraphicsRectItem* tooltipBox_ = nullptr;
    QGraphicsTextItem* tooltipText_ = nullptr;
    QString tooltip_;
    QGraphicsLineItem* indicator_ = nullptr;
    QGraphicsEllipseItem* mark_ = nullptr;
    QGraphicsLineItem* readoutLine_ = nullptr;
    QGraphicsSimpleTextItem* readoutLabel_ = nullptr;
    QGraphicsSimpleTextItem* differenceLabel_ = nullptr;
    QGraphicsSimpleTextItem* pausedLabel_ = nullptr;
    QList<QGraphicsLineItem*> pinLines_;
    QList<QGraphicsSimpleTextItem*> valueLabels_;
    QList<QGraphicsSimpleTextItem*> timeLabels_;
    QList<PointedSample> pinned_;  // the samples clicked, at most two
    int markedIndex_ = -1;
    bool applyingTheme_ = false;
};

}  // namespace qlx::ui
