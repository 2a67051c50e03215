// Declares the writer of an A4 page of lines and tables, shared by the report module's pages.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

#include "display_text.h"

namespace qlx::report {

// Writes lines and tables down the page, one below the other. Every text goes through
// displayText first, so a line or a cell stays on its one line and in its order whatever a
// board's name holds.
class PageWriter {
  public:
    PageWriter(QPainter& painter, QRect area) : painter_(painter), area_(area), y_(area.top()) {}

    void setFont(double points, bool bold) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(points);
        font.setBold(bold);
        // No ligatures, so the text read back from the PDF is the text written ("Offset").
        font.setStyleStrategy(QFont::PreferNoShaping);
        painter_.setFont(font);
    }

    // A line; one longer than the width (a SHA-256, a long name) goes on over the next lines,
    // whole, rather than ending in "…".
    void line(const QString& text, double points = 9.5, bool bold = false) {
        setFont(points, bold);
        const QString shown = displayText(text);
        const QRect box = painter_.boundingRect(
            QRect(area_.left(), y_, area_.width(), area_.height()), kWrapped, shown);
        painter_.drawText(box, kWrapped, shown);
        y_ += box.height();
    }

    // Text wrapped over as many lines as it needs.
    void paragraph(const QString& text, double points = 9.5) {
        setFont(points, false);
        const QString shown = displayText(text, LineBreaks::kept);
        const QRect box =
            painter_.boundingRect(QRect(area_.left(), y_, area_.width(), area_.height()),
                                  Qt::AlignLeft | Qt::TextWordWrap, shown);
        painter_.drawText(box, Qt::AlignLeft | Qt::TextWordWrap, shown);
        y_ += box.height();
    }

    // A row of cells over the columns (fractions of the width); a cell wider than its column
    // goes on over the next lines, and the row is as tall as its tallest cell.
    void row(const QStringList& cells, const QList<double>& columns, bool bold = false,
             double points = 9.0) {
        const int height = rowHeight(cells, columns, bold, points);
        int x = area_.left();
        for (qsizetype i = 0; i < cells.size() && i < columns.size(); ++i) {
            const QRect box = cellBox(x, columns.at(i), height);
            painter_.drawText(box, kWrapped, displayText(cells.at(i)));
            x += columnWidth(columns.at(i));
        }
        y_ += height;
    }

    [[nodiscard]] int rowHeight(const QStringList& cells, const QList<double>& columns,
                                bool bold = false, double points = 9.0) {
        setFont(points, bold);
        const QFontMetrics metrics(painter_.font(), painter_.device());
        int height = metrics.height();
        int x = area_.left();
        for (qsizetype i = 0; i < cells.size() && i < columns.size(); ++i) {
            const QRect bounds = painter_.boundingRect(cellBox(x, columns.at(i), area_.height()),
                                                       kWrapped, displayText(cells.at(i)));
            height = std::max(height, bounds.height());
            x += columnWidth(columns.at(i));
        }
        return height;
    }

    void rule() {
        y_ += gap() / 2;
        painter_.drawLine(area_.left(), y_, area_.right(), y_);
        y_ += gap() / 2;
    }
    void space() { y_ += gap(); }
    [[nodiscard]] int remaining() const { return area_.bottom() - y_; }

  private:
    static constexpr int kWrapped = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

    [[nodiscard]] int columnWidth(double fraction) const {
        return static_cast<int>(area_.width() * fraction);
    }
    [[nodiscard]] QRect cellBox(int x, double fraction, int height) const {
        const QFontMetrics metrics(painter_.font(), painter_.device());
        return {x, y_, columnWidth(fraction) - metrics.averageCharWidth(), height};
    }

    [[nodiscard]] int gap() const { return painter_.device()->logicalDpiY() / 8; }

    QPainter& painter_;
    QRect area_;
    int y_;
};

// One A4 page with 15 mm margins at 300 dots per inch, drawn by `draw`, as PDF (needs a
// QGuiApplication).
QByteArray a4Pdf(const QString& title, const QString& creator,
                 const std::function<void(PageWriter&)>& draw);

}  // namespace qlx::report
