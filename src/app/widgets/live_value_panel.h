// The indication and retransmission panel beside the chart.
#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include "observable.h"

class QLabel;

namespace qlx::ui {

class FittedText;

// "Indicação:", the indication, a gap, "Retransmissão:" and the retransmission, each scaled to
// fill its box; redrawn whenever receivedData or transmissionData changes. While the board does
// not answer, the values are greyed and the gap says how old they are.
class LiveValuePanel : public QWidget {
    Q_OBJECT
  public:
    explicit LiveValuePanel(QWidget* parent = nullptr);
    // Box heights follow the window height.
    void applyWindowHeight(int windowHeight);

    // The board stopped answering: the values are greyed and a line says since when they
    // are (`lastSample`, invalid when none was taken yet); until markCurrent.
    void markStale(const QDateTime& lastSample);
    void markCurrent();
    [[nodiscard]] bool stale() const { return stale_; }
    [[nodiscard]] QString staleText() const;

    [[nodiscard]] const FittedText* indication() const { return indication_; }
    [[nodiscard]] const FittedText* retransmission() const { return retransmission_; }

  private:
    void refresh();

    FittedText* indicationTitle_ = nullptr;
    FittedText* indication_ = nullptr;
    QLabel* gap_ = nullptr;  // empty, or the line that says the values are old
    FittedText* retransmissionTitle_ = nullptr;
    FittedText* retransmission_ = nullptr;
    Subscription receivedSubscription_;
    Subscription transmissionSubscription_;
    bool stale_ = false;
};

}  // namespace qlx::ui
