// The first step of the measurement check: the plan and the reference instrument, as typed.
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include "check_plan_memory.h"
#include "measurement_check.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qlx::ui {

// What the form holds, read as a plan and a reference; `problem` names the first text that is
// not a value (empty when every one is).
struct PlanReading {
    CheckPlan plan;
    ReferenceInstrument reference;
    QString problem;
};

// The test points (in % of the range or in the indication's unit), the tolerance (± in the unit,
// ± % of span, or asymmetric in the unit), the samples per point, the stability rule and the
// reference: description, identifier, calibration due date and stated uncertainty.
class CheckPlanForm : public QWidget {
    Q_OBJECT
  public:
    // `unit` is the indication's unit, e.g. "°C".
    explicit CheckPlanForm(const QString& unit, QWidget* parent = nullptr);

    // Fills every field from `remembered`.
    void fill(const RememberedPlan& remembered);
    [[nodiscard]] PlanReading read() const;

    // Says why the check cannot start, under the fields.
    void showProblem(const QString& text);
    // The reference is past its due date: asks for the confirmation, which starts unticked.
    void askToConfirmExpired();
    [[nodiscard]] bool expiredConfirmed() const;
    // Gives the keyboard to the first field.
    void focusFirstField();

    [[nodiscard]] QPushButton* startButton() const { return startButton_; }

  signals:
    void startRequested();
    void cancelRequested();

  private:
    void showToleranceKind();

    QString unit_;
    QLineEdit* points_ = nullptr;
    QComboBox* pointUnit_ = nullptr;
    QComboBox* toleranceKind_ = nullptr;
    QLabel* minusLabel_ = nullptr;
    QLineEdit* toleranceMinus_ = nullptr;
    QLabel* plusLabel_ = nullptr;
    QLineEdit* tolerancePlus_ = nullptr;
    QSpinBox* samples_ = nullptr;
    QSpinBox* stabilityLimit_ = nullptr;
    QLineEdit* stabilityBand_ = nullptr;
    QLineEdit* referenceDescription_ = nullptr;
    QLineEdit* referenceIdentifier_ = nullptr;
    QLineEdit* referenceDue_ = nullptr;
    QLineEdit* referenceUncertainty_ = nullptr;
    QCheckBox* useExpired_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* startButton_ = nullptr;
};

}  // namespace qlx::ui
