// Declares how the PDF pages write lines and tables down an A4 page, one below the other: the
// board's report and the check's certificate share it.
#pragma once

#include <QList>
#include <QPagedPaintDevice>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;
class QPdfWriter;

namespace qlx::report {

// An A4 portrait page of 15 mm margins at 300 dots per inch, with its title and creator.
void setUpA4Page(QPdfWriter& writer, const QString& title, const QString& creator);

// Writes lines and tables down the page. Every text goes through displayText first, so a line
// or a cell stays on its one line and in its order whatever a board's name holds.
class PageWriter {
  public:
    PageWriter(QPainter& painter, QRect area);

    void setFont(double points, bool bold);

    // A line; one longer than the width (a SHA-256, a long name) goes on over the next lines,
    // whole, rather than ending in "…".
    void line(const QString& text, double points = 9.5, bool bold = false);

    // Text wrapped over as many lines as it needs.
    void paragraph(const QString& text, double points = 9.5);

    // A row of cells over the columns (fractions of the width); a cell wider than its column
    // goes on over the next lines, and the row is as tall as its tallest cell.
    void row(const QStringList& cells, const QList<double>& columns, bool bold = false,
             double points = 9.0);
    [[nodiscard]] int rowHeight(const QStringList& cells, const QList<double>& columns,
                                bool bold = false, double points = 9.0);

    void rule();
    void space();
    // A line to sign on, `fraction` of the width long, with `caption` below it.
    void signatureLine(const QString& caption, double fraction);
    [[nodiscard]] int remaining() const { return area_.bottom() - y_; }

  private:
    [[nodiscard]] int columnWidth(double fraction) const;
    [[nodiscard]] QRect cellBox(int x, double fraction, int height) const;
    [[nodiscard]] int gap() const;

    QPainter& painter_;
    QRect area_;
    int y_;
};

// "—" for an empty text.
QString orDash(const QString& text);

}  // namespace qlx::report
