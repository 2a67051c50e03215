// The indication and retransmission panel beside the chart.
#pragma once

#include <QString>
#include <QWidget>

#include "observable.h"

namespace qlx::ui {

class FittedText;

// "Indicação:", the indication, a gap, "Retransmissão:" and the retransmission, each scaled to
// fill its box; redrawn whenever receivedData or transmissionData changes.
class LiveValuePanel : public QWidget {
    Q_OBJECT
  public:
    explicit LiveValuePanel(QWidget* parent = nullptr);
    // Box heights follow the window height.
    void applyWindowHeight(int windowHeight);

    [[nodiscard]] const FittedText* indication() const { return indication_; }
    [[nodiscard]] const FittedText* retransmission() const { return retransmission_; }

  private:
    void refresh();

    FittedText* indicationTitle_ = nullptr;
    FittedText* indication_ = nullptr;
    QWidget* gap_ = nullptr;
    FittedText* retransmissionTitle_ = nullptr;
    FittedText* retransmission_ = nullptr;
    Subscription receivedSubscription_;
    Subscription transmissionSubscription_;
};

}  // namespace qlx::ui
