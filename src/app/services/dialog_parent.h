// Where the recordings' questions and dialogs open.
#pragma once

#include <QPointer>
#include <QWidget>

namespace qlx::ui {

// The window whose closing the recording watches once it is known, otherwise the widget that
// asked last: one for the recording, its save step, the journals left behind and the exports of
// one window, so each of them opens its questions where the others do.
class DialogParent {
  public:
    void setWindow(QWidget* window) { window_ = window; }
    void askedFrom(QWidget* widget) { lastAsker_ = widget; }
    [[nodiscard]] QWidget* window() const { return window_.data(); }
    [[nodiscard]] QWidget* get() const {
        return window_ != nullptr ? window_.data() : lastAsker_.data();
    }

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> lastAsker_;
};

}  // namespace qlx::ui
