// What both connection pages share: the app bar, the progress of the read, the one button with
// its attempt, and the column their items are spread over.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <initializer_list>

#include "app_services.h"
#include "connection_attempt.h"

class QLabel;
class QLayout;
class QVBoxLayout;

namespace qlx::ui {

class ReadProgressBar;

// The button of both connection pages: white label on blue, "Aguarde" on orange while trying.
class ConnectionButton : public QPushButton {
    Q_OBJECT
  public:
    ConnectionButton(const QString& idleLabel, QWidget* parent = nullptr);
    void setAttemptRunning(bool running);
    [[nodiscard]] bool attemptRunning() const { return running_; }

  private:
    QString idleLabel_;
    bool running_ = false;
};

// Common to both pages: the button's wait and attempt, never two at once, and their layout.
class ConnectionPage : public QWidget {
    Q_OBJECT
  public:
    [[nodiscard]] ConnectionButton* button() const { return button_; }
    [[nodiscard]] bool conexaoEmAndamento() const { return button_->attemptRunning(); }
    [[nodiscard]] ReadProgressBar* readProgress() const { return progress_; }
    // While an attempt runs: where it is ("Comando n de 11, tentativa k de 3") and the button
    // that ends it.
    [[nodiscard]] QLabel* attemptStatus() const { return status_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }

    // Ends the attempt that runs: the link drops it and closes the port, and the page is as it
    // was before the button was pressed.
    void cancelAttempt();

    // A board's port appeared: the same attempt as the button's, with its wait, unless one runs.
    void connectAutomatically(const QString& port);

  signals:
    // An attempt from the button is over, with what it found; the shell chooses what follows.
    void attemptEnded(qlx::ConnectionOutcome outcome);

  protected:
    // One item of the page's column: a widget with its alignment, or a layout.
    struct ColumnItem {
        ColumnItem(QWidget* item, Qt::Alignment itemAlignment = {})
            : widget(item), alignment(itemAlignment) {}
        ColumnItem(QLayout* item) : layout(item) {}
        QWidget* widget = nullptr;
        Qt::Alignment alignment;
        QLayout* layout = nullptr;
    };

    // Puts the app bar without the friendly name and the read's progress at the top.
    ConnectionPage(AppServicesPtr services, QString buttonLabel, QWidget* parent);
    // Makes the button and spreads `items`, then the button, evenly over the rest of the height;
    // the margins, when given, stand left and right of that column.
    void layOutColumn(std::initializer_list<ColumnItem> items, QWidget* leftMargin = nullptr,
                      QWidget* rightMargin = nullptr);
    virtual void afterAttempt() {}

    AppServicesPtr services_;

  private:
    // Starts the button's attempt; `reason` says on the console why.
    void pressed(const QString& reason);
    void showProgress(const ConnectionProgress& progress);
    void endAttempt();

    QString buttonLabel_;
    QVBoxLayout* page_ = nullptr;
    ConnectionButton* button_ = nullptr;
    ReadProgressBar* progress_;
    QLabel* status_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // Counts the attempts started, so the answer of a cancelled one is not taken for a later one.
    int attemptNumber_ = 0;
};

}  // namespace qlx::ui
