// Declares what the chart's longer windows show: the history ring, which samples a window
// takes, their thinning to the plot's width and the read-outs of a pointed sample.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>

#include "sample_rows.h"

namespace qlx {

// How much the chart shows: the 60 samples of the series, or a span of time.
enum class ChartWindow { lastSixtySamples = 0, tenMinutes, oneHour, wholeRecording };

// "60 amostras", "10 minutos", "1 hora", "Registro inteiro", in ChartWindow's order.
const QStringList& chartWindowNames();

// The time a timed window spans; 0 for the others.
qint64 windowSpanMs(ChartWindow window);

// The history keeps the samples of the last hour, and never more rows than an hour of ticks
// brings (a clock set back cannot make it grow).
inline constexpr qint64 kHistorySpanMs = 3600LL * 1000;
inline constexpr qsizetype kHistoryMaxRows = 3600;

// Adds a processed sample to the history and drops what fell out of the last hour.
void appendToHistory(SampleRows& history, const QStringList& row, const PlotSample& sample);

// Rows [first, first + count) of a store.
struct SampleSpan {
    qsizetype first = 0;
    qsizetype count = 0;
    friend bool operator==(const SampleSpan&, const SampleSpan&) = default;
};

// The rows a window shows of `source`, ending with its newest row: the history for the 60-sample
// and the timed windows (the last 60 rows, or those within the span before the newest), the
// recording table for the whole recording (every row after the header).
SampleSpan selectWindow(const SampleRows& source, ChartWindow window);

// Beside a thinned point: what its pixel column held when that was more than one kind of
// sample (readings and error samples, or both error words), for a read-out that says so.
struct ColumnMix {
    std::uint8_t errorKinds = 0;  // a bit (1 << kind) for each error kind in it; 0: not mixed
    // The lowest and the highest of its readings; NaN when it has none.
    float readingLow = std::numeric_limits<float>::quiet_NaN();
    float readingHigh = std::numeric_limits<float>::quiet_NaN();
};

// Points to draw (x: the time in ms, y: the value of the series) and what each stands for.
struct ChartPoints {
    QList<QPointF> points;
    QList<SampleKind> kinds;  // each point's own sample
    QList<ColumnMix> mixes;   // each point's column; empty when no column is mixed
};

// The samples of one pixel column as the thinnings keep them: the lowest and the highest of all
// (error samples at their drawn positions, so the line reaches them) and of the readings alone,
// each the first of equal ones, and the error kinds met.
class ColumnSamples {
  public:
    void add(qsizetype index, qint64 atMs, float value, SampleKind kind);
    // Takes in a later column's samples (those of higher indexes).
    void merge(const ColumnSamples& later);
    [[nodiscard]] bool isEmpty() const { return low_.index < 0; }
    // Appends the kept samples in the order they came, each once, and the column's mix when it
    // is mixed (then `mixed` becomes true).
    void appendTo(ChartPoints& points, bool& mixed) const;

  private:
    struct Extreme {
        qsizetype index = -1;  // orders the points; < 0 while there is none
        qint64 atMs = 0;
        float value = 0.0F;
        SampleKind kind = SampleKind::reading;
    };
    Extreme low_;
    Extreme high_;
    Extreme readingLow_;
    Extreme readingHigh_;
    std::uint8_t errorKinds_ = 0;
};

// The span's samples as points, at most four per pixel column of a plot `columns` wide spanning
// xFrom to xTo: the lowest and the highest of each column in the order they came, so no peak is
// lost, and of a column with error samples also its readings' lowest and highest. Samples that
// are not numbers are left out; a span that fits the columns is given whole.
ChartPoints thinToColumns(const SampleRows& source, SampleSpan span, bool retransmission,
                          double xFrom, double xTo, int columns);

// The span's rows as a CSV file of a recording: the header, then the rows.
QByteArray csvOfSpan(const SampleRows& source, SampleSpan span);

// "Fora da faixa" or "Erro Sensor" for the error kinds; empty for a reading.
QString sampleKindWord(SampleKind kind);

// A pointed sample: its time (PlotSample::kNoTime when it has none), value and kind (an error
// sample's value is only where it is drawn), and what its pixel column mixed, if anything.
struct PointedSample {
    qint64 atMs = PlotSample::kNoTime;
    double value = 0.0;
    SampleKind kind = SampleKind::reading;
    ColumnMix mix{};
};

// What the read-outs give a value: its decimals and its unit ("°C", "mA"; may be empty).
struct ValueFormat {
    int decimals = 1;
    QString unit;
    friend bool operator==(const ValueFormat&, const ValueFormat&) = default;
};

// Index (0…count-1) of the point whose x is nearest to `x`; -1 when there are no points.
int nearestSpotIndex(const QList<QPointF>& spots, qreal x);

// The time of a sample on the clock, HH:MM:SS.
QString clockText(qint64 atMs);

// "14:30:05  25.0 °C": the time (when known), the value with `decimals` and the unit; an error
// sample gives its word instead of a value ("14:30:05  Fora da faixa"), a mixed column its
// readings' span and its words ("14:30:05  12.0 a 15.0 °C e Fora da faixa").
QString readoutText(const PointedSample& sample, int decimals, const QString& unit);

// Between two pointed samples, the later minus the earlier: "Diferença: +1.5 °C em 00:01:05"
// (without the time when either has none).
QString differenceText(const PointedSample& a, const PointedSample& b, int decimals,
                       const QString& unit);

}  // namespace qlx
