// The thin bar that advances with each command of a configuration read.
#pragma once

#include <QProgressBar>

namespace qlx::ui {

// A thin bar without text that advances with each command of a configuration read.
class ReadProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit ReadProgressBar(QWidget* parent = nullptr);
    // Back to the start, shown or hidden.
    void restart(bool shown);
    void commandDone(int done);
};

}  // namespace qlx::ui
