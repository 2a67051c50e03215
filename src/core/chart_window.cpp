// The chart's history ring, its windows, their thinning and the read-outs of pointed samples.
#include "chart_window.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <vector>

#include "global_variables.h"
#include "live_value.h"

namespace qlx {

const QStringList& chartWindowNames() {
    static const QStringList names{QStringLiteral("60 amostras"), QStringLiteral("10 minutos"),
                                   QStringLiteral("1 hora"), QStringLiteral("Registro inteiro")};
    return names;
}

qint64 windowSpanMs(ChartWindow window) {
    switch (window) {
        case ChartWindow::tenMinutes:
            return 10LL * 60 * 1000;
        case ChartWindow::oneHour:
            return kHistorySpanMs;
        case ChartWindow::lastSixtySamples:
        case ChartWindow::wholeRecording:
            break;
    }
    return 0;
}

void appendToHistory(SampleRows& history, const QStringList& row, const PlotSample& sample) {
    history.append(row, sample);
    const std::deque<PlotSample>& samples = history.samples();
    const qint64 tooOldFrom = sample.atMs - kHistorySpanMs;
    const auto firstKept =
        std::partition_point(samples.begin(), samples.end(),
                             [tooOldFrom](const PlotSample& s) { return s.atMs <= tooOldFrom; });
    const qsizetype tooOld = firstKept - samples.begin();
    const qsizetype tooMany = history.size() - kHistoryMaxRows;
    history.dropFront(std::max(tooOld, tooMany));
}

SampleSpan selectWindow(const SampleRows& source, ChartWindow window) {
    const qsizetype size = source.size();
    switch (window) {
        case ChartWindow::lastSixtySamples: {
            const qsizetype count = std::min<qsizetype>(size, kChartPointCount);
            return {size - count, count};
        }
        case ChartWindow::wholeRecording:
            // Row 0 is the header.
            return size > 1 ? SampleSpan{1, size - 1} : SampleSpan{std::min<qsizetype>(size, 1), 0};
        case ChartWindow::tenMinutes:
        case ChartWindow::oneHour:
            break;
    }
    if (size == 0) {
        return {};
    }
    const std::deque<PlotSample>& samples = source.samples();
    // Within the span before the newest: ten minutes at one sample a second are 600 samples.
    const qint64 before = samples.back().atMs - windowSpanMs(window);
    const auto first = std::partition_point(
        samples.begin(), samples.end(), [before](const PlotSample& s) { return s.atMs <= before; });
    const qsizetype firstIndex = first - samples.begin();
    return {firstIndex, size - firstIndex};
}

QList<QPointF> thinToColumns(const SampleRows& source, SampleSpan span, bool retransmission,
                             double xFrom, double xTo, int columns) {
    QList<QPointF> points;
    const std::deque<PlotSample>& samples = source.samples();
    const qsizetype end = std::min(source.size(), span.first + span.count);
    const auto valueOf = [retransmission](const PlotSample& s) {
        return static_cast<double>(retransmission ? s.retransmission : s.indication);
    };
    if (columns <= 0 || span.count <= 2 * static_cast<qsizetype>(columns)) {
        points.reserve(span.count);
        for (qsizetype i = span.first; i < end; ++i) {
            const double y = valueOf(samples[i]);
            if (std::isfinite(y)) {
                points.append(QPointF(static_cast<double>(samples[i].atMs), y));
            }
        }
        return points;
    }
    points.reserve(2 * static_cast<qsizetype>(columns));
    // One pass with iterators and the column's extremes at hand: a day of samples is thinned
    // in well under a millisecond.
    const double columnsPerMs = xTo > xFrom ? columns / (xTo - xFrom) : 0.0;
    int column = -1;
    qint64 lowAt = 0;
    qint64 highAt = 0;
    double low = 0.0;
    double high = 0.0;
    qsizetype lowIndex = -1;
    qsizetype highIndex = -1;
    const auto flush = [&] {
        if (lowIndex < 0) {
            return;
        }
        if (lowIndex < highIndex) {
            points.append(QPointF(static_cast<double>(lowAt), low));
            points.append(QPointF(static_cast<double>(highAt), high));
        } else if (highIndex < lowIndex) {
            points.append(QPointF(static_cast<double>(highAt), high));
            points.append(QPointF(static_cast<double>(lowAt), low));
        } else {
            points.append(QPointF(static_cast<double>(lowAt), low));
        }
        lowIndex = highIndex = -1;
    };
    auto sample = samples.begin() + span.first;
    for (qsizetype i = span.first; i < end; ++i, ++sample) {
        const double y = valueOf(*sample);
        if (!std::isfinite(y)) {
            continue;
        }
        const int at =
            std::clamp(static_cast<int>((static_cast<double>(sample->atMs) - xFrom) * columnsPerMs),
                       0, columns - 1);
        if (at != column) {
            flush();
            column = at;
        }
        if (lowIndex < 0 || y < low) {
            low = y;
            lowAt = sample->atMs;
            lowIndex = i;
        }
        if (highIndex < 0 || y > high) {
            high = y;
            highAt = sample->atMs;
            highIndex = i;
        }
    }
    flush();
    return points;
}

QByteArray csvOfSpan(const SampleRows& source, SampleSpan span) {
    SampleRows file{csvHeaderRow()};
    source.forEachRow(span.first, span.count,
                      [&file](const QStringList& row) { file.append(row); });
    return csvText(file);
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

QString sampleKindWord(SampleKind kind) {
    switch (kind) {
        case SampleKind::outOfRange:
            return kForaDaFaixa;
        case SampleKind::sensorError:
            return kErroSensor;
        case SampleKind::reading:
            break;
    }
    return {};
}

QString clockText(qint64 atMs) {
    return QDateTime::fromMSecsSinceEpoch(atMs).toString(QStringLiteral("HH:mm:ss"));
}

namespace {

QString valueText(double value, int decimals, const QString& unit, bool signedValue) {
    QString text = QString::number(value, 'f', std::max(0, decimals));
    if (signedValue && value >= 0) {
        text.prepend(QLatin1Char('+'));
    }
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

}  // namespace

QString readoutText(const PointedSample& sample, int decimals, const QString& unit) {
    const QString value = sample.kind == SampleKind::reading
                              ? valueText(sample.value, decimals, unit, false)
                              : sampleKindWord(sample.kind);
    return sample.atMs == PlotSample::kNoTime
               ? value
               : clockText(sample.atMs) + QStringLiteral("  ") + value;
}

QString differenceText(const PointedSample& a, const PointedSample& b, int decimals,
                       const QString& unit) {
    const bool timed = a.atMs != PlotSample::kNoTime && b.atMs != PlotSample::kNoTime;
    const bool inOrder = !timed || a.atMs <= b.atMs;
    const PointedSample& earlier = inOrder ? a : b;
    const PointedSample& later = inOrder ? b : a;
    QString text = QStringLiteral("Diferença: ") +
                   valueText(later.value - earlier.value, decimals, unit, true);
    if (timed) {
        text += QStringLiteral(" em ") +
                calcTimeDifference(QDateTime::fromMSecsSinceEpoch(later.atMs),
                                   QDateTime::fromMSecsSinceEpoch(earlier.atMs));
    }
    return text;
}

}  // namespace qlx
