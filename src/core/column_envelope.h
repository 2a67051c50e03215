// Declares the whole recording's thinning, kept up to date as the recording grows.
#pragma once

#include <QList>
#include <QPointF>
#include <array>
#include <vector>

#include "chart_window.h"
#include "sample_rows.h"

namespace qlx {

// The rows of a span thinned to a plot `columns` wide, folded in as they come. Time is cut into
// buckets of one width from the first sample on: a power of two of milliseconds, the narrowest
// that leaves at most `columns` buckets, so each is at least a pixel column wide. Each bucket
// holds, for both series, the lowest and the highest sample, and apart from them those of the
// readings and the error kinds met, as ColumnSamples keeps a pixel column. A tick folds only the
// rows added since the last; when the span outgrows the buckets their width doubles and neighbours
// merge. So a tick costs the same after a day's recording as after a minute, and the points are
// those a thinning of the whole span on the same buckets gives.
class ColumnEnvelope {
  public:
    // Folds the rows of `span` not folded yet. Starts again from the span's first row when the
    // columns changed or the span does not continue the rows folded (another recording, or
    // rows taken away).
    void update(const SampleRows& source, SampleSpan span, int columns);

    // The samples folded, as thinToColumns gives them (x: the time in ms, y: the value): all of
    // them while there are no more than two a column, else of each bucket its lowest and highest
    // (and of a bucket with error samples its readings' lowest and highest) in the order they
    // came, with each point's kind and its bucket's mix. Samples that are not numbers or have no
    // time are left out.
    [[nodiscard]] ChartPoints points(bool retransmission) const;

    // The buckets: the time the first starts at and their width (1 before any sample).
    [[nodiscard]] qint64 originMs() const { return originMs_; }
    [[nodiscard]] qint64 bucketMs() const { return bucketMs_; }

  private:
    // For each series (0: indication, 1: retransmission).
    using Bucket = std::array<ColumnSamples, 2>;

    void fold(qsizetype index, const PlotSample& sample);
    // Doubles the buckets' width: bucket i becomes what 2i and 2i + 1 held.
    void widen();

    int columns_ = 0;
    qsizetype first_ = 0;   // the span's first row in its store
    qsizetype folded_ = 0;  // rows folded from there on
    qint64 lastAtMs_ = 0;   // the last row's time, which tells a continued span from another
    bool hasOrigin_ = false;
    qint64 originMs_ = 0;
    qint64 bucketMs_ = 1;
    std::vector<Bucket> buckets_;
    // The samples as they are, while they fit the columns whole.
    std::vector<PlotSample> whole_;
};

}  // namespace qlx
