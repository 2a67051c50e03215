// Holds sampled rows as packed UTF-8 in shared blocks, each with its plot sample.
#include "sample_rows.h"

#include <algorithm>
#include <utility>

namespace qlx {
namespace {

// Writes a count in groups of 7 bits, lowest group first, with the top bit set on each byte that
// has another after it. 300 becomes 0xAC 0x02; a value below 128, zero included, takes one byte.
void putCount(QByteArray& bytes, qsizetype value) {
    auto rest = static_cast<quint64>(value);
    while (rest >= 0x80) {
        bytes.append(static_cast<char>((rest & 0x7F) | 0x80));
        rest >>= 7;
    }
    bytes.append(static_cast<char>(rest));
}

// Reads back what putCount wrote and leaves `offset` on the byte after it. Reads must follow the
// order of writing, since nothing in a block marks where a row or cell begins.
qsizetype takeCount(const QByteArray& bytes, qsizetype& offset) {
    quint64 value = 0;
    int shift = 0;
    while (offset < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[offset++]);
        value |= static_cast<quint64>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            break;
        }
        shift += 7;
    }
    return static_cast<qsizetype>(value);
}

}  // namespace

SampleRows::SampleRows(const CsvTable& rows) {
    for (const QStringList& row : rows) {
        append(row);
    }
}

SampleRows::SampleRows(std::initializer_list<QStringList> rows) {
    for (const QStringList& row : rows) {
        append(row);
    }
}

// Returns the index that stands for the name in the packed rows. Names are only appended until
// clear() empties them together with the blocks, so an index already written keeps its meaning.
qsizetype SampleRows::internName(const QString& name) {
    // The name of the latest rows is the one asked for nearly always.
    for (qsizetype i = names_.size() - 1; i >= 0; --i) {
        if (names_[i] == name) {
            return i;
        }
    }
    names_.append(name);
    return names_.size() - 1;
}

void SampleRows::appendText(const QStringList& row) {
    // The sum is the number of rows the blocks hold, as append() raises count_ only after this
    // call. With 3 rows dropped and 61 left the blocks hold 64, so the next row opens a new block.
    if (blocks_.isEmpty() || (count_ + dropped_) % kBlockRows == 0) {
        if (!blocks_.isEmpty()) {
            blocks_.last().squeeze();  // full: no room kept beyond its rows
        }
        blocks_.append(QByteArray());
    }
    QByteArray& block = blocks_.last();
    putCount(block, row.size());
    for (qsizetype column = 0; column < row.size(); ++column) {
        if (column == 0) {
            putCount(block, internName(row.at(0)));
            continue;
        }
        const QByteArray text = row.at(column).toUtf8();
        putCount(block, text.size());
        block.append(text);
    }
}

void SampleRows::append(const QStringList& row, const PlotSample& sample) {
    appendText(row);
    samples_.push_back(sample);
    ++count_;
}

QStringList SampleRows::decode(const QByteArray& block, qsizetype& offset) const {
    const qsizetype cells = takeCount(block, offset);
    QStringList row;
    row.reserve(cells);
    for (qsizetype column = 0; column < cells; ++column) {
        if (column == 0) {
            row.append(names_.value(takeCount(block, offset)));
            continue;
        }
        const qsizetype length = takeCount(block, offset);
        row.append(QString::fromUtf8(block.constData() + offset, length));
        offset += length;
    }
    return row;
}

void SampleRows::skipRow(const QByteArray& block, qsizetype& offset) {
    const qsizetype cells = takeCount(block, offset);
    for (qsizetype column = 0; column < cells; ++column) {
        const qsizetype length = takeCount(block, offset);
        offset += column == 0 ? 0 : length;  // the name column holds only its index
    }
}

QStringList SampleRows::at(qsizetype index) const {
    if (index < 0 || index >= count_) {
        return {};
    }
    const qsizetype stored = index + dropped_;
    const QByteArray& block = blocks_[stored / kBlockRows];
    qsizetype offset = 0;
    // Rows differ in length, so up to 63 of them are walked over to reach the one wanted. With
    // dropped_ at 10, index 70 is stored row 80: block 1, after 16 skipped rows.
    for (qsizetype ahead = stored % kBlockRows; ahead > 0; --ahead) {
        skipRow(block, offset);
    }
    return decode(block, offset);
}

CsvTable SampleRows::rows(qsizetype from, qsizetype count) const {
    CsvTable table;
    forEachRow(from, count, [&table](QStringList row) { table.append(std::move(row)); });
    return table;
}

SampleRows SampleRows::slice(qsizetype from, qsizetype count) const {
    from = std::clamp<qsizetype>(from, 0, count_);
    // A negative count gives an empty slice here, unlike in rows(), where it means to the end.
    count = std::clamp<qsizetype>(count, 0, count_ - from);
    SampleRows part = *this;
    // The end is cut first because truncate() counts from the current first row, which dropFront()
    // moves.
    part.truncate(from + count);
    part.dropFront(from);
    return part;
}

void SampleRows::dropFront(qsizetype count) {
    count = std::clamp<qsizetype>(count, 0, count_);
    if (count == count_) {
        clear();
        return;
    }
    // Only whole blocks are freed; a partly dropped one keeps its bytes and dropped_ hides its
    // first rows. With 60 dropped already, 10 more make 70: one block goes and dropped_ becomes 6.
    dropped_ += count;
    count_ -= count;
    const qsizetype wholeBlocks = dropped_ / kBlockRows;
    blocks_.remove(0, wholeBlocks);
    dropped_ %= kBlockRows;
    samples_.erase(samples_.begin(), samples_.begin() + count);
}

void SampleRows::truncate(qsizetype count) {
    count = std::clamp<qsizetype>(count, 0, count_);
    if (count == count_) {
        return;
    }
    // Zero rows would leave no last block to cut below.
    if (count == 0) {
        clear();
        return;
    }
    // Counted in stored rows, since the first block still holds the dropped ones. Keeping 70 rows
    // with 10 dropped ends at stored row 80: two blocks stay, the last with 16 rows.
    const qsizetype storedEnd = count + dropped_;
    const qsizetype keptBlocks = (storedEnd + kBlockRows - 1) / kBlockRows;
    blocks_.resize(keptBlocks);
    // The last kept block loses the rows after the end.
    const qsizetype rowsInLast = storedEnd - (keptBlocks - 1) * kBlockRows;
    qsizetype offset = 0;
    for (qsizetype row = 0; row < rowsInLast; ++row) {
        skipRow(blocks_.last(), offset);
    }
    // Changing a block that a copy shares detaches it first, so cutting a slice leaves its source
    // as it was.
    blocks_.last().truncate(offset);
    count_ = count;
    samples_.resize(static_cast<size_t>(count));
}

void SampleRows::clear() {
    blocks_.clear();
    names_.clear();
    samples_.clear();
    dropped_ = 0;
    count_ = 0;
}

// Counts reserved capacity, not just used bytes, and a block shared between copies in full for
// each of them.
qsizetype SampleRows::heldBytes() const {
    qsizetype bytes = 0;
    for (const QByteArray& block : blocks_) {
        bytes += block.capacity() + static_cast<qsizetype>(sizeof(QByteArray));
    }
    for (const QString& name : names_) {
        bytes += name.capacity() * 2;
    }
    return bytes + static_cast<qsizetype>(samples_.size() * sizeof(PlotSample));
}

// Compares the texts alone; the plot samples play no part. The sizes come first to spare unpacking
// both tables when they differ.
bool operator==(const SampleRows& a, const SampleRows& b) {
    return a.size() == b.size() && a.rows() == b.rows();
}

bool operator==(const SampleRows& a, const CsvTable& b) {
    return a.size() == b.size() && a.rows() == b;
}

QByteArray csvText(const SampleRows& rows) {
    QByteArray text;
    // A flag, not a test for empty text, so that a first row without any text still gets its
    // separator.
    bool first = true;
    // Row by row: the table is never unpacked whole.
    rows.forEachRow(0, -1, [&text, &first](const QStringList& row) {
        if (!first) {
            text.append("\r\n");
        }
        first = false;
        text.append(csvRow(row).toUtf8());
    });
    return text;
}

}  // namespace qlx
