// One point of the measurement check at a time.
#include "check_point_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "display_text.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

// Lays out the page for one check point and leaves the decisions to its owner, which pushes texts
// and progress in and listens to the button signals. showPoint() starts a point by clearing what
// the last one left, and later showSampling() calls refresh the live part and decide whether the
// point may be recorded. meterReading() parses the typed output when asked, and showMeterProblem()
// puts a message under the field. The widgets' contents are the only state.
constexpr int kApplyPixelSize = 56;
constexpr int kIndicationPixelSize = 24;
constexpr int kTextPixelSize = 14;
constexpr int kBarSteps = 100;

}  // namespace

CheckPointView::CheckPointView(QWidget* parent) : QWidget(parent) {
    title_ = sizedLabel(QString(), kTextPixelSize, this);
    title_->setObjectName(QStringLiteral("checkPointTitle"));
    auto* applyCaption = sizedLabel(QStringLiteral("Aplique:"), kTextPixelSize, this);
    apply_ = sizedLabel(QString(), kApplyPixelSize, this);
    apply_->setObjectName(QStringLiteral("checkApplyValue"));
    // font() gives a copy, so the bold font has to be set back on the label; starting from the
    // label's own font keeps its other attributes.
    QFont applyFont = apply_->font();
    applyFont.setBold(true);
    apply_->setFont(applyFont);
    apply_->setAlignment(Qt::AlignCenter);

    auto* indicationCaption =
        sizedLabel(QStringLiteral("Indicação da placa:"), kTextPixelSize, this);
    indication_ = sizedLabel(QString(), kIndicationPixelSize, this);
    indication_->setObjectName(QStringLiteral("checkLiveIndication"));
    stability_ = new QProgressBar(this);
    stability_->setObjectName(QStringLiteral("checkStability"));
    // The range stays fixed at 0 to 100, and showSampling() scales its fraction to it; %p in the
    // format is replaced by the percentage reached.
    stability_->setRange(0, kBarSteps);
    stability_->setFormat(QStringLiteral("Estabilidade %p%"));
    stability_->setAccessibleName(QStringLiteral("Estabilidade"));
    status_ = sizedLabel(QString(), kTextPixelSize, this);
    status_->setObjectName(QStringLiteral("checkPointStatus"));
    status_->setWordWrap(true);

    meterLabel_ = sizedLabel(QString(), kTextPixelSize, this);
    meter_ = new QLineEdit(this);
    meter_->setObjectName(QStringLiteral("checkMeterField"));
    meter_->setPlaceholderText(QStringLiteral("opcional"));
    // The buddy link lets assistive tools name the field by this label, whose text changes with
    // the output unit in showPoint().
    meterLabel_->setBuddy(meter_);
    meterProblem_ = sizedLabel(QString(), kTextPixelSize, this);
    meterProblem_->setObjectName(QStringLiteral("checkMeterProblem"));
    meterProblem_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
    // Hidden until showMeterProblem() gets a text.
    meterProblem_->hide();
    auto* meterRow = new QHBoxLayout;
    meterRow->addWidget(meterLabel_);
    meterRow->addWidget(meter_, 1);

    recordButton_ = new QPushButton(QStringLiteral("Registrar ponto"), this);
    recordButton_->setObjectName(QStringLiteral("checkRecordButton"));
    recordButton_->setDefault(true);  // Enter records, once the point may be recorded
    auto* repeat = new QPushButton(QStringLiteral("Repetir ponto"), this);
    repeat->setObjectName(QStringLiteral("checkRepeatButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("checkCancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(recordButton_);
    buttons->addWidget(repeat);
    buttons->addWidget(cancel);
    connect(recordButton_, &QPushButton::clicked, this, &CheckPointView::recordRequested);
    connect(repeat, &QPushButton::clicked, this, &CheckPointView::repeatRequested);
    connect(cancel, &QPushButton::clicked, this, &CheckPointView::cancelRequested);

    auto* page = new QVBoxLayout(this);
    page->addWidget(title_);
    page->addWidget(applyCaption);
    page->addWidget(apply_);
    page->addWidget(indicationCaption);
    page->addWidget(indication_);
    page->addWidget(stability_);
    page->addWidget(status_);
    page->addLayout(meterRow);
    page->addWidget(meterProblem_);
    page->addStretch(1);
    page->addLayout(buttons);
}

void CheckPointView::showPoint(const QString& title, const QString& applyText,
                               const QString& outputUnit) {
    title_->setText(title);
    apply_->setText(applyText);
    meterLabel_->setText(QStringLiteral("Saída medida no multímetro (") + outputUnit +
                         QStringLiteral("):"));
    // A reading left from the previous point would otherwise be taken for the new one, and its
    // problem message would stay on screen.
    meter_->clear();
    meterProblem_->hide();
    // Going through showSampling() resets the indication, bar and status together, and the
    // collecting state disables the record button until a sample says otherwise.
    showSampling(QString(), PointProgress::collecting, 0.0,
                 QStringLiteral("Aguardando a indicação estabilizar…"));
    // The operator can type the meter reading at once, without a click in the field.
    meter_->setFocus(Qt::OtherFocusReason);
}

void CheckPointView::showSampling(const QString& indication, PointProgress progress,
                                  double fraction, const QString& status) {
    indication_->setText(displayText(indication));  // as the board sent it
    // The fraction is clamped before it is scaled, so 1.3 shows as 100 and a negative one as 0;
    // rounding turns 0.256 into 26 rather than 25.
    stability_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kBarSteps)));
    status_->setText(status);
    // Any state other than collecting enables recording, so a value added to PointProgress would
    // allow it too unless this test changes.
    recordButton_->setEnabled(progress != PointProgress::collecting);
}

MeterReading CheckPointView::meterReading() const {
    QString text = meter_->text().trimmed();
    if (text.isEmpty()) {
        // A blank field is a valid answer, since the reading is optional: no value, with `valid`
        // left at its default of true.
        return {};
    }
    // Accepts a decimal comma: "4,02" becomes "4.02" and reads as 4.02. Thousands separators are
    // not understood: "1.234,5" becomes "1.234.5" and is invalid.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that is not a number returns no value and `valid` false, which is how the caller tells
    // it from a blank field.
    return ok ? MeterReading{value, true} : MeterReading{std::nullopt, false};
}

void CheckPointView::showMeterProblem(const QString& text) {
    meterProblem_->setText(text);
    // An empty text hides the label, so the same call also takes a message away.
    meterProblem_->setVisible(!text.isEmpty());
}

}  // namespace qlx::ui
