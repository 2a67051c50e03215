// The chart's colours for the palette it is shown with.
#pragma once

#include <QColor>
#include <QPalette>

namespace qlx::ui {

// What the chart draws in: its blue line and what is drawn over and around it.
struct ChartColours {
    QColor line;         // the series, and the pointed sample's dot
    QColor fill;         // under the line: the line's colour, translucent
    QColor background;   // behind the plot, and the exported image's
    QColor text;         // labels, read-outs, the caption and the read-out's dotted line
    QColor paused;       // "Pausado"
    QColor pin;          // the lines of the two pinned samples
    QColor indicator;    // from zero up to the pointed sample
    QColor markEdge;     // round the pointed sample's dot
    QColor tooltipBox;   // the tooltip's background
    QColor tooltipText;  // on it
};

// The colours for a chart shown with `palette`: its text and background are the palette's, its
// line a lighter blue when the system's brightness is `dark`.
ChartColours chartColours(const QPalette& palette, bool dark);

}  // namespace qlx::ui
