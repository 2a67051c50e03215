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

void ReadProgressBar::commandDone(int done) { setValue(done); }

}  // namespace qlx::ui
