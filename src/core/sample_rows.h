// Declares the compact store of sampled rows: the recording table and the chart's history.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <limits>

#include "csv_export.h"
#include "sample_kind.h"

namespace qlx {

// Where a row's sample lies on the chart: the tick's time, the two drawn values and what they
// stand for (the board's error word replaces both values at once). Rows that are not samples
// (the header) have no time.
struct PlotSample {
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
    qint64 atMs = kNoTime;  // milliseconds since the epoch
    float indication = std::numeric_limits<float>::quiet_NaN();
    float retransmission = std::numeric_limits<float>::quiet_NaN();
    SampleKind kind = SampleKind::reading;

    [[nodiscard]] bool hasTime() const { return atMs != kNoTime; }
};

// Rows of texts held as packed UTF-8 in blocks of a few dozen rows, each with its plot sample.
// A row costs its text's bytes and a few more, instead of a list of strings each (about 0.4 KB);
// the name column, which hardly ever changes, is kept once per distinct name. Copies share the
// full blocks. Rows read back exactly as they were appended.
class SampleRows {
  public:
    SampleRows() = default;
    // A table of plain rows (no plot samples), as tests and journals read back give them.
    SampleRows(const CsvTable& rows);  // NOLINT(google-explicit-constructor)
    SampleRows(std::initializer_list<QStringList> rows);

    void append(const QStringList& row, const PlotSample& sample = {});
    [[nodiscard]] qsizetype size() const { return count_; }
    [[nodiscard]] bool isEmpty() const { return count_ == 0; }
    [[nodiscard]] QStringList at(qsizetype index) const;
    [[nodiscard]] QStringList last() const { return at(count_ - 1); }
    [[nodiscard]] QStringList back() const { return last(); }
    [[nodiscard]] const PlotSample& sampleAt(qsizetype index) const { return samples_[index]; }
    [[nodiscard]] const std::deque<PlotSample>& samples() const { return samples_; }

    // Rows [from, from + count) (to the end when count is negative) as a plain table.
    [[nodiscard]] CsvTable rows(qsizetype from = 0, qsizetype count = -1) const;
    // Calls `visit` with each row of [from, from + count) in order (to the end when count is
    // negative), decoding one at a time.
    template <typename Visit>
    void forEachRow(qsizetype from, qsizetype count, Visit visit) const;
    // Rows [from, from + count) as a store of their own (sharing the full blocks).
    [[nodiscard]] SampleRows slice(qsizetype from, qsizetype count) const;
    // Drops the first `count` rows, for a store bounded at its old end.
    void dropFront(qsizetype count);
    // Keeps the first `count` rows.
    void truncate(qsizetype count);
    void clear();

    // The bytes held, for the memory figures.
    [[nodiscard]] qsizetype heldBytes() const;

    friend bool operator==(const SampleRows& a, const SampleRows& b);
    friend bool operator==(const SampleRows& a, const CsvTable& b);

  private:
    static constexpr qsizetype kBlockRows = 64;
    [[nodiscard]] qsizetype internName(const QString& name);
    void appendText(const QStringList& row);
    static void skipRow(const QByteArray& block, qsizetype& offset);
    [[nodiscard]] QStringList decode(const QByteArray& block, qsizetype& offset) const;

    QList<QByteArray> blocks_;  // kBlockRows rows each; the first may have lost some at its front
    qsizetype dropped_ = 0;     // rows dropped from the first block
    qsizetype count_ = 0;
    QStringList names_;
    std::deque<PlotSample> samples_;
};

template <typename Visit>
void SampleRows::forEachRow(qsizetype from, qsizetype count, Visit visit) const {
    from = std::clamp<qsizetype>(from, 0, count_);
    const qsizetype end = count < 0 ? count_ : std::min(count_, from + count);
    qsizetype stored = from + dropped_;
    qsizetype offset = 0;
    // Skip to the first row once, then read on through the blocks.
    for (qsizetype ahead = stored % kBlockRows; ahead > 0; --ahead) {
        skipRow(blocks_[stored / kBlockRows], offset);
    }
    for (qsizetype index = from; index < end; ++index, ++stored) {
        if (stored % kBlockRows == 0) {
            offset = 0;
        }
        visit(decode(blocks_[stored / kBlockRows], offset));
    }
}

// The CSV text of the rows (see csvText of a table): the saved file's bytes.
QByteArray csvText(const SampleRows& rows);

}  // namespace qlx
