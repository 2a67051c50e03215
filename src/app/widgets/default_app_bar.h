// The app bar at the top of every page.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "observable.h"
#include "operator_question.h"

class QHBoxLayout;
class QPushButton;

namespace qlx::ui {

class ElidedLabel;

// "QLX-4200", the board's friendly name (live) or an empty box, who is on duty where enabled,
// and the small logo 35 high.
class DefaultAppBar : public QWidget {
    Q_OBJECT
  public:
    explicit DefaultAppBar(bool showName, QWidget* parent = nullptr);
    [[nodiscard]] QString shownName() const;
    // Path of the small logo now shown (the light one on a dark palette).
    [[nodiscard]] QString logoPath() const { return logoPath_; }

    // Adds who is on duty (shown while set, plainly, shortened to fit) and "Trocar operador"
    // before the logo.
    void enableOnDuty();
    void showOnDuty(const OnDuty& onDuty);
    // The whole text shown for who is on duty; empty while nobody is.
    [[nodiscard]] QString shownOnDuty() const;
    [[nodiscard]] QPushButton* changeOperatorButton() const { return changeOperator_; }

  signals:
    // "Trocar operador" was pressed.
    void changeOperatorRequested();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void refreshLogo();

    QLabel* name_ = nullptr;
    QLabel* logo_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    ElidedLabel* onDuty_ = nullptr;
    QPushButton* changeOperator_ = nullptr;
    QString logoPath_;
    Subscription nameSubscription_;
};

// Set to true on the application object when the program runs against the simulated board; every
// app bar made afterwards says so, so that no one takes the demonstration for a real board.
inline constexpr char kDemoModeProperty[] = "qlxDemoMode";

// The app bar of a page: with the board's friendly name when `showName`.
DefaultAppBar* defaultAppBar(bool showName, QWidget* parent);

}  // namespace qlx::ui
