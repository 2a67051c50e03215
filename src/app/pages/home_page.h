// The home page: app bar, top menu, live values, chart, three tabs and bottom navigation.
#pragma once

#include <QWidget>

#include "app_services.h"
#include "config_profile.h"

class QStackedWidget;
class QToolButton;

namespace qlx::ui {

class DefaultAppBar;
class LiveValuePanel;
class MenuParteInformacoesGarantia;
class TimerFunction;
class TopMenu;
class MenuParteDispositivo;
class MenuParteIndicacao;
class HistoryDialog;
class CheckDialog;

// The bottom navigation: three items with icon and label; the selected one is highlighted.
class BottomNavigation : public QWidget {
    Q_OBJECT
  public:
    explicit BottomNavigation(QWidget* parent = nullptr);
    void setSelected(int index);
    [[nodiscard]] QToolButton* item(int index) const;

  signals:
    void tapped(int index);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void refreshIcons();
    QList<QToolButton*> items_;
};

// The home page: app bar, top menu, live values beside the chart, and the three tab pages over
// the bottom navigation.
class HomePage : public QWidget {
    Q_OBJECT
  public:
    explicit HomePage(AppServicesPtr services, QWidget* parent = nullptr);

    // The bottom navigation's tap: shows the page at `index` and remembers it.
    void setStateMenu(int index);

    [[nodiscard]] TopMenu* topMenu() const { return topMenu_; }
    [[nodiscard]] LiveValuePanel* liveValuePanel() const { return panel_; }
    [[nodiscard]] TimerFunction* timerFunction() const { return timer_; }
    [[nodiscard]] MenuParteInformacoesGarantia* informationPage() const { return informationPage_; }
    [[nodiscard]] QStackedWidget* pages() const { return pages_; }
    [[nodiscard]] MenuParteIndicacao* configPage() const { return configPage_; }
    [[nodiscard]] BottomNavigation* bottomNavigation() const { return navigation_; }
    [[nodiscard]] DefaultAppBar* appBar() const { return appBar_; }
    [[nodiscard]] HistoryService* historyService() const { return services_->history.get(); }

    // The connected board's history; restoring from it goes through the configuration page.
    HistoryDialog* showHistory();
    // Asks where, then writes the connected board's one-page report there.
    void saveReport();
    // The measurement check of the connected board, fed by the polling timer's samples; its
    // offset correction goes through the configuration page's save.
    CheckDialog* showCheck();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void applyWindowSize();
    void watchHistory();
    // The app bar shows who is on duty, "Trocar operador" asks again, and the configuration
    // page's saves ask and name them.
    void watchOnDuty();
    // Writes a past configuration back as found, or says why it was not sent.
    void restoreAsFound(const ConfigProfile& profile);

    AppServicesPtr services_;
    QWidget* body_ = nullptr;
    TopMenu* topMenu_ = nullptr;
    LiveValuePanel* panel_ = nullptr;
    TimerFunction* timer_ = nullptr;
    QWidget* band_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    MenuParteIndicacao* configPage_ = nullptr;
    QString waitingNotice_;  // the history's waiting notice the configuration page shows
    MenuParteDispositivo* devicePage_ = nullptr;
    MenuParteInformacoesGarantia* informationPage_ = nullptr;
    BottomNavigation* navigation_ = nullptr;
    bool closeWatched_ = false;  // closing the window asks about unsent edits
    DefaultAppBar* appBar_ = nullptr;
    Subscription onDutySubscription_;
};

}  // namespace qlx::ui
