// The live-value chart: a line over an area, with value labels and point tooltips.
#include "chart.h"

#include <QAreaSeries>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <cmath>

#include "global_variables.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

constexpr int kLabelPixelSize = 12;
constexpr qreal kLineWidth = 3.0;
constexpr qreal kMarkRadius = 6.0;
constexpr qreal kTooltipPadding = 6.0;

QColor lineColour(bool dark) { return dark ? QColor(0x64, 0xB5, 0xF6) : QColor(0x19, 0x76, 0xD2); }

QFont boldLabelFont() {
    QFont font;
    font.setPixelSize(kLabelPixelSize);
    font.setBold(true);
    return font;
}

}  // namespace

QString chartTooltipText(const QPointF& spot, qint64 graficoSelecionado, qint64 casasDecimais) {
    const int decimals =
        graficoSelecionado == enumIndex(ListaIndiceTiposDeGrafico::graficoRetransmissao)
            ? 3
            : static_cast<int>(std::max<qint64>(0, casasDecimais));
    return QStringLiteral("x: ") + QString::number(spot.x(), 'f', 0) + QStringLiteral(" \ny: ") +
           QString::number(spot.y(), 'f', decimals);
}

int nearestSpotIndex(const QList<QPointF>& spots, qreal x) {
    int best = -1;
    qreal bestDistance = 0.0;
    for (int i = 0; i < spots.size(); ++i) {
        const qreal distance = std::abs(spots[i].x() - x);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The chart is handed to the view's constructor: setChart() would leave the default chart behind
// undeleted.
SignalChart::SignalChart(QWidget* parent) : QChartView(new QChart(), parent) {
    // Nothing here answers the keyboard: no Tab stop.
    setFocusPolicy(Qt::NoFocus);
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 8, 8, 0));
    setRenderHint(QPainter::Antialiasing);
    // The series items under-report their changed areas (dots and the round pen reach past
    // them), so partial updates leave bits of earlier frames behind: always redraw it all.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);

    line_ = new QLineSeries(chart);
    area_ = new QAreaSeries(line_);
    chart->addSeries(area_);
    chart->addSeries(line_);

    axisX_ = new QValueAxis(chart);
    axisX_->setRange(1, kChartPointCount);
    axisX_->setVisible(false);
    axisY_ = new QValueAxis(chart);
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(line_)}) {
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }

    indicator_ = new QGraphicsLineItem();
    mark_ = new QGraphicsEllipseItem();
    tooltipBox_ = new QGraphicsRectItem();
    tooltipText_ = new QGraphicsSimpleTextItem(tooltipBox_);
    tooltipText_->setFont(boldLabelFont());
    tooltipText_->setBrush(Qt::white);
    for (QGraphicsItem* item :
         {static_cast<QGraphicsItem*>(indicator_), static_cast<QGraphicsItem*>(mark_),
          static_cast<QGraphicsItem*>(tooltipBox_)}) {
        item->setZValue(10);
        item->hide();
        chart->scene()->addItem(item);
    }

    applyTheme();
    setSpots(geradorDePontosParaGrafico());
}

void SignalChart::setSpots(const QList<QPointF>& spots) {
    spots_ = spots;
    QList<QPointF> drawn;
    drawn.reserve(spots.size());
    for (const QPointF& spot : spots) {
        // A value that is not a number has no place on the line; its neighbours are joined.
        if (std::isfinite(spot.y())) {
            drawn.append(spot);
        }
    }
    line_->replace(drawn);
    fitValueAxis();
    placeMark();
}

void SignalChart::fitValueAxis() {
    qreal low = 0.0;
    qreal high = 0.0;
    bool first = true;
    for (const QPointF& point : line_->points()) {
        low = first ? point.y() : std::min(low, point.y());
        high = first ? point.y() : std::max(high, point.y());
        first = false;
    }
    if (high - low < 1e-9) {
        low -= 1.0;
        high += 1.0;
    }
    axisY_->setRange(low, high);
    axisY_->applyNiceNumbers();
}

void SignalChart::pointAt(int index) {
    markedIndex_ = (index >= 0 && index < spots_.size()) ? index : -1;
    placeMark();
}

QString SignalChart::shownTooltip() const {
    return tooltipBox_->isVisible() ? tooltipText_->text() : QString();
}

void SignalChart::placeMark() {
    const bool visible = markedIndex_ >= 0 && markedIndex_ < spots_.size() &&
                         std::isfinite(spots_[markedIndex_].y());
    indicator_->setVisible(visible);
    mark_->setVisible(visible);
    tooltipBox_->setVisible(visible);
    if (!visible) {
        return;
    }
    const QPointF spot = spots_[markedIndex_];
    const auto& state = deviceState();
    tooltipText_->setText(chartTooltipText(spot, state.graficoSelecionado, state.casasDecimais));

    const QRectF plot = chart()->plotArea();
    const QPointF at = chart()->mapToPosition(spot, line_);
    QPointF zero = chart()->mapToPosition(QPointF(spot.x(), 0.0), line_);
    zero.setY(std::clamp(zero.y(), plot.top(), plot.bottom()));
    indicator_->setLine(QLineF(zero, at));
    mark_->setRect(
        QRectF(at.x() - kMarkRadius, at.y() - kMarkRadius, 2 * kMarkRadius, 2 * kMarkRadius));

    const QRectF textBounds = tooltipText_->boundingRect();
    const QSizeF boxSize(textBounds.width() + 2 * kTooltipPadding,
                         textBounds.height() + 2 * kTooltipPadding);
    QPointF topLeft(at.x() - boxSize.width() / 2, at.y() - boxSize.height() - kMarkRadius - 4);
    topLeft.setX(std::clamp(topLeft.x(), plot.left(),
                            std::max(plot.left(), plot.right() - boxSize.width())));
    if (topLeft.y() < plot.top()) {
        topLeft.setY(at.y() + kMarkRadius + 4);
    }
    tooltipBox_->setRect(QRectF(QPointF(0, 0), boxSize));
    tooltipBox_->setPos(topLeft);
    tooltipText_->setPos(kTooltipPadding, kTooltipPadding);
}

void SignalChart::mouseMoveEvent(QMouseEvent* event) {
    const QPointF value = chart()->mapToValue(event->position(), line_);
    pointAt(chart()->plotArea().contains(event->position()) ? nearestSpotIndex(spots_, value.x())
                                                            : -1);
    QChartView::mouseMoveEvent(event);
}

void SignalChart::leaveEvent(QEvent* event) {
    pointAt(-1);
    QChartView::leaveEvent(event);
}

void SignalChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    placeMark();
}

void SignalChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !applyingTheme_) {
        applyTheme();
    }
}

void SignalChart::applyTheme() {
    applyingTheme_ = true;
    const bool dark = isDarkMode();
    // QChart keeps its own look; switch it with the window's brightness.
    chart()->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart()->setBackgroundBrush(palette().color(QPalette::Window));
    chart()->setBackgroundPen(Qt::NoPen);
    chart()->setPlotAreaBackgroundVisible(false);
    chart()->legend()->hide();

    const QColor colour = lineColour(dark);
    QPen pen(colour, kLineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    line_->setPen(pen);
    line_->setPointsVisible(true);
    line_->setMarkerSize(6);
    line_->setColor(colour);
    QColor fill = colour;
    fill.setAlpha(60);
    area_->setBrush(fill);
    area_->setPen(Qt::NoPen);

    for (QValueAxis* axis : {axisX_, axisY_}) {
        axis->setGridLineVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setLineVisible(false);
        axis->setShadesVisible(false);
    }
    axisY_->setLabelsFont(boldLabelFont());
    axisY_->setLabelsBrush(palette().color(QPalette::WindowText));
    axisY_->setTruncateLabels(false);

    indicator_->setPen(QPen(colour.lighter(130), 1.5, Qt::DashLine));
    mark_->setPen(QPen(Qt::white, 2));
    mark_->setBrush(colour);
    tooltipBox_->setBrush(QColor(0x37, 0x47, 0x4F, 230));
    tooltipBox_->setPen(Qt::NoPen);
    applyingTheme_ = false;
}

}  // namespace qlx::ui
