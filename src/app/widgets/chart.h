// The live-value chart: a line over an area, with value labels and point tooltips.
#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>

class QLineSeries;
class QAreaSeries;
class QValueAxis;
class QGraphicsSimpleTextItem;
class QGraphicsRectItem;
class QGraphicsLineItem;
class QGraphicsEllipseItem;

namespace qlx::ui {

// The tooltip of a pointed chart point: "x: 60 \ny: 12.000" (the decimals of the kind shown).
QString chartTooltipText(const QPointF& spot, qint64 graficoSelecionado, qint64 casasDecimais);

// Index (0…count-1) of the point whose x is nearest to `x`; -1 when there are no points.
int nearestSpotIndex(const QList<QPointF>& spots, qreal x);

// The chart of one series: a line with dots over a translucent area, value labels on the left.
class SignalChart : public QChartView {
    Q_OBJECT
  public:
    explicit SignalChart(QWidget* parent = nullptr);

    void setSpots(const QList<QPointF>& spots);
    [[nodiscard]] const QList<QPointF>& spots() const { return spots_; }

    // Marks the point at `index` and shows its tooltip; -1 hides the mark.
    void pointAt(int index);
    [[nodiscard]] QString shownTooltip() const;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void applyTheme();
    void fitValueAxis();
    void placeMark();

    QList<QPointF> spots_;
    QLineSeries* line_ = nullptr;
    QAreaSeries* area_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QGraphicsRectItem* tooltipBox_ = nullptr;
    QGraphicsSimpleTextItem* tooltipText_ = nullptr;
    QGraphicsLineItem* indicator_ = nullptr;
    QGraphicsEllipseItem* mark_ = nullptr;
    int markedIndex_ = -1;
    bool applyingTheme_ = false;
};

}  // namespace qlx::ui
