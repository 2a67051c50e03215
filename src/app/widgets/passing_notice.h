// A short word at the bottom of a window for a few seconds, such as where a file went.
#pragma once

#include <QLabel>

class QTimer;

namespace qlx::ui {

// A line of text for `window` that goes by itself after `shownMs`. The window gives it a row of
// its own in its layout (it never lies over a control), above the pages, which lay themselves
// out for the rest while it shows. It takes neither the keyboard nor the pointer, so nothing
// waits for it; a long text is elided in the middle to the window's width (the whole text is
// its tooltip).
class PassingNotice : public QLabel {
    Q_OBJECT
  public:
    static constexpr int kShownMs = 8000;

    explicit PassingNotice(QWidget* window, int shownMs = kShownMs);

    // Shows `text` from now for the notice's time, replacing what it showed.
    void showText(const QString& text);
    [[nodiscard]] QString fullText() const { return fullText_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QString fullText_;
    QTimer* hideTimer_ = nullptr;
};

}  // namespace qlx::ui
