// The window's pages in a scroll area that scrolls only what the window cannot hold.
#include "page_scroller.h"

#include <QEvent>
#include <QScrollBar>

namespace qlx::ui {

PageScroller::PageScroller(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control, never to the area around them.
    setFocusPolicy(Qt::NoFocus);
}

void PageScroller::setPages(QWidget* pages) {
    setWidget(pages);
    pages->installEventFilter(this);
    fitPages();
}

void PageScroller::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitPages();
}

bool PageScroller::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = QScrollArea::eventFilter(watched, event);
    // A page added or gone changes the smallest layout; the stack asks for a new layout then.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitPages();
    }
    return handled;
}

void PageScroller::fitPages() {
    QWidget* pages = widget();
    if (pages == nullptr) {
        return;
    }
    const QSize least = pages->minimumSizeHint();
    QSize room = maximumViewportSize();
    if (least.height() > room.height()) {
        room.rwidth() -= verticalScrollBar()->sizeHint().width();
    }
    if (least.width() > room.width()) {
        room.rheight() -= horizontalScrollBar()->sizeHint().height();
    }
    pages->resize(room.expandedTo(least));
}

}  // namespace qlx::ui
