// The whole recording's thinning, folded in as the rows come.
#include "column_envelope.h"

#include <algorithm>
#include <cmath>

namespace qlx {

// Thins a growing recording for plotting without going back over rows already taken in. The update
// method passes each new row to fold, which adds its finite values to the time bucket for its
// offset from the first timed sample, calling widen until that offset fits the columns. points
// then reads out either the samples kept whole or the buckets. Row count, origin and bucket width
// persist between calls, and a span that does not continue the old one resets them all.
void ColumnEnvelope::update(const SampleRows& source, SampleSpan span, int columns) {
    columns = std::max(1, columns);
    const qsizetype end = std::min(source.size(), span.first + span.count);
    // The row count is tested before sampleAt, so a store that shrank is not read past its end.
    // The last folded row must still carry the remembered time, or the folding starts again.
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
    // The same bound as in points: with 100 columns, indexes 0 to 199 are kept, and row 201 frees
    // them.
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
    // With 100 columns, an offset of 1000 ms doubles the width from 1 to 16: 1000 / 8 is still
    // 125, 1000 / 16 is 62.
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
        if (std::isfinite(values[series])) {
            bucket[series].add(index, sample.atMs, values[series], sample.kind);
        }
    }
}

void ColumnEnvelope::widen() {
    bucketMs_ *= 2;
    const std::size_t merged = (buckets_.size() + 1) / 2;
    // Merging in place works because bucket i is written only after 2i and 2i + 1 were read. Of
    // five buckets, the last moves to index 2 unmerged.
    for (std::size_t i = 0; i < merged; ++i) {
        Bucket bucket = buckets_[2 * i];
        if (2 * i + 1 < buckets_.size()) {
            for (std::size_t series = 0; series < bucket.size(); ++series) {
                bucket[series].merge(buckets_[2 * i + 1][series]);
            }
        }
        buckets_[i] = bucket;
    }
    buckets_.resize(merged);
}

ChartPoints ColumnEnvelope::points(bool retransmission) const {
    const std::size_t series = retransmission ? 1 : 0;
    ChartPoints points;
    if (folded_ <= 2 * static_cast<qsizetype>(columns_)) {
        points.points.reserve(static_cast<qsizetype>(whole_.size()));
        points.kinds.reserve(static_cast<qsizetype>(whole_.size()));
        for (const PlotSample& sample : whole_) {
            const float value = retransmission ? sample.retransmission : sample.indication;
            if (std::isfinite(value)) {
                points.points.append(
                    QPointF(static_cast<double>(sample.atMs), static_cast<double>(value)));
                points.kinds.append(sample.kind);
            }
        }
        return points;
    }
    points.points.reserve(2 * static_cast<qsizetype>(buckets_.size()));
    points.kinds.reserve(2 * static_cast<qsizetype>(buckets_.size()));
    bool mixed = false;
    for (const Bucket& bucket : buckets_) {
        bucket[series].appendTo(points, mixed);
    }
    return points;
}

}  // namespace qlx
