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
    const double perColumn = (xTo - xFrom) / columns;
    int column = -1;
    qsizetype low = -1;
    qsizetype high = -1;
    const auto flush = [&] {
        if (low < 0) {
            return;
        }
        const qsizetype firstOne = std::min(low, high);
        const qsizetype secondOne = std::max(low, high);
        points.append(
            QPointF(static_cast<double>(samples[firstOne].atMs), valueOf(samples[firstOne])));
        if (secondOne != firstOne) {
            points.append(
                QPointF(static_cast<double>(samples[secondOne].atMs), valueOf(samples[secondOne])));
        }
        low = high = -1;
    };
    for (qsizetype i = span.first; i < end; ++i) {
        const double y = valueOf(samples[i]);
        if (!std::isfinite(y)) {
            continue;
        }
        const double offset =
            perColumn > 0 ? (static_cast<double>(samples[i].atMs) - xFrom) / perColumn : 0.0;
        const int at = std::clamp(static_cast<int>(std::floor(offset)), 0, columns - 1);
        if (at != column) {
            flush();
            column = at;
        }
        if (low < 0 || y < valueOf(samples[low])) {
            low = i;
        }
        if (high < 0 || y > valueOf(samples[high])) {
            high = i;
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
    const QString value = valueText(sample.value, decimals, unit, false);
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
