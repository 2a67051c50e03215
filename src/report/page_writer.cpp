// Writes lines and tables down an A4 page through Qt's PDF writer.
#include "page_writer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "display_text.h"

namespace qlx::report {

namespace {

// The resolution fixes the unit of every coordinate below: at 300 dots per inch the 180 mm between
// the margins are about 2126 dots.
constexpr int kResolution = 300;  // dots per inch
constexpr double kMarginMm = 15.0;
// Breaking anywhere lets a text without spaces, such as a SHA-256, wrap. Measuring and drawing
// have to share these flags, or the height added to y_ would not match the lines drawn.
constexpr int kWrapped = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

}  // namespace

void setUpA4Page(QPdfWriter& writer, const QString& title, const QString& creator) {
    // Called before a QPainter opens on the writer, since the painter's viewport, and so the area
    // PageWriter fills, follows from this resolution and layout.
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setTitle(displayText(title));
    writer.setCreator(creator);
}

// Keeps a reference, so the painter has to outlive the PageWriter. y_ only moves down and no
// method starts a new page: callers with many rows compare remaining() with rowHeight() first.
PageWriter::PageWriter(QPainter& painter, QRect area)
    : painter_(painter), area_(area), y_(area.top()) {}

// The font stays on the painter until the next call, and the cell and row measurements read it
// back from there.
void PageWriter::setFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    // No ligatures, so the text read back from the PDF is the text written ("Offset").
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter_.setFont(font);
}

void PageWriter::line(const QString& text, double points, bool bold) {
    setFont(points, bold);
    const QString shown = displayText(text);
    // The height passed in only bounds the layout; y_ moves on by the height the wrapped text
    // really takes.
    const QRect box = painter_.boundingRect(QRect(area_.left(), y_, area_.width(), area_.height()),
                                            kWrapped, shown);
    painter_.drawText(box, kWrapped, shown);
    y_ += box.height();
}

void PageWriter::paragraph(const QString& text, double points) {
    setFont(points, false);
    const QString shown = displayText(text, LineBreaks::kept);
    // Unlike line(), this keeps the text's own line breaks and wraps between words.
    const QRect box = painter_.boundingRect(QRect(area_.left(), y_, area_.width(), area_.height()),
                                            Qt::AlignLeft | Qt::TextWordWrap, shown);
    painter_.drawText(box, Qt::AlignLeft | Qt::TextWordWrap, shown);
    y_ += box.height();
}

void PageWriter::row(const QStringList& cells, const QList<double>& columns, bool bold,
                     double points) {
    // Has to come before the drawing: rowHeight() also sets the font that cellBox() and drawText()
    // use below.
    const int height = rowHeight(cells, columns, bold, points);
    int x = area_.left();
    for (qsizetype i = 0; i < cells.size() && i < columns.size(); ++i) {
        const QRect box = cellBox(x, columns.at(i), height);
        painter_.drawText(box, kWrapped, displayText(cells.at(i)));
        x += columnWidth(columns.at(i));
    }
    y_ += height;
}

int PageWriter::rowHeight(const QStringList& cells, const QList<double>& columns, bool bold,
                          double points) {
    setFont(points, bold);
    const QFontMetrics metrics(painter_.font(), painter_.device());
    // Starting from one line's height keeps a row of empty cells from collapsing.
    int height = metrics.height();
    int x = area_.left();
    for (qsizetype i = 0; i < cells.size() && i < columns.size(); ++i) {
        // Measured in a box of the same width as the one drawn in, so the text wraps at the same
        // places; the tall box leaves room for every wrapped line.
        const QRect bounds = painter_.boundingRect(cellBox(x, columns.at(i), area_.height()),
                                                   kWrapped, displayText(cells.at(i)));
        height = std::max(height, bounds.height());
        x += columnWidth(columns.at(i));
    }
    return height;
}

void PageWriter::rule() {
    y_ += gap() / 2;
    painter_.drawLine(area_.left(), y_, area_.right(), y_);
    y_ += gap() / 2;
}

void PageWriter::space() { y_ += gap(); }

void PageWriter::signatureLine(const QString& caption, double fraction) {
    y_ += gap() * 3;
    painter_.drawLine(area_.left(), y_, area_.left() + columnWidth(fraction), y_);
    line(caption, 9.0);
}

int PageWriter::columnWidth(double fraction) const {
    // Rounds down, so columns whose fractions add up to 1 stay within the area: 0.28 of 2126 dots
    // gives 595.
    return static_cast<int>(area_.width() * fraction);
}

QRect PageWriter::cellBox(int x, double fraction, int height) const {
    const QFontMetrics metrics(painter_.font(), painter_.device());
    // The box is one average character narrower than its column, which keeps neighbouring cells
    // apart. It depends on the painter's current font.
    return {x, y_, columnWidth(fraction) - metrics.averageCharWidth(), height};
}

// An eighth of an inch: 300 / 8 gives 37 dots, about 3 mm.
int PageWriter::gap() const { return painter_.device()->logicalDpiY() / 8; }

QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

}  // namespace qlx::report
