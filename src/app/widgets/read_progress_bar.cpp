// The thin bar that advances with each command of a configuration read.
#include "read_progress_bar.h"

#include "config_transfer.h"

namespace qlx::ui {

namespace {

constexpr int kHeight = 4;

}  // namespace

ReadProgressBar::ReadProgressBar(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("readProgress"));
    setRange(0, kConfigReadCommands);
    setValue(0);
    setTextVisible(false);
    setFixedHeight(kHeight);
}

void ReadProgressBar::restart(bool shown) {
    setValue(0);
    setVisible(shown);
}

void ReadProgressBar::commandDone(int done) {
    // QProgressBar repaints at once, and flushes to the screen, on every step that moves the bar:
    // eleven paints in a row when the read's steps arrive together. With updates held off while
    // the value changes, the step is painted with the window's next frame instead.
    setUpdatesEnabled(false);
    setValue(done);
    setUpdatesEnabled(true);
}

}  // namespace qlx::ui
