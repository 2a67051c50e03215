// The chart's colours for the palette it is shown with.
#include "chart_colours.h"

namespace qlx::ui {

// Background and text are read from the palette passed in, the line is picked by `dark`, and fill
// and indicator derive from the line, so it must be set before them.
ChartColours chartColours(const QPalette& palette, bool dark) {
    ChartColours colours;
    colours.line = dark ? QColor(0x64, 0xB5, 0xF6) : QColor(0x19, 0x76, 0xD2);
    colours.fill = colours.line;
    // 60 of 255, about a quarter opaque.
    colours.fill.setAlpha(60);
    colours.background = palette.color(QPalette::Window);
    colours.text = palette.color(QPalette::WindowText);
    colours.paused = QColor(0xE5, 0x39, 0x35);
    colours.pin = QColor(0xFB, 0x8C, 0x00);
    colours.indicator = colours.line.lighter(130);
    colours.markEdge = Qt::white;
    colours.tooltipBox = QColor(0x37, 0x47, 0x4F, 230);
    colours.tooltipText = Qt::white;
    return colours;
}

}  // namespace qlx::ui
