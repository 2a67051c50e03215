// The window's stack of pages, of which the top one is shown.
#pragma once

#include <QStackedWidget>

namespace qlx::ui {

// The window's page navigator: a stack of pages of which the top one is shown.
class Navigator : public QStackedWidget {
    Q_OBJECT
  public:
    explicit Navigator(QWidget* parent = nullptr);

    // Shows `page` on top; the page below stays alive for pop().
    void push(QWidget* page);
    // Removes and deletes the top page (no effect when it is the only one).
    void pop();
    // Shows `page` as the only page: every other page is removed and deleted (later).
    void replaceAll(QWidget* page);
    // Replaces the top page by `page` within the same place (the start-up screen's hand-over).
    void replaceTop(QWidget* page);
    [[nodiscard]] QWidget* top() const;
    // The part of the window's height taken by what the window shows above the pages (bench
    // mode's band). The pages lay themselves out for the rest; a change lays them out again.
    void setHeightTakenAbove(int height);
    [[nodiscard]] int heightTakenAbove() const { return heightTakenAbove_; }
    // The navigator that holds `widget` (searching its parents), or null.
    static Navigator* of(QWidget* widget);

  signals:
    void topChanged(QWidget* page);

  private:
    int heightTakenAbove_ = 0;
};

// The size `page` lays itself out for: its window's, less the height taken above the pages.
QSize pageRoom(QWidget* page);

// Shows `page` as the only page of the navigator that holds `caller`; nothing to go back to.
void navigateToPage(QWidget* page, QWidget* caller);

// Whether `page` is the page the user sees (the top of its navigator).
bool isShownPage(const QWidget* page);

}  // namespace qlx::ui
