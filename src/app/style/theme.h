// The two palettes and the follower that keeps a window on the one the system's brightness asks.
#pragma once

#include <QObject>
#include <QPalette>
#include <QWidget>

namespace qlx::ui {

// The two colour schemes, both with blue as primary colour.
QPalette lightPalette();
QPalette darkPalette();

// Gives `window` the light or the dark palette as the system's brightness says, now and
// whenever the system's theme or palette changes.
class ThemeFollower : public QObject {
    Q_OBJECT
  public:
    explicit ThemeFollower(QWidget* window);
    void apply();
    [[nodiscard]] bool dark() const { return dark_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    bool dark_ = false;
    bool applied_ = false;
};

}  // namespace qlx::ui
