// The window's pages in a scroll area that scrolls only what the window cannot hold.
#pragma once

#include <QScrollArea>

namespace qlx::ui {

// Holds the page stack at the room the window gives it, and never smaller than the smallest
// layout of the pages it holds: a window smaller than that scrolls, so every button stays
// reachable. The stack is sized here rather than by QScrollArea's widgetResizable, which does not
// shrink it again when a taller page has gone.
class PageScroller : public QScrollArea {
    Q_OBJECT
  public:
    explicit PageScroller(QWidget* parent = nullptr);
    void setPages(QWidget* pages);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fitPages();
};

}  // namespace qlx::ui
