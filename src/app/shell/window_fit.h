// The window kept within the screen it is on: its smallest size and, when it is too big, its size.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace qlx::ui {

// The size the window's pages are laid out for.
inline constexpr QSize kLaidOutWindowSize{1024, 768};

// The smallest inner size a window may have on a screen whose free area is `available`, with a
// window-manager frame of `frame` around it: `wanted` where it fits, else what the area leaves
// inside the frame (never below one pixel).
[[nodiscard]] QSize fittedMinimumSize(QSize wanted, const QRect& available, const QMargins& frame);

// Keeps `window`'s minimum size at kLaidOutWindowSize capped by its screen, and shrinks and moves
// a window that would reach off the screen's free area. The frame is only known once the window
// manager has framed the window, so the rule is applied when the window shows and moves, when it
// changes screens, and when the screen's free area changes.
class WindowFit : public QObject {
    Q_OBJECT
  public:
    explicit WindowFit(QWidget* window);

    // Applies the rule for the window's present screen and frame.
    void apply();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followScreen(QScreen* screen);

    QWidget* window_;
    QMetaObject::Connection screenArea_;
    bool followingWindow_ = false;
};

}  // namespace qlx::ui
