// One point of the measurement check at a time: the value to apply, the live indication, how
// near to stable it is, and the buttons that record it, take it again or cancel.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "measurement_check.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qlx::ui {

// What was typed as the output read on a meter: nothing, a number, or text that is not one.
struct MeterReading {
    std::optional<double> value;
    bool valid = true;
};

class CheckPointView : public QWidget {
    Q_OBJECT
  public:
    explicit CheckPointView(QWidget* parent = nullptr);

    // A new point: `title` says which of how many and of which stage, `applyText` the value
    // to apply with its unit, `outputUnit` the unit a meter reads the output in.
    void showPoint(const QString& title, const QString& applyText, const QString& outputUnit);
    // The latest processed sample: the panel's indication as shown, and where the point's
    // sampling stands (fraction of the way to stable, 0 to 1).
    void showSampling(const QString& indication, PointProgress progress, double fraction,
                      const QString& status);
    [[nodiscard]] MeterReading meterReading() const;
    void showMeterProblem(const QString& text);

    [[nodiscard]] QPushButton* recordButton() const { return recordButton_; }
    [[nodiscard]] QLineEdit* meterField() const { return meter_; }

  signals:
    void recordRequested();
    void repeatRequested();
    void cancelRequested();

  private:
    QLabel* title_ = nullptr;
    QLabel* apply_ = nullptr;
    QLabel* indication_ = nullptr;
    QProgressBar* stability_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* meterLabel_ = nullptr;
    QLineEdit* meter_ = nullptr;
    QLabel* meterProblem_ = nullptr;
    QPushButton* recordButton_ = nullptr;
};

}  // namespace qlx::ui
