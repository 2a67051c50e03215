// Declares what the chart's longer windows show: the history ring, which samples a window
// takes, their thinning to the plot's width and the read-outs of a pointed sample.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "sample_kind.h"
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

// The span's samples as points (x: the time in ms, y: the value of the series), at most two per
// pixel column of a plot `columns` wide spanning xFrom to xTo: the lowest and the highest of each
// column in the order they came, so no peak is lost. Samples that are not numbers are left out;
// a span that fits the columns is given whole.
QList<QPointF> thinToColumns(const SampleRows& source, SampleSpan span, bool retransmission,
                             double xFrom, double xTo, int columns);

// The span's rows as a CSV file of a recording: the header, then the rows.
QByteArray csvOfSpan(const SampleRows& source, SampleSpan span);

// A chart point's SampleKind (sample_kind.h): an error word is drawn at a position beyond the
// range that is no value.

// "Fora da faixa" or "Erro Sensor" for the error kinds; empty for a reading.
QString sampleKindWord(SampleKind kind);

// A pointed sample: its time (PlotSample::kNoTime when it has none), value and kind (an error
// sample's value is only where it is drawn).
struct PointedSample {
    qint64 atMs = PlotSample::kNoTime;
    double value = 0.0;
    SampleKind kind = SampleKind::reading;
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
// sample gives its word instead of a value ("14:30:05  Fora da faixa").
QString readoutText(const PointedSample& sample, int decimals, const QString& unit);

// Between two pointed samples, the later minus the earlier: "Diferença: +1.5 °C em 00:01:05"
// (without the time when either has none).
QString differenceText(const PointedSample& a, const PointedSample& b, int decimals,
                       const QString& unit);

}  // namespace qlx
