// The window's stack of pages, of which the top one is shown.
#include "navigator.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <algorithm>

namespace qlx::ui {

// Keeps the pages as widgets of a QStackedWidget, the one with the highest index being the top.
// The methods that change the stack make the new top current before they emit topChanged; by then
// a page that was taken out is no longer in the stack, but it lives on until the event loop runs
// its deferred deletion. The free functions find the navigator by walking up a widget's parents,
// so their result depends on where that widget sits in the tree.
Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {}

void Navigator::push(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
    emit topChanged(page);
}

void Navigator::pop() {
    if (count() <= 1) {
        return;
    }
    QWidget* old = top();
    removeWidget(old);
    setCurrentIndex(count() - 1);
    old->deleteLater();
    emit topChanged(top());
}

void Navigator::replaceAll(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
    // Every page below goes; deleteLater, because the caller may be one of them.
    while (count() > 1) {
        // The new page was added last, so taking index 0 each time leaves it as the one that
        // remains.
        QWidget* old = widget(0);
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    emit topChanged(page);
}

void Navigator::replaceTop(QWidget* page) {
    QWidget* old = top();
    // The new page takes the old one's index and moves it up by one: with three pages it goes in
    // at 2 and the old top sits at 3 until removed. An empty stack gives 0.
    const int place = old != nullptr ? indexOf(old) : count();
    insertWidget(place, page);
    setCurrentWidget(page);
    if (old != nullptr) {
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    emit topChanged(page);
}

QWidget* Navigator::top() const { return count() > 0 ? widget(count() - 1) : nullptr; }

void Navigator::setHeightTakenAbove(int height) {
    height = std::max(height, 0);
    if (height == heightTakenAbove_) {
        return;
    }
    heightTakenAbove_ = height;
    // The pages lay themselves out when resized; the stack itself may keep its size.
    for (int i = 0; i < count(); ++i) {
        QWidget* page = widget(i);
        // Old and new size are equal: the event only makes the page run its resize handling again.
        QResizeEvent event(page->size(), page->size());
        QCoreApplication::sendEvent(page, &event);
    }
}

Navigator* Navigator::of(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w)) {
            return navigator;
        }
    }
    return nullptr;
}

void navigateToPage(QWidget* page, QWidget* caller) {
    // Every page lives in the window's navigator.
    Navigator::of(caller)->replaceAll(page);
}

QSize pageRoom(QWidget* page) {
    const Navigator* navigator = Navigator::of(page);
    const int taken = navigator != nullptr ? navigator->heightTakenAbove() : 0;
    // In a window of 1280 by 800 with 40 taken above, a page gets 1280 by 760.
    return page->window()->size() - QSize(0, taken);
}

bool isShownPage(const QWidget* page) {
    if (page == nullptr) {
        return false;
    }
    const Navigator* navigator = Navigator::of(const_cast<QWidget*>(page));
    if (navigator == nullptr) {
        return page->isVisible();
    }
    const QWidget* top = navigator->top();
    return top != nullptr && (top == page || top->isAncestorOf(page));
}

}  // namespace qlx::ui
