// The indication and retransmission panel beside the chart.
#include "live_value_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "fitted_widgets.h"
#include "global_variables.h"
#include "shown_values.h"

namespace qlx::ui {

// Stacks two titled readings with a notice line between them and keeps them in step with the
// shared device state. A change of either value, markStale() and markCurrent() all end in
// refresh(), which reads both values afresh and picks their colour from `stale_`. The stale
// switches change only that flag and the notice, not the readings' text. Sizes are set by
// applyWindowHeight() alone, which the constructor does not call.
LiveValuePanel::LiveValuePanel(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    indicationTitle_ = new FittedText(QStringLiteral("Indicação:"), this);
    indication_ = new FittedText(QString(), this);
    indication_->setObjectName(QStringLiteral("indicationValue"));
    gap_ = new QLabel(this);
    gap_->setObjectName(QStringLiteral("staleNotice"));
    gap_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    gap_->setWordWrap(true);
    gap_->setTextFormat(Qt::PlainText);
    retransmissionTitle_ = new FittedText(QStringLiteral("Retransmissão:"), this);
    retransmission_ = new FittedText(QString(), this);
    retransmission_->setObjectName(QStringLiteral("retransmissionValue"));
    // The loop's braced list needs one element type, hence the casts; its order is the order on
    // screen.
    for (QWidget* box :
         {static_cast<QWidget*>(indicationTitle_), static_cast<QWidget*>(indication_),
          static_cast<QWidget*>(gap_), static_cast<QWidget*>(retransmissionTitle_),
          static_cast<QWidget*>(retransmission_)}) {
        column->addWidget(box);
    }
    column->addStretch(1);

    auto& state = deviceState();
    receivedSubscription_ = state.receivedData.listen([this] { refresh(); });
    transmissionSubscription_ = state.transmissionData.listen([this] { refresh(); });
    refresh();
}

// Everything is a share of the window height, cut to whole pixels. A height of 1000 gives a width
// of 400 and boxes of 70, 135, 60, 70 and 135, 470 in all.
void LiveValuePanel::applyWindowHeight(int windowHeight) {
    const double h = windowHeight;
    setFixedWidth(static_cast<int>(0.4 * h));
    indicationTitle_->setFixedHeight(static_cast<int>(0.07 * h));
    indication_->setFixedHeight(static_cast<int>(0.135 * h));
    gap_->setFixedHeight(static_cast<int>(0.06 * h));
    retransmissionTitle_->setFixedHeight(static_cast<int>(0.07 * h));
    retransmission_->setFixedHeight(static_cast<int>(0.135 * h));
}

// May be called again while already stale: the newer time then replaces the older one in the
// notice.
void LiveValuePanel::markStale(const QDateTime& lastSample) {
    stale_ = true;
    gap_->setText(lastSample.isValid() ? QStringLiteral("Sem resposta da placa: valores de %1")
                                             .arg(lastSample.toString(QStringLiteral("HH:mm:ss")))
                                       : QStringLiteral("Sem resposta da placa"));
    refresh();
}

void LiveValuePanel::markCurrent() {
    // Returns early when nothing is stale, so repeated calls cost no redraw.
    if (!stale_) {
        return;
    }
    stale_ = false;
    gap_->clear();
    refresh();
}

QString LiveValuePanel::staleText() const { return gap_->text(); }

void LiveValuePanel::refresh() {
    const auto& state = deviceState();
    // Read from the palette at each refresh, so a changed palette counts from the next one on.
    const QColor old = palette().color(QPalette::Disabled, QPalette::WindowText);
    const auto show = [this, old](FittedText* box, const LiveValueText& value) {
        box->setText(value.text);
        // Stale wins over error: an error value from a silent board is grey, not red.
        box->setColour(stale_ ? old : value.error ? QColor(Qt::red) : QColor());
    };
    show(indication_, liveValueText(state.receivedData.value(), state.unidadeIndicacao));
    show(retransmission_,
         liveValueText(state.transmissionData.value(), state.unidadeRetransmissao));
}

}  // namespace qlx::ui
