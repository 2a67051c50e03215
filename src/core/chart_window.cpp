// The chart's history ring, its windows, their thinning and the read-outs of pointed samples.
#include "chart_window.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "global_variables.h"
#include "live_value.h"

namespace qlx {

// The list is built once, on the first call, and shared by reference. Its order has to follow
// ChartWindow, so a new window needs its name at the matching position.
const QStringList& chartWindowNames() {
    static const QStringList names{QStringLiteral("60 amostras"), QStringLiteral("10 minutos"),
                                   QStringLiteral("1 hora"), QStringLiteral("Registro inteiro")};
    return names;
}

qint64 windowSpanMs(ChartWindow window) {
    switch (window) {
        case ChartWindow::tenMinutes:
            return 10LL * 60 * 1000;
        // The same constant trims the history, so this window asks for exactly the span that
        // appendToHistory keeps.
        case ChartWindow::oneHour:
            return kHistorySpanMs;
        case ChartWindow::lastSixtySamples:
        case ChartWindow::wholeRecording:
            break;
    }
    return 0;
}

// Appends first and trims afterwards, so both limits are measured with the new sample counted. The
// sample's own time, not the system clock, decides what is too old.
void appendToHistory(SampleRows& history, const QStringList& row, const PlotSample& sample) {
    history.append(row, sample);
    const std::deque<PlotSample>& samples = history.samples();
    const qint64 tooOldFrom = sample.atMs - kHistorySpanMs;
    // The binary search relies on times that ascend through the ring. A sample exactly one hour
    // older than the new one is dropped too: at one a second, 3600 remain, not 3601.
    const auto firstKept =
        std::partition_point(samples.begin(), samples.end(),
                             [tooOldFrom](const PlotSample& s) { return s.atMs <= tooOldFrom; });
    const qsizetype tooOld = firstKept - samples.begin();
    const qsizetype tooMany = history.size() - kHistoryMaxRows;
    // The larger of the two counts meets both limits at once. `tooMany` is negative until the ring
    // passes kHistoryMaxRows, but `tooOld` is at least 0, so the count is never negative.
    history.dropFront(std::max(tooOld, tooMany));
}

SampleSpan selectWindow(const SampleRows& source, ChartWindow window) {
    const qsizetype size = source.size();
    switch (window) {
        case ChartWindow::lastSixtySamples: {
            // With fewer than 60 rows the span starts at 0 and takes them all; with 100 rows it is
            // {40, 60}.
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
    // An empty store must leave here, because back() below needs at least one sample.
    if (size == 0) {
        return {};
    }
    const std::deque<PlotSample>& samples = source.samples();
    // Within the span before the newest: ten minutes at one sample a second are 600 samples.
    const qint64 before = samples.back().atMs - windowSpanMs(window);
    // The bound is exclusive: with the newest at 600000 ms and a ten-minute span, `before` is 0,
    // so a sample at 0 ms stays out and one at 1000 ms is the first shown.
    const auto first = std::partition_point(
        samples.begin(), samples.end(), [before](const PlotSample& s) { return s.atMs <= before; });
    const qsizetype firstIndex = first - samples.begin();
    return {firstIndex, size - firstIndex};
}

void ColumnSamples::add(qsizetype index, qint64 atMs, float value, SampleKind kind) {
    const Extreme extreme{index, atMs, value, kind};
    // An index below 0 marks an extreme not yet set, so the first sample fills it whatever its
    // value. The strict comparisons here and below keep the first of equal values.
    if (low_.index < 0 || value < low_.value) {
        low_ = extreme;
    }
    if (high_.index < 0 || value > high_.value) {
        high_ = extreme;
    }
    // Error samples have already counted for the overall extremes; leaving here keeps their drawn
    // positions out of the readings' range.
    if (kind != SampleKind::reading) {
        errorKinds_ |= static_cast<std::uint8_t>(1U << static_cast<unsigned>(kind));
        return;
    }
    if (readingLow_.index < 0 || value < readingLow_.value) {
        readingLow_ = extreme;
    }
    if (readingHigh_.index < 0 || value > readingHigh_.value) {
        readingHigh_ = extreme;
    }
}

namespace {

// Of two extremes, the one a pass in row order keeps: the lower (the higher), and of equal ones
// the first.
template <typename Extreme, typename Beyond>
Extreme pick(const Extreme& kept, const Extreme& other, Beyond beyond) {
    // An unset extreme carries the value 0, which could pass for a real low or high, so the index
    // is checked before values are compared.
    if (other.index < 0) {
        return kept;
    }
    if (kept.index < 0 || beyond(other.value, kept.value) ||
        (other.value == kept.value && other.index < kept.index)) {
        return other;
    }
    return kept;
}

}  // namespace

void ColumnSamples::merge(const ColumnSamples& later) {
    low_ = pick(low_, later.low_, std::less<float>());
    high_ = pick(high_, later.high_, std::greater<float>());
    readingLow_ = pick(readingLow_, later.readingLow_, std::less<float>());
    readingHigh_ = pick(readingHigh_, later.readingHigh_, std::greater<float>());
    errorKinds_ |= later.errorKinds_;
}

void ColumnSamples::appendTo(ChartPoints& points, bool& mixed) const {
    if (isEmpty()) {
        return;
    }
    // Sorting by index restores the order of arrival. Unset extremes, at -1, come to the front,
    // and one sample held in several roles ends up in neighbouring places.
    std::array<const Extreme*, 4> kept{&low_, &high_, &readingLow_, &readingHigh_};
    std::sort(kept.begin(), kept.end(),
              [](const Extreme* a, const Extreme* b) { return a->index < b->index; });
    qsizetype added = 0;
    qsizetype previous = -1;
    for (const Extreme* extreme : kept) {
        // Comparing with the previous index is enough to drop repeats: readings 5 at row 10 and 9
        // at row 12 give 10, 10, 12, 12 and so two points.
        if (extreme->index < 0 || extreme->index == previous) {
            continue;
        }
        previous = extreme->index;
        points.points.append(
            QPointF(static_cast<double>(extreme->atMs), static_cast<double>(extreme->value)));
        points.kinds.append(extreme->kind);
        ++added;
    }
    // Clearing the lowest set bit leaves something only when two or more are set: binary 110 & 101
    // is 100, while 100 & 011 is 0.
    const bool severalErrorKinds = (errorKinds_ & (errorKinds_ - 1U)) != 0;
    // A column with a single error kind and no readings is not mixed, since the kind of each point
    // already tells it.
    const bool isMixed = errorKinds_ != 0 && (readingLow_.index >= 0 || severalErrorKinds);
    if (isMixed && !mixed) {
        mixed = true;
        // The first mixed column gives all earlier points a default mix, so `mixes` runs parallel
        // to `points`. With 40 points before and 4 added here, it grows to 40 and the loop below
        // brings it to 44.
        points.mixes.resize(points.points.size() - added);
    }
    if (!mixed) {
        return;
    }
    ColumnMix mix;
    if (isMixed) {
        mix.errorKinds = errorKinds_;
        // When the column holds only error samples the bounds stay NaN, which mixText takes as no
        // readings.
        if (readingLow_.index >= 0) {
            mix.readingLow = readingLow_.value;
            mix.readingHigh = readingHigh_.value;
        }
    }
    for (qsizetype i = 0; i < added; ++i) {
        points.mixes.append(mix);
    }
}

ChartPoints thinToColumns(const SampleRows& source, SampleSpan span, bool retransmission,
                          double xFrom, double xTo, int columns) {
    ChartPoints thinned;
    const std::deque<PlotSample>& samples = source.samples();
    // Limits the loops to rows the store has, should the span reach past its end.
    const qsizetype end = std::min(source.size(), span.first + span.count);
    const auto valueOf = [retransmission](const PlotSample& s) {
        return retransmission ? s.retransmission : s.indication;
    };
    // At up to two samples per column thinning would gain little: a plot 800 wide gets up to 1600
    // samples as they are, with `mixes` empty. This branch also keeps a width of 0 away from the
    // clamp below, whose upper bound would be -1.
    if (columns <= 0 || span.count <= 2 * static_cast<qsizetype>(columns)) {
        thinned.points.reserve(span.count);
        thinned.kinds.reserve(span.count);
        for (qsizetype i = span.first; i < end; ++i) {
            const float y = valueOf(samples[i]);
            if (std::isfinite(y)) {
                thinned.points.append(
                    QPointF(static_cast<double>(samples[i].atMs), static_cast<double>(y)));
                thinned.kinds.append(samples[i].kind);
            }
        }
        return thinned;
    }
    thinned.points.reserve(2 * static_cast<qsizetype>(columns));
    thinned.kinds.reserve(2 * static_cast<qsizetype>(columns));
    // One pass with iterators and the column's extremes at hand: a day of samples is thinned
    // in well under a millisecond.
    const double columnsPerMs = xTo > xFrom ? columns / (xTo - xFrom) : 0.0;
    int column = -1;
    ColumnSamples kept;
    bool mixed = false;
    auto sample = samples.begin() + span.first;
    for (qsizetype i = span.first; i < end; ++i, ++sample) {
        const float y = valueOf(*sample);
        if (!std::isfinite(y)) {
            continue;
        }
        // From 0 to 600000 ms over 300 columns, a sample at 3000 ms gives 1.5 and falls in column
        // 1. One at exactly xTo gives 300 and is clamped to 299, the last column.
        const int at =
            std::clamp(static_cast<int>((static_cast<double>(sample->atMs) - xFrom) * columnsPerMs),
                       0, columns - 1);
        // A column is written out when the next one begins, so samples must come in time order. On
        // the first sample `kept` is still empty and appendTo adds nothing.
        if (at != column) {
            kept.appendTo(thinned, mixed);
            kept = ColumnSamples{};
            column = at;
        }
        kept.add(i, sample->atMs, y, sample->kind);
    }
    // No later sample closes the last column, so it is written here.
    kept.appendTo(thinned, mixed);
    return thinned;
}

QByteArray csvOfSpan(const SampleRows& source, SampleSpan span) {
    // The header is put in here because spans from selectWindow do not include one: the
    // recording's span starts after its header row.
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
        // The whole list is scanned, so the points need no order; of two equally near, the first
        // wins.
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
    // The conversion gives local time, so the text follows the computer's time zone.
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

// A mixed column: "12.0 a 15.0 °C e Fora da faixa", "Fora da faixa e Erro Sensor".
QString mixText(const ColumnMix& mix, int decimals, const QString& unit) {
    QStringList parts;
    if (std::isfinite(mix.readingLow) && std::isfinite(mix.readingHigh)) {
        const double low = mix.readingLow;
        const double high = mix.readingHigh;
        // One reading, or several equal ones, gives a single value; otherwise the unit is written
        // once, after the higher number.
        parts.append(low == high
                         ? valueText(low, decimals, unit, false)
                         : QString::number(low, 'f', std::max(0, decimals)) +
                               QStringLiteral(" a ") + valueText(high, decimals, unit, false));
    }
    for (const SampleKind kind : {SampleKind::outOfRange, SampleKind::sensorError}) {
        if ((mix.errorKinds & (1U << static_cast<unsigned>(kind))) != 0) {
            parts.append(sampleKindWord(kind));
        }
    }
    QString text = parts.value(0);
    // Only the last part is joined by " e ": three give "12.0 a 15.0 °C, Fora da faixa e Erro
    // Sensor".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        text += (i + 1 == parts.size() ? QStringLiteral(" e ") : QStringLiteral(", ")) + parts[i];
    }
    return text;
}

}  // namespace

QString readoutText(const PointedSample& sample, int decimals, const QString& unit) {
    QString value;
    // The mix goes before the sample's own kind, so pointing at a reading in a mixed column still
    // names the errors beside it.
    if (sample.mix.errorKinds != 0) {
        value = mixText(sample.mix, decimals, unit);
    } else {
        value = sample.kind == SampleKind::reading ? valueText(sample.value, decimals, unit, false)
                                                   : sampleKindWord(sample.kind);
    }
    return sample.atMs == PlotSample::kNoTime
               ? value
               : clockText(sample.atMs) + QStringLiteral("  ") + value;
}

QString differenceText(const PointedSample& a, const PointedSample& b, int decimals,
                       const QString& unit) {
    const bool timed = a.atMs != PlotSample::kNoTime && b.atMs != PlotSample::kNoTime;
    // Without both times the arguments keep their order and the result is b minus a. With them,
    // 26.5 at 14:31:05 as `a` and 25.0 at 14:30:00 as `b` are swapped, giving +1.5 em 00:01:05.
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
