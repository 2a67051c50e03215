// The connection attempt and the pages shown when no board is found or it does not answer.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app_services.h"

class QLabel;

namespace qlx::ui {

class FittedImage;
class ReadProgressBar;

// The start-up attempt on the link's thread: finds the board's port, waits
// `firstConnectionWaitMs`, opens it and reads the configuration, then sets estadoDaConexao (0 no
// port, 1 port found but the read failed, 2 connected) and calls `completed(true)`. `progress`
// gets the count of configuration commands done. Nothing happens after `context` is destroyed.
void connect(const AppServicesPtr& services, QObject* context, std::function<void(bool)> completed,
             std::function<void(int)> progress = {});

// Shows `page` as the only page of the navigator that holds `caller`; nothing to go back to.
void navigateToPage(QWidget* page, QWidget* caller);

// Whether `page` is the page the user sees (the top of its navigator).
bool isShownPage(const QWidget* page);

// One attempt from a connection page's button (`fromDisconnectedPage`: the caller is the
// board-disconnected page), on the link's thread. Leads to the home page, the other connection
// page, or nowhere, then calls `finished`; nothing happens after `caller` is destroyed, and
// `homePage` must live as long as `caller`. `progress` gets the count of configuration commands
// done.
void onPressedFCN(QWidget* caller, bool fromDisconnectedPage, const PageFactory& homePage,
                  const AppServicesPtr& services, std::function<void()> finished = {},
                  std::function<void(int)> progress = {});

// The button of both connection pages: white label on blue, "Aguarde" on orange while trying.
class ConnectionButton : public QPushButton {
    Q_OBJECT
  public:
    ConnectionButton(const QString& idleLabel, QWidget* parent = nullptr);
    void setConexaoEmAndamento(bool running);
    [[nodiscard]] bool conexaoEmAndamento() const { return running_; }

  private:
    QString idleLabel_;
    bool running_ = false;
};

// Common to both pages: the button's wait and attempt, never two at once.
class ConnectionPage : public QWidget {
    Q_OBJECT
  public:
    [[nodiscard]] ConnectionButton* button() const { return button_; }
    [[nodiscard]] bool conexaoEmAndamento() const { return button_->conexaoEmAndamento(); }
    [[nodiscard]] ReadProgressBar* readProgress() const { return progress_; }

  protected:
    ConnectionPage(PageFactory homePage, AppServicesPtr services, bool disconnectedPage,
                   QWidget* parent);
    void setButton(ConnectionButton* button);
    virtual void afterAttempt() {}

    PageFactory homePage_;
    AppServicesPtr services_;

  private:
    void pressed();

    bool disconnectedPage_;
    ConnectionButton* button_ = nullptr;
    ReadProgressBar* progress_;
};

// Shown when no port carries the board's manufacturer string.
class PaginaDePlacaDesconectada : public ConnectionPage {
    Q_OBJECT
  public:
    PaginaDePlacaDesconectada(PageFactory homePage, AppServicesPtr services,
                              QWidget* parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void refreshIcon();
    QLabel* icon_ = nullptr;
};

// Shown when the board's port is there but its configuration could not be read, or when the
// board stopped answering.
class PaginaDeFalhaNaConexao : public ConnectionPage {
    Q_OBJECT
  public:
    PaginaDeFalhaNaConexao(PageFactory homePage, AppServicesPtr services,
                           QWidget* parent = nullptr);
    // The extra line that names the fix when the port could not be opened for lack of permission;
    // empty when that was not the cause.
    [[nodiscard]] QString permissionHint() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void afterAttempt() override;

  private:
    void refreshPermissionHint();
    QWidget* leftMargin_ = nullptr;
    QWidget* rightMargin_ = nullptr;
    FittedImage* picture_ = nullptr;
    QLabel* permissionHint_ = nullptr;
};

}  // namespace qlx::ui
