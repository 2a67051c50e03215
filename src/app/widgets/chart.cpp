// The live-value chart: a line over an area, with value labels, point tooltips and read-outs.
#include "chart.h"

#include <QAreaSeries>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <QValueAxis>
#include <cmath>
#include <limits>
#include <utility>

#include "chart_colours.h"
#include "display_text.h"
#include "global_variables.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

constexpr int kLabelPixelSize = 12;
constexpr qreal kLineWidth = 3.0;
constexpr qreal kDotSize = 6.0;
// Besides the marked point's circle, this sets the bottom margin of the 60-sample view, the
// tolerance around the plot in indexAt and the tooltip's distance from its point, so a change here
// moves all of them.
constexpr qreal kMarkRadius = 6.0;
constexpr qreal kTooltipPadding = 6.0;
// Width of the text alone: with 6 of padding on either side, a wrapped tooltip box comes to 72.
constexpr qreal kTooltipTextWidth = 60.0;
// The left-axis labels keep a reserve of their own and stand off the axis, so the plot's left
// edge stays where it is whatever the values are.
constexpr qreal kValueLabelReserve = 56.0;
constexpr qreal kValueLabelOffset = 16.0;
constexpr qreal kTopMargin = 8.0;
constexpr qreal kRightMargin = 8.0;
constexpr qreal kTimeLabelBand = 20.0;
constexpr int kCaptionLineHeight = 18;
constexpr int kCaptionPadding = 8;

// Sized in pixels, because the text widths it yields are compared with reserves that are in pixels
// too.
QFont boldLabelFont(int pixelSize = kLabelPixelSize) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

}  // namespace

// The longer windows' line: two points per pixel column (up to four where error samples mix in),
// drawn as one polyline with a column of fill under it per point, without the chart series' hit
// shapes and smoothing, so a tick costs about what the 60 dots do.
class ThinnedLineItem : public QGraphicsItem {
  public:
    // prepareGeometryChange has to run before bounds_ changes, since the scene still files the
    // item under its old rectangle. The lists are taken by value and moved in, so a caller that
    // moves them pays for no copy.
    void setGeometry(QPolygonF line, QList<QLineF> fill, const QRectF& bounds) {
        prepareGeometryChange();
        line_ = std::move(line);
        fill_ = std::move(fill);
        bounds_ = bounds;
        update();
    }
    void setColours(const QColor& line, const QColor& fill, const QColor& background) {
        // One pixel wide whatever the zoom: the raster engine's fastest line.
        linePen_ = QPen(line, 1.0);
        linePen_.setCosmetic(true);
        const double alpha = fill.alphaF();
        // Blends one colour channel as painting over the background would: a fill of 200 with
        // alpha 0.25 over a background of 40 gives 50 + 30 = 80. The result is right only for the
        // background passed in, so the colours have to be set again when that changes.
        const auto mix = [alpha](double over, double under) {
            return static_cast<int>(std::lround(alpha * over + (1 - alpha) * under));
        };
        fillPen_ =
            QPen(QColor(mix(fill.red(), background.red()), mix(fill.green(), background.green()),
                        mix(fill.blue(), background.blue())),
                 1.0);
        fillPen_.setCosmetic(true);
        update();
    }
    [[nodiscard]] QRectF boundingRect() const override { return bounds_; }
    // The fill goes first so the line lies on top of it. save and restore keep the switched-off
    // smoothing and the pen from reaching the items painted afterwards.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
               QWidget* /*widget*/) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        // The fill as one opaque rectangle a pixel wide per column: the colour the translucent
        // fill would give over the background. Solid rectangles are the raster engine's fastest
        // fill; as lines a dense day's fill cost about a millisecond.
        const QColor fillColour = fillPen_.color();
        // Each fill line runs from y1 at the top to y2 at the bottom, and both end rows are
        // painted: y1 = 10.4 and y2 = 50 give top 10 and height 41.
        for (const QLineF& column : fill_) {
            const int top = static_cast<int>(std::lround(column.y1()));
            const int bottom = static_cast<int>(std::lround(column.y2()));
            painter->fillRect(
                QRect(static_cast<int>(std::floor(column.x1())), top, 1, bottom - top + 1),
                fillColour);
        }
        painter->setPen(linePen_);
        painter->drawPolyline(line_);
        painter->restore();
    }

  private:
    QPolygonF line_;
    QList<QLineF> fill_;
    QRectF bounds_;
    QPen linePen_;
    QPen fillPen_;
};

// The chart is handed to the view's constructor: setChart() would leave the default chart behind
// undeleted.
SignalChart::SignalChart(QWidget* parent) : QChartView(new QChart(), parent) {
    // Takes the keyboard when clicked (the space bar pauses it) but is no Tab stop.
    setFocusPolicy(Qt::ClickFocus);
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    setRenderHint(QPainter::Antialiasing);
    // The series items under-report their changed areas (dots and the round pen reach past
    // them), so partial updates leave bits of earlier frames behind: always redraw it all.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
    // Without tracking, Qt sends move events only while a button is held, and pointing at a sample
    // would show nothing.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);

    // The area takes line_ as its upper edge, so replacing the points of line_ moves both the line
    // and the fill.
    line_ = new QLineSeries(chart);
    area_ = new QAreaSeries(line_);
    chart->addSeries(area_);
    chart->addSeries(line_);

    axisX_ = new QValueAxis(chart);
    axisX_->setVisible(false);
    axisY_ = new QValueAxis(chart);
    // Its labels are drawn here, in their fixed reserve.
    axisY_->setLabelsVisible(false);
    // The axes must belong to the chart before a series can attach to them. Both series share the
    // same two axes, which keeps the fill's edge on the line.
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(line_)}) {
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }

    auto* thinned = new ThinnedLineItem();
    thinned->setZValue(4);
    thinned->hide();
    chart->scene()->addItem(thinned);
    thinned_ = thinned;
    indicator_ = new QGraphicsLineItem();
    mark_ = new QGraphicsEllipseItem();
    tooltipBox_ = new QGraphicsRectItem();
    // As a child of the box, the text moves, hides and is stacked with it, so it is missing from
    // the list of items added to the scene below.
    tooltipText_ = new QGraphicsTextItem(tooltipBox_);
    tooltipText_->setFont(boldLabelFont());
    // The document's own default margin would add to kTooltipPadding and take room from the text
    // width.
    tooltipText_->document()->setDocumentMargin(0);
    QTextOption wrapping(Qt::AlignLeft);
    // Lets a single word wider than the tooltip break inside the word instead of running past the
    // box.
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tooltipText_->document()->setDefaultTextOption(wrapping);
    readoutLine_ = new QGraphicsLineItem();
    readoutLabel_ = new QGraphicsSimpleTextItem();
    differenceLabel_ = new QGraphicsSimpleTextItem();
    pausedLabel_ = new QGraphicsSimpleTextItem(QStringLiteral("Pausado"));
    for (QGraphicsSimpleTextItem* label : {readoutLabel_, differenceLabel_, pausedLabel_}) {
        label->setFont(boldLabelFont());
    }
    // These share one Z value, and Qt then stacks them in the order they are added: the mark
    // covers the end of its indicator, and the tooltip box covers both.
    for (QGraphicsItem* item :
         {static_cast<QGraphicsItem*>(readoutLine_), static_cast<QGraphicsItem*>(indicator_),
          static_cast<QGraphicsItem*>(mark_), static_cast<QGraphicsItem*>(tooltipBox_),
          static_cast<QGraphicsItem*>(readoutLabel_), static_cast<QGraphicsItem*>(differenceLabel_),
          static_cast<QGraphicsItem*>(pausedLabel_)}) {
        item->setZValue(10);
        item->hide();
        chart->scene()->addItem(item);
    }
    // One line for each end of a difference. placePins pairs pinLines_[i] with pinned_[i], so this
    // count has to match the limit in pinAt.
    for (int i = 0; i < 2; ++i) {
        auto* pin = new QGraphicsLineItem();
        pin->setZValue(9);
        pin->hide();
        chart->scene()->addItem(pin);
        pinLines_.append(pin);
    }

    // Must come after every item and series exists, as it sets the colours of all of them without
    // checking for null. setSpots then needs those items too.
    applyTheme();
    setSpots({});
}

// Builds a fresh frame, so kinds, mixes and times from an earlier one are dropped and every spot
// counts as a reading. The x range stays at the full count even when fewer spots are given.
void SignalChart::setSpots(const QList<QPointF>& spots) {
    ChartFrame frame;
    frame.points = spots;
    frame.xFrom = 1.0;
    frame.xTo = kChartPointCount;
    frame.format = frame_.format;
    setFrame(frame);
}

// The order matters: the plot area is laid out first, the axes are fitted to it, and the mark and
// pins are then placed through those axes. The marked index is kept, so after a new frame the mark
// shows whatever point now has that index, whereas pins follow their sample's time.
void SignalChart::setFrame(const ChartFrame& frame) {
    // Read before frame_ is overwritten; otherwise a switch between the two kinds of view would go
    // unnoticed.
    const bool timedBefore = frame_.timed;
    frame_ = frame;
    QList<QPointF> drawn;
    drawn.reserve(frame.points.size());
    for (const QPointF& point : frame.points) {
        // A value that is not a number has no place on the line; its neighbours are joined.
        if (std::isfinite(point.y())) {
            drawn.append(point);
        }
    }
    // The 60 samples go to the chart's series; the longer windows to the thinned line.
    line_->replace(frame.timed ? QList<QPointF>{} : drawn);
    // Indexes into drawn_ and frame_.points differ once a value has been left out. Pointing and
    // pinning use frame_.points, which lines up with kinds, mixes and times.
    drawn_ = drawn;
    // A dot at every sample of the 60; the thinned longer windows are a line.
    if (timedBefore != frame.timed) {
        applyLineLook();
        layOut();
    }
    fitAxes();
    placeMark();
    placePins();
}

// Sets the plot by hand from the fixed reserves: a widget 400 wide gets its left edge at 56 + 16 =
// 72 and a width of 400 - 72 - 8 = 320. The lower limit of 1 keeps the rectangle valid while the
// widget is tiny.
void SignalChart::layOut() {
    const qreal left = kValueLabelReserve + kValueLabelOffset;
    const qreal bottom = frame_.timed ? kTimeLabelBand : kMarkRadius;
    const QRectF plot(left, kTopMargin, std::max(1.0, width() - left - kRightMargin),
                      std::max(1.0, height() - kTopMargin - bottom));
    chart()->setPlotArea(plot);
}

void SignalChart::fitAxes() {
    const QRectF plot = chart()->plotArea();
    // Room of a dot's radius inside every edge, so the end dots are drawn whole.
    const qreal pad = kDotSize / 2 + kLineWidth / 2 + 1;
    // The tiny minimum keeps the span above zero when both ends are equal, so the axis still has a
    // range to scale by.
    const double xSpan = std::max(1e-9, frame_.xTo - frame_.xFrom);
    // Converts the pad from pixels to axis units, allowing for the padding itself widening the
    // range. With a span of 59, a pad of 5.5 and a plot 320 wide, it is 59 * 5.5 / 309, about 1.05
    // units, which comes out as 5.5 pixels on the widened axis.
    const double xPad = xSpan * pad / std::max(1.0, plot.width() - 2 * pad);
    axisX_->setRange(frame_.xFrom - xPad, frame_.xTo + xPad);

    double low = frame_.rangeLow;
    double high = frame_.rangeHigh;
    // Fits to the finite points only. With none of them, the frame's rangeLow and rangeHigh stand,
    // which are 0 unless set.
    if (!frame_.rangeGiven) {
        bool first = true;
        for (const QPointF& point : drawn_) {
            low = first ? point.y() : std::min(low, point.y());
            high = first ? point.y() : std::max(high, point.y());
            first = false;
        }
    }
    // The axis runs from the lowest to the highest tick, not between the data's own extremes.
    // Ordering the two ends here lets a given range arrive either way round.
    const ValueTicks ticks = valueTicks(std::min(low, high), std::max(low, high));
    const double ySpan = ticks.high - ticks.low;
    const double yPad = ySpan * pad / std::max(1.0, plot.height() - 2 * pad);
    axisY_->setRange(ticks.low - yPad, ticks.high + yPad);
    // All three placements read the axis ranges set just above, so they have to follow both
    // setRange calls.
    placeValueLabels(ticks);
    placeTimeLabels();
    placeThinnedLine();
}

// Maps values to pixels itself from the axis ranges and the plot area, so it must run again
// whenever either changes; fitAxes sees to that. In the 60-sample view the item is hidden and
// keeps its old geometry.
void SignalChart::placeThinnedLine() {
    thinned_->setVisible(frame_.timed);
    if (!frame_.timed) {
        return;
    }
    const QRectF plot = chart()->plotArea();
    const double xMin = axisX_->min();
    const double xScale = plot.width() / std::max(1e-9, axisX_->max() - xMin);
    const double yMin = axisY_->min();
    const double yScale = plot.height() / std::max(1e-9, axisY_->max() - yMin);
    QPolygonF line;
    line.reserve(drawn_.size());
    // The fill: one rectangle per pixel column, from its highest point down; a column the line
    // only crosses (buckets can be two columns wide) from where the line crosses its middle.
    QList<QLineF> fill;
    fill.reserve(std::max<qsizetype>(drawn_.size(), static_cast<qsizetype>(plot.width()) + 1));
    // Stands for no column yet, so the first point opens one. The loop over crossed columns is
    // skipped while the line is empty, otherwise it would start counting from this value.
    int column = std::numeric_limits<int>::min();
    for (const QPointF& point : drawn_) {
        const QPointF at(
            plot.left() + (point.x() - xMin) * xScale,
            std::clamp(plot.bottom() - (point.y() - yMin) * yScale, plot.top(), plot.bottom()));
        const int x = static_cast<int>(std::floor(at.x()));
        if (x != column) {
            if (!line.isEmpty()) {
                // Fills the columns skipped between two points by interpolation. From (10.2, 100)
                // to (12.6, 76), column 11 has its middle at 11.5 and gets y = 100 - 24 * 1.3 /
                // 2.4 = 87. The divisor is above zero, because the loop runs only when the new
                // point lies in a later column.
                const QPointF from = line.last();
                for (int crossed = column + 1; crossed < x; ++crossed) {
                    const double middle = crossed + 0.5;
                    const double y =
                        from.y() + (at.y() - from.y()) * (middle - from.x()) / (at.x() - from.x());
                    fill.append(QLineF(middle, y, middle, plot.bottom()));
                }
            }
            column = x;
            fill.append(QLineF(x + 0.5, at.y(), x + 0.5, plot.bottom()));
        } else if (at.y() < fill.last().y1()) {
            // A smaller y is higher on the screen, so the column's bar grows up to its highest
            // point.
            fill.last().setP1(QPointF(x + 0.5, at.y()));
        }
        // The line keeps every point, including several in one column, while the fill keeps one
        // bar per column.
        line.append(at);
    }
    thinned_->setGeometry(std::move(line), std::move(fill), plot);
}

// Labels are created as needed and reused; when fewer ticks are wanted, the surplus ones are
// hidden, not deleted.
void SignalChart::placeValueLabels(const ValueTicks& ticks) {
    const int count = ticks.count();
    while (valueLabels_.size() < count) {
        auto* label = new QGraphicsSimpleTextItem();
        label->setZValue(5);
        chart()->scene()->addItem(label);
        valueLabels_.append(label);
    }
    const QColor colour = colours().text;
    const QRectF plot = chart()->plotArea();
    for (int i = 0; i < valueLabels_.size(); ++i) {
        QGraphicsSimpleTextItem* label = valueLabels_[i];
        label->setVisible(i < count);
        if (i >= count) {
            continue;
        }
        // Worked out from the index each time, so rounding errors do not add up from tick to tick.
        const double value = ticks.low + i * ticks.step;
        const QString text = QString::number(value, 'f', ticks.decimals);
        // Bold 12; a label too long for the reserve is set smaller rather than cut.
        int size = kLabelPixelSize;
        // Tries sizes from 12 downwards and stops at 7, even if the text is still wider than the
        // reserve.
        while (size > 7 &&
               QFontMetricsF(boldLabelFont(size)).horizontalAdvance(text) > kValueLabelReserve) {
            --size;
        }
        label->setFont(boldLabelFont(size));
        label->setText(text);
        label->setBrush(colour);
        const QRectF bounds = label->boundingRect();
        // Only the y of this position is used; xFrom merely supplies an x to map.
        const QPointF at = chart()->mapToPosition(QPointF(frame_.xFrom, value), line_);
        // Right-aligns the label 16 before the plot. With the plot starting at 72, the label ends
        // at 56, so one filling the whole reserve starts at 0.
        label->setPos(plot.left() - kValueLabelOffset - bounds.width(),
                      at.y() - bounds.height() / 2);
    }
}

// Shows at most seven labels. In the 60-sample view no new ones are made, and the loop below hides
// those left from a longer window.
void SignalChart::placeTimeLabels() {
    const int count = frame_.timed ? 7 : 0;
    while (timeLabels_.size() < count) {
        auto* label = new QGraphicsSimpleTextItem();
        label->setFont(boldLabelFont());
        label->setZValue(5);
        chart()->scene()->addItem(label);
        timeLabels_.append(label);
    }
    const qint64 step = timeStepMs(frame_.xTo - frame_.xFrom);
    const QString format = timeTickFormat(step);
    const QRectF plot = chart()->plotArea();
    const auto from = static_cast<qint64>(frame_.xFrom);
    // Qt gives the offset in seconds while the ticks are in milliseconds: one hour ahead is 3600,
    // here 3600000. The offset at the window's start is used for the whole window.
    const qint64 utcOffsetMs =
        static_cast<qint64>(QDateTime::fromMSecsSinceEpoch(from).offsetFromUtc()) * 1000;
    qint64 at = firstTimeTickMs(from, step, utcOffsetMs);
    const QColor text = colours().text;
    for (QGraphicsSimpleTextItem* label : timeLabels_) {
        // Once a tick lies past the window's end, at stops advancing, so the remaining labels are
        // hidden as well.
        const bool shown = frame_.timed && static_cast<double>(at) <= frame_.xTo;
        label->setVisible(shown);
        if (!shown) {
            continue;
        }
        label->setText(QDateTime::fromMSecsSinceEpoch(at).toString(format));
        label->setBrush(text);
        const QPointF position = chart()->mapToPosition(QPointF(static_cast<double>(at), 0), line_);
        const qreal width = label->boundingRect().width();
        // Keeps the label's centre within the plot, so at either edge up to half of its width may
        // hang outside.
        label->setPos(
            std::clamp(position.x() - width / 2, plot.left() - width / 2, plot.right() - width / 2),
            plot.bottom() + 3);
        at += step;
    }
}

ChartColours SignalChart::colours() const { return chartColours(palette(), isDarkMode()); }

// QList::value returns a default for an index past the end, which is how shorter kinds and mixes
// lists are tolerated. In a longer window the time is the point's x; otherwise it comes from
// times, and stays at the sample's default if that list is too short.
PointedSample SignalChart::pointed(int index) const {
    PointedSample sample;
    const QPointF point = frame_.points.value(index);
    sample.value = point.y();
    sample.kind = frame_.kinds.value(index, SampleKind::reading);
    sample.mix = frame_.mixes.value(index);
    if (frame_.timed) {
        sample.atMs = static_cast<qint64>(point.x());
    } else if (index < frame_.times.size()) {
        sample.atMs = frame_.times[index];
    }
    return sample;
}

void SignalChart::pointAt(int index) {
    // Every index out of range becomes -1, so the result of indexAt can be passed on unchecked.
    markedIndex_ = (index >= 0 && index < frame_.points.size()) ? index : -1;
    placeMark();
}

void SignalChart::pinAt(int index) {
    // An error sample has no value to subtract.
    if (index < 0 || index >= frame_.points.size() || !std::isfinite(frame_.points[index].y()) ||
        frame_.kinds.value(index, SampleKind::reading) != SampleKind::reading) {
        return;
    }
    if (pinned_.size() == 2) {
        pinned_.clear();
    }
    // Stores a copy of the sample, not its index, so the pin keeps its time and value when later
    // frames move or drop the point.
    pinned_.append(pointed(index));
    placePins();
}

void SignalChart::clearPins() {
    pinned_.clear();
    placePins();
}

// tooltip_ keeps its last text after the mark is hidden, so the box's visibility decides whether
// there is a tooltip to report.
QString SignalChart::shownTooltip() const {
    return tooltipBox_->isVisible() ? tooltip_ : QString();
}

QRectF SignalChart::tooltipRect() const {
    return tooltipBox_->isVisible() ? tooltipBox_->sceneBoundingRect() : QRectF();
}

qreal SignalChart::tooltipTextWidth() const {
    return tooltipBox_->isVisible() ? tooltipText_->boundingRect().width() : 0.0;
}

QString SignalChart::readout() const {
    return readoutLabel_->isVisible() ? readoutLabel_->text() : QString();
}

QString SignalChart::difference() const {
    return differenceLabel_->isVisible() ? differenceLabel_->text() : QString();
}

// Places the label even when hiding it. resizeEvent relies on this and calls it with the current
// state just to move the label to the new corner.
void SignalChart::setPaused(bool paused) {
    pausedLabel_->setVisible(paused);
    const QRectF plot = chart()->plotArea();
    pausedLabel_->setPos(plot.right() - pausedLabel_->boundingRect().width() - 4, plot.top());
}

bool SignalChart::pausedShown() const { return pausedLabel_->isVisible(); }

void SignalChart::placeMark() {
    // The index is checked again because a new frame may have fewer points than the one it was set
    // for. A point without a finite value hides the mark and all its read-outs.
    const bool visible = markedIndex_ >= 0 && markedIndex_ < frame_.points.size() &&
                         std::isfinite(frame_.points[markedIndex_].y());
    for (QGraphicsItem* item :
         {static_cast<QGraphicsItem*>(indicator_), static_cast<QGraphicsItem*>(mark_),
          static_cast<QGraphicsItem*>(tooltipBox_), static_cast<QGraphicsItem*>(readoutLine_),
          static_cast<QGraphicsItem*>(readoutLabel_)}) {
        item->setVisible(visible);
    }
    if (!visible) {
        return;
    }
    const QPointF spot = frame_.points[markedIndex_];
    // The tooltip and the read-out say the same: the time, and the value with its unit or the
    // error word.
    const QString said =
        readoutText(pointed(markedIndex_), frame_.format.decimals, frame_.format.unit);
    tooltip_ = said;
    // Lifts the wrapping left from the previous text, so the width measured next is the natural
    // one and the test against 60 is meaningful.
    tooltipText_->setTextWidth(-1);
    tooltipText_->setPlainText(tooltip_);
    if (tooltipText_->boundingRect().width() > kTooltipTextWidth) {
        tooltipText_->setTextWidth(kTooltipTextWidth);  // wrapped at that width
    }

    const QRectF plot = chart()->plotArea();
    const QPointF at = chart()->mapToPosition(spot, line_);
    QPointF zero = chart()->mapToPosition(QPointF(spot.x(), 0.0), line_);
    // Zero may lie outside the axis range: with values from 20 to 30 it falls below the plot, and
    // the dashed indicator then starts at the bottom edge.
    zero.setY(std::clamp(zero.y(), plot.top(), plot.bottom()));
    indicator_->setLine(QLineF(zero, at));
    mark_->setRect(
        QRectF(at.x() - kMarkRadius, at.y() - kMarkRadius, 2 * kMarkRadius, 2 * kMarkRadius));

    readoutLine_->setLine(QLineF(at.x(), plot.top(), at.x(), plot.bottom()));
    readoutLabel_->setText(said);
    const qreal readoutWidth = readoutLabel_->boundingRect().width();
    // Puts the read-out right of the line, or left of it when it would pass the plot's edge. With
    // the line at 380, a width of 90 and the edge at 392, 476 is too far, so it starts at 380 - 6
    // - 90 = 284.
    readoutLabel_->setPos(
        at.x() + 6 + readoutWidth <= plot.right() ? at.x() + 6 : at.x() - 6 - readoutWidth,
        plot.top());

    const QRectF textBounds = tooltipText_->boundingRect();
    const QSizeF boxSize(textBounds.width() + 2 * kTooltipPadding,
                         textBounds.height() + 2 * kTooltipPadding);
    QPointF topLeft(at.x() - boxSize.width() / 2, at.y() - boxSize.height() - kMarkRadius - 4);
    // The inner maximum keeps the upper limit from dropping below the lower one when the plot is
    // narrower than the box, which std::clamp does not allow.
    topLeft.setX(std::clamp(topLeft.x(), plot.left(),
                            std::max(plot.left(), plot.right() - boxSize.width())));
    if (topLeft.y() < plot.top()) {
        // No room above the point, so the box goes below it with the same gap of 10.
        topLeft.setY(at.y() + kMarkRadius + 4);
    }
    // The rectangle starts at the item's own origin and setPos moves the item, so the child text
    // needs just the padding as its position.
    tooltipBox_->setRect(QRectF(QPointF(0, 0), boxSize));
    tooltipBox_->setPos(topLeft);
    tooltipText_->setPos(kTooltipPadding, kTooltipPadding);
}

// Hides each line first and shows it again only if its sample is still in view. The pinned samples
// themselves stay, so the difference remains readable after its lines have left the plot.
void SignalChart::placePins() {
    const QRectF plot = chart()->plotArea();
    for (int i = 0; i < pinLines_.size(); ++i) {
        QGraphicsLineItem* line = pinLines_[i];
        line->setVisible(false);
        if (i >= pinned_.size()) {
            continue;
        }
        const PointedSample& pin = pinned_[i];
        double x = 0.0;
        if (frame_.timed) {
            x = static_cast<double>(pin.atMs);
        } else {
            // Finds the sample by its time because positions shift: one pinned at 60 is found at
            // 59 once a newer sample has pushed it along. kNoTime is ruled out, as it does not
            // identify a sample. The index found is used on points, so times must not be the
            // longer list.
            const qsizetype index = frame_.times.indexOf(pin.atMs);
            if (pin.atMs == PlotSample::kNoTime || index < 0) {
                continue;  // moved out of the 60
            }
            x = frame_.points[index].x();
        }
        if (x < frame_.xFrom || x > frame_.xTo) {
            continue;
        }
        const QPointF at = chart()->mapToPosition(QPointF(x, pin.value), line_);
        line->setLine(QLineF(at.x(), plot.top(), at.x(), plot.bottom()));
        line->setVisible(true);
    }
    differenceLabel_->setVisible(pinned_.size() == 2);
    if (pinned_.size() == 2) {
        differenceLabel_->setText(
            differenceText(pinned_[0], pinned_[1], frame_.format.decimals, frame_.format.unit));
        differenceLabel_->setPos(plot.left() + 4,
                                 plot.bottom() - differenceLabel_->boundingRect().height() - 2);
    }
}

// Adds a band of 8 * 2 + 18 per line above the chart, so two caption lines make the image 52
// taller. QWidget::render is named in full because QGraphicsView has its own render, which draws
// the scene instead of the widget.
QImage SignalChart::imageWithCaption(const QStringList& captionLines) const {
    const int band =
        kCaptionPadding * 2 + kCaptionLineHeight * static_cast<int>(captionLines.size());
    // The local variable hides the method of the same name, hence the explicit this.
    const ChartColours colours = this->colours();
    QImage image(width(), height() + band, QImage::Format_ARGB32);
    image.fill(colours.background);
    QPainter painter(&image);
    painter.setPen(colours.text);
    painter.setFont(boldLabelFont());
    for (int i = 0; i < captionLines.size(); ++i) {
        painter.drawText(QRect(kCaptionPadding, kCaptionPadding + i * kCaptionLineHeight,
                               width() - 2 * kCaptionPadding, kCaptionLineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, displayText(captionLines[i]));
    }
    // The chart as it is on screen, at its size in logical pixels.
    const_cast<SignalChart*>(this)->QWidget::render(&painter, QPoint(0, band));
    return image;
}

// Returns -1 outside the plot, with a margin of the mark's radius so that dots at the edge can
// still be hit. Inside, only the horizontal position is passed to the search: the pointer need not
// be near the line.
int SignalChart::indexAt(const QPointF& position) const {
    if (!chart()
             ->plotArea()
             .adjusted(-kMarkRadius, -kMarkRadius, kMarkRadius, kMarkRadius)
             .contains(position)) {
        return -1;
    }
    const QPointF value = chart()->mapToValue(position, line_);
    return nearestSpotIndex(frame_.points, value.x());
}

void SignalChart::mouseMoveEvent(QMouseEvent* event) {
    // Off the plot the index is -1, which hides the mark, so no separate case is needed.
    pointAt(indexAt(event->position()));
    QChartView::mouseMoveEvent(event);
}

void SignalChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pinAt(indexAt(event->position()));
    }
    QChartView::mousePressEvent(event);
}

void SignalChart::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // The chart only asks for the change here; its label follows when setPaused is called.
        emit pauseToggleRequested();
        event->accept();
        return;
    }
    QChartView::keyPressEvent(event);
}

void SignalChart::leaveEvent(QEvent* event) {
    // No more move events arrive once the pointer has left, so the mark would otherwise stay on
    // the last point.
    pointAt(-1);
    QChartView::leaveEvent(event);
}

void SignalChart::resizeEvent(QResizeEvent* event) {
    // The base class resizes the chart first; the plot area and everything mapped through it are
    // then rebuilt in the same order as in setFrame.
    QChartView::resizeEvent(event);
    layOut();
    fitAxes();
    placeMark();
    placePins();
    setPaused(pausedShown());
}

void SignalChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    // A palette change that arrives while applyTheme is running is ignored, so applyTheme cannot
    // call itself through this event.
    if (event->type() == QEvent::PaletteChange && !applyingTheme_) {
        applyTheme();
    }
}

void SignalChart::applyLineLook() {
    const ChartColours colours = this->colours();
    // The 60 samples: a line of width 3 with round ends and a dot at every sample.
    // The longer windows draw up to two points per pixel column: a thin line without smoothing,
    // which paints in a fraction of the time.
    QPen pen(colours.line, frame_.timed ? 1.0 : kLineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    line_->setPen(pen);
    // Dots belong to the 60 samples. This depends on frame_.timed, so setFrame calls this method
    // again when the kind of view changes.
    line_->setPointsVisible(!frame_.timed);
    line_->setMarkerSize(kDotSize);
    line_->setColor(colours.line);
    area_->setBrush(colours.fill);
    area_->setPen(Qt::NoPen);
    // Passed on in both views, so the thinned line already has current colours when a longer
    // window is chosen.
    thinned_->setColours(colours.line, colours.fill, colours.background);
}

// setTheme comes first because it overwrites colours, pens and axis settings made earlier;
// everything after it puts the chart's own look back, including the hidden axis parts.
void SignalChart::applyTheme() {
    applyingTheme_ = true;
    const bool dark = isDarkMode();
    // QChart keeps its own look; switch it with the window's brightness.
    chart()->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    const ChartColours colours = chartColours(palette(), dark);
    chart()->setBackgroundBrush(colours.background);
    chart()->setBackgroundPen(Qt::NoPen);
    chart()->setPlotAreaBackgroundVisible(false);
    chart()->legend()->hide();

    applyLineLook();

    for (QValueAxis* axis : {axisX_, axisY_}) {
        axis->setGridLineVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setLineVisible(false);
        axis->setShadesVisible(false);
        axis->setLabelsVisible(false);
    }
    // Covers labels that already exist, hidden ones included; labels made later get their colour
    // when they are placed.
    for (QGraphicsSimpleTextItem* label : valueLabels_ + timeLabels_) {
        label->setBrush(colours.text);
    }
    readoutLabel_->setBrush(colours.text);
    differenceLabel_->setBrush(colours.text);
    pausedLabel_->setBrush(colours.paused);
    readoutLine_->setPen(QPen(colours.text, 1.0, Qt::DotLine));
    for (QGraphicsLineItem* pin : pinLines_) {
        pin->setPen(QPen(colours.pin, 1.5));
    }
    indicator_->setPen(QPen(colours.indicator, 1.5, Qt::DashLine));
    mark_->setPen(QPen(colours.markEdge, 2));
    mark_->setBrush(colours.line);
    tooltipBox_->setBrush(colours.tooltipBox);
    tooltipBox_->setPen(Qt::NoPen);
    tooltipText_->setDefaultTextColor(colours.tooltipText);
    // Must be reached on every path: if the flag stayed set, changeEvent would ignore later
    // palette changes.
    applyingTheme_ = false;
}

}  // namespace qlx::ui
