// The whole recording's thinning, folded in as the rows come.
#include "column_envelope.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qlx {

namespace {

// Of two extremes of one series, the one a pass in row order keeps: the lower (the higher), and
// of equal ones the first.
template <typename Beyond>
auto pick(const auto& kept, const auto& other, Beyond beyond) {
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

void ColumnEnvelope::update(const SampleRows& source, SampleSpan span, int columns) {
    columns = std::max(1, columns);
    const qsizetype end = std::min(source.size(), span.first + span.count);
    const bool continues =
        columns == columns_ && span.first == first_ && end - first_ >= folded_ &&
        (folded_ == 0 || source.sampleAt(first_ + folded_ - 1).atMs == lastAtMs_);
    if (!continues) {
        *this = ColumnEnvelope{};
        columns_ = columns;
        first_ = span.first;
    }
    for (qsizetype row = first_ + folded_; row < end; ++row) {
        const PlotSample& sample = source.sampleAt(row);
        lastAtMs_ = sample.atMs;
        fold(folded_, sample);
        ++folded_;
    }
}

void ColumnEnvelope::fold(qsizetype index, const PlotSample& sample) {
    if (index < 2 * static_cast<qsizetype>(columns_)) {
        if (sample.hasTime()) {
            whole_.push_back(sample);
        }
    } else if (!whole_.empty()) {
        whole_ = {};
    }
    if (!sample.hasTime()) {
        return;
    }
    if (!hasOrigin_) {
        hasOrigin_ = true;
        originMs_ = sample.atMs;
    }
    // A sample from before the first (the clock set back) counts in the first bucket.
    const qint64 offset = std::max<qint64>(0, sample.atMs - originMs_);
    while (offset / bucketMs_ >= columns_) {
        widen();
    }
    const auto at = static_cast<std::size_t>(offset / bucketMs_);
    if (at >= buckets_.size()) {
        buckets_.resize(at + 1);
    }
    Bucket& bucket = buckets_[at];
    const std::array<float, 2> values{sample.indication, sample.retransmission};
    for (std::size_t series = 0; series < values.size(); ++series) {
        const float value = values[series];
        if (!std::isfinite(value)) {
            continue;
        }
        const Extreme extreme{index, sample.atMs, value};
        if (bucket.low[series].index < 0 || value < bucket.low[series].value) {
            bucket.low[series] = extreme;
        }
        if (bucket.high[series].index < 0 || value > bucket.high[series].value) {
            bucket.high[series] = extreme;
        }
    }
}

void ColumnEnvelope::widen() {
    bucketMs_ *= 2;
    const std::size_t merged = (buckets_.size() + 1) / 2;
    for (std::size_t i = 0; i < merged; ++i) {
        Bucket bucket = buckets_[2 * i];
        if (2 * i + 1 < buckets_.size()) {
            const Bucket& later = buckets_[2 * i + 1];
            for (std::size_t series = 0; series < bucket.low.size(); ++series) {
                bucket.low[series] =
                    pick(bucket.low[series], later.low[series], std::less<float>());
                bucket.high[series] =
                    pick(bucket.high[series], later.high[series], std::greater<float>());
            }
        }
        buckets_[i] = bucket;
    }
    buckets_.resize(merged);
}

QList<QPointF> ColumnEnvelope::points(bool retransmission) const {
    const std::size_t series = retransmission ? 1 : 0;
    QList<QPointF> points;
    const auto append = [&points](qint64 atMs, float value) {
        points.append(QPointF(static_cast<double>(atMs), static_cast<double>(value)));
    };
    if (folded_ <= 2 * static_cast<qsizetype>(columns_)) {
        points.reserve(static_cast<qsizetype>(whole_.size()));
        for (const PlotSample& sample : whole_) {
            const float value = retransmission ? sample.retransmission : sample.indication;
            if (std::isfinite(value)) {
                append(sample.atMs, value);
            }
        }
        return points;
    }
    points.reserve(2 * static_cast<qsizetype>(buckets_.size()));
    for (const Bucket& bucket : buckets_) {
        const Extreme& low = bucket.low[series];
        const Extreme& high = bucket.high[series];
        if (low.index < 0) {
            continue;
        }
        const Extreme& earlier = low.index <= high.index ? low : high;
        const Extreme& later = low.index <= high.index ? high : low;
        append(earlier.atMs, earlier.value);
        if (later.index != earlier.index) {
            append(later.atMs, later.value);
        }
    }
    return points;
}

}  // namespace qlx
