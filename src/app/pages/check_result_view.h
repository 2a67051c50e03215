// The end of a measurement check: every point with its verdict, the check's verdict, and what
// can follow (the offset corrected and the check made again as left, the certificate).
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "measurement_check.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace qlx::ui {

class CheckResultView : public QWidget {
    Q_OBJECT
  public:
    explicit CheckResultView(QWidget* parent = nullptr);

    // Shows `check`'s points and verdict; `decimals` those of the indication. As left, the
    // verdict as found is named beside its own.
    void showCheck(const MeasurementCheck& check, int decimals,
                   const std::optional<MeasurementCheck>& asFound);
    // The offset the correction would write; nullopt: no correction is offered.
    void offerCorrection(std::optional<double> offset, const QString& unit);
    // Holds the buttons while the correction is written (and lets them go after).
    void setBusy(bool busy);
    void showNotice(const QString& text);

    [[nodiscard]] QPushButton* correctionButton() const { return correct_; }
    [[nodiscard]] QPushButton* certificateButton() const { return certificate_; }
    [[nodiscard]] QTableWidget* table() const { return table_; }

  signals:
    void correctionRequested();
    void certificateRequested();
    void closeRequested();

  private:
    QLabel* title_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* verdict_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* correct_ = nullptr;
    QPushButton* certificate_ = nullptr;
    QPushButton* close_ = nullptr;
    bool correctionOffered_ = false;
};

}  // namespace qlx::ui
