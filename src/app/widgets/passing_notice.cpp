// A short word at the bottom of a window for a few seconds.
#include "passing_notice.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "display_text.h"
#include "plain_tool_tip.h"

namespace qlx::ui {

namespace {

// Shows a label in its window for a set time, then hides it. showText() keeps the whole text, fits
// it through place() and starts the timer that hides the label. An event filter on the window
// calls place() again when the window is resized, and the text is shortened afresh from
// `fullText_`, so a wider window brings back what a narrow one cut.
constexpr int kPadding = 10;
constexpr double kWidestShare = 0.8;

}  // namespace

PassingNotice::PassingNotice(QWidget* window, int shownMs) : QLabel(window) {
    setObjectName(QStringLiteral("passingNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);  // a file's name
    setStyleSheet(QStringLiteral("QLabel { background: palette(tool-tip-base);"
                                 " color: palette(tool-tip-text); border: 1px solid palette(mid);"
                                 " border-radius: 6px; padding: %1px; font-size: 14px; }")
                      .arg(kPadding));
    hideTimer_ = new QTimer(this);
    hideTimer_->setSingleShot(true);
    hideTimer_->setInterval(shownMs);
    connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

void PassingNotice::showText(const QString& text) {
    fullText_ = displayText(text);
    setToolTip(plainToolTip(fullText_));
    place();
    show();
    raise();
    // start() restarts a running timer: with 8000 ms, a second text after 5 s stays until 13 s.
    hideTimer_->start();
}

bool PassingNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

void PassingNotice::place() {
    ensurePolished();  // the style sheet's font measures the text
    const QWidget* window = parentWidget();
    const int widest = static_cast<int>(kWidestShare * window->width());
    // Takes off the padding and the 1px border on both sides: a window 600 wide allows a label of
    // 480 and 458 for the text.
    const int textRoom = std::max(0, widest - 2 * kPadding - 2);
    setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, textRoom));
    setMaximumWidth(widest);
    adjustSize();  // where no layout places it
}

}  // namespace qlx::ui
