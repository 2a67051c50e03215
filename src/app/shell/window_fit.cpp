// The window kept within the screen it is on.
#include "window_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace qlx::ui {

QSize fittedMinimumSize(QSize wanted, const QRect& available, const QMargins& frame) {
    const int freeWidth = available.width() - frame.left() - frame.right();
    const int freeHeight = available.height() - frame.top() - frame.bottom();
    return {std::clamp(freeWidth, 1, wanted.width()), std::clamp(freeHeight, 1, wanted.height())};
}

namespace {

QMargins frameMargins(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// `value` within [low, high]; `low` where the range is empty.
int keptWithin(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

WindowFit::WindowFit(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

void WindowFit::apply() {
    QScreen* screen = window_->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameMargins(*window_);
    const QSize minimum = fittedMinimumSize(kLaidOutWindowSize, available, frame);
    window_->setMinimumSize(minimum);
    if (!window_->isVisible() || window_->isMaximized() || window_->isFullScreen()) {
        return;
    }
    // A window bigger than the free area (placed before the cap, or come from a bigger screen)
    // is made to fit and moved into it; one that fits is left where the user put it.
    const QSize inner = window_->size();
    const QSize fitted = fittedMinimumSize(inner, available, frame);
    if (fitted == inner) {
        return;
    }
    window_->resize(fitted);
    const QSize outer = fitted.grownBy(frame);
    const QPoint corner = window_->frameGeometry().topLeft();
    window_->move(keptWithin(corner.x(), available.left(), available.right() + 1 - outer.width()),
                  keptWithin(corner.y(), available.top(), available.bottom() + 1 - outer.height()));
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Show:
                if (!followingWindow_ && window_->windowHandle() != nullptr) {
                    followingWindow_ = true;
                    QObject::connect(window_->windowHandle(), &QWindow::screenChanged, this,
                                     [this](QScreen* screen) {
                                         followScreen(screen);
                                         apply();
                                     });
                    followScreen(window_->screen());
                }
                apply();
                break;
            case QEvent::Move:
                // The window manager's frame shows up as a move once the window is framed.
                apply();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowFit::followScreen(QScreen* screen) {
    QObject::disconnect(screenArea_);
    if (screen != nullptr) {
        screenArea_ =
            QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] { apply(); });
    }
}

}  // namespace qlx::ui
