// The first step of the measurement check: the plan and the reference instrument, as typed.
#include "check_plan_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shared_styles.h"
#include "value_codecs.h"

namespace qlx::ui {

namespace {

// Turns the typed plan and reference into a PlanReading and fills the same fields from a
// remembered plan. The constructor builds the fields and loads the defaults through fill; read
// parses them without changing the form and reports the first problem it meets. The form only
// emits signals for start and cancel, leaving it to its owner to judge the plan and send back a
// problem or a request to confirm an expired reference. The enumerators are the row numbers of the
// tolerance combo box, so their order and that of its items must change together.
enum ToleranceKind { kSymmetricInUnit = 0, kSymmetricPercent = 1, kAsymmetricInUnit = 2 };

constexpr int kMostSamples = 1000;
constexpr int kLongestStabilityLimit = 3600;
constexpr int kPointDigits = 10;

// One number as typed: a decimal comma is taken as a point.
std::optional<double> typedNumber(QString text) {
    text = text.trimmed();
    // "2,5" is read as 2.5, but "1.234,5" becomes "1.234.5" and is refused, so thousands
    // separators cannot be used. An empty text is refused as well.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The points as typed, separated by ";", or else by "," or blanks (a "%" after a point is
// allowed). With ";" a comma inside a point is its decimal comma.
std::optional<QList<double>> typedPoints(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char('%'));
    // A single semicolon anywhere changes how the whole text is read: "2,5; 50" gives 2.5 and 50,
    // while "2,5 50" gives 2, 5 and 50.
    const bool semicolons = cleaned.contains(QLatin1Char(';'));
    const QStringList parts =
        semicolons
            ? cleaned.split(QLatin1Char(';'), Qt::SkipEmptyParts)
            : cleaned.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    QList<double> points;
    for (const QString& part : parts) {
        // Blank parts are skipped, so "0; ;50" gives two points. An empty field gives an empty
        // list, which is not the same as the nullopt returned for text that is no number.
        if (part.trimmed().isEmpty()) {
            continue;
        }
        QString point = part.trimmed();
        if (!semicolons && point.contains(QLatin1Char(','))) {
            return std::nullopt;
        }
        // One part that cannot be read refuses the whole list, so no point is dropped silently.
        const std::optional<double> value = typedNumber(point);
        if (!value) {
            return std::nullopt;
        }
        points.append(*value);
    }
    return points;
}

// Writes decimal points and separates with a comma and a blank, a form typedPoints reads back: 0,
// 12.5 and 100 become "0, 12.5, 100". Digits beyond the tenth significant one are rounded away.
QString pointsText(const QList<double>& points) {
    QStringList texts;
    for (const double point : points) {
        texts.append(QString::number(point, 'g', kPointDigits));
    }
    return texts.join(QStringLiteral(", "));
}

QLineEdit* field(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

}  // namespace

CheckPlanForm::CheckPlanForm(const QString& unit, QWidget* parent) : QWidget(parent), unit_(unit) {
    // Made in reading order, which is the order Tab follows.
    auto* form = new QFormLayout;
    points_ = field(QStringLiteral("checkPointsField"), this);
    points_->setToolTip(QStringLiteral("Separados por vírgula, como 0, 25, 50, 75, 100"));
    pointUnit_ = new QComboBox(this);
    pointUnit_->setObjectName(QStringLiteral("checkPointUnit"));
    // The row order matters: fill and read both take row 1 as the board's unit and row 0 as
    // percent of range.
    pointUnit_->addItems({QStringLiteral("% da faixa"), unit_});
    auto* pointsRow = new QHBoxLayout;
    pointsRow->addWidget(points_, 1);
    pointsRow->addWidget(pointUnit_);
    form->addRow(sizedLabel(QStringLiteral("Pontos:"), 14, this), pointsRow);

    toleranceKind_ = new QComboBox(this);
    toleranceKind_->setObjectName(QStringLiteral("checkToleranceKind"));
    // Listed in the order of ToleranceKind, whose values are compared with the current row.
    toleranceKind_->addItems({QStringLiteral("± ") + unit_, QStringLiteral("± % do span"),
                              QStringLiteral("Assimétrica (") + unit_ + QLatin1Char(')')});
    minusLabel_ = sizedLabel(QStringLiteral("abaixo:"), 14, this);
    toleranceMinus_ = field(QStringLiteral("checkToleranceMinus"), this);
    plusLabel_ = sizedLabel(QStringLiteral("±"), 14, this);
    tolerancePlus_ = field(QStringLiteral("checkTolerancePlus"), this);
    auto* toleranceRow = new QHBoxLayout;
    toleranceRow->addWidget(toleranceKind_);
    toleranceRow->addWidget(minusLabel_);
    toleranceRow->addWidget(toleranceMinus_);
    toleranceRow->addWidget(plusLabel_);
    toleranceRow->addWidget(tolerancePlus_);
    form->addRow(sizedLabel(QStringLiteral("Tolerância:"), 14, this), toleranceRow);
    // Changing the kind only shows, hides and relabels widgets, so what was typed in either
    // tolerance field stays there.
    connect(toleranceKind_, &QComboBox::currentIndexChanged, this,
            &CheckPlanForm::showToleranceKind);

    samples_ = new QSpinBox(this);
    samples_->setObjectName(QStringLiteral("checkSamplesField"));
    samples_->setRange(1, kMostSamples);
    form->addRow(sizedLabel(QStringLiteral("Amostras por ponto:"), 14, this), samples_);
    stabilityLimit_ = new QSpinBox(this);
    stabilityLimit_->setObjectName(QStringLiteral("checkStabilityLimitField"));
    stabilityLimit_->setRange(1, kLongestStabilityLimit);
    stabilityLimit_->setSuffix(QStringLiteral(" s"));
    form->addRow(sizedLabel(QStringLiteral("Limite para estabilizar:"), 14, this), stabilityLimit_);
    stabilityBand_ = field(QStringLiteral("checkStabilityBandField"), this);
    // Shown while the field is blank, in which case read leaves the band unset in the plan.
    stabilityBand_->setPlaceholderText(QStringLiteral("um quarto da tolerância"));
    form->addRow(
        sizedLabel(QStringLiteral("Faixa de estabilidade (") + unit_ + QStringLiteral("):"), 14,
                   this),
        stabilityBand_);

    referenceDescription_ = field(QStringLiteral("checkReferenceDescription"), this);
    referenceDescription_->setPlaceholderText(QStringLiteral("Calibrador, padrão…"));
    form->addRow(sizedLabel(QStringLiteral("Referência:"), 14, this), referenceDescription_);
    referenceIdentifier_ = field(QStringLiteral("checkReferenceIdentifier"), this);
    form->addRow(sizedLabel(QStringLiteral("Identificação:"), 14, this), referenceIdentifier_);
    referenceDue_ = field(QStringLiteral("checkReferenceDue"), this);
    referenceDue_->setPlaceholderText(QStringLiteral("AAAA-MM-DD"));
    form->addRow(sizedLabel(QStringLiteral("Calibração válida até:"), 14, this), referenceDue_);
    referenceUncertainty_ = field(QStringLiteral("checkReferenceUncertainty"), this);
    referenceUncertainty_->setPlaceholderText(QStringLiteral("±0,05 ") + unit_);
    form->addRow(sizedLabel(QStringLiteral("Incerteza:"), 14, this), referenceUncertainty_);
    useExpired_ = new QCheckBox(QStringLiteral("Usar mesmo assim a referência vencida"), this);
    useExpired_->setObjectName(QStringLiteral("checkUseExpired"));
    // Stays hidden until askToConfirmExpired shows it; expiredConfirmed relies on this to know
    // whether the question was put.
    useExpired_->hide();
    form->addRow(useExpired_);

    problem_ = sizedLabel(QString(), 14, this);
    problem_->setObjectName(QStringLiteral("checkPlanProblem"));
    problem_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
    problem_->setWordWrap(true);
    problem_->hide();

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("checkPlanCancel"));
    startButton_ = new QPushButton(QStringLiteral("Iniciar verificação"), this);
    startButton_->setObjectName(QStringLiteral("checkStartButton"));
    startButton_->setDefault(true);  // Enter in any field starts
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(startButton_);
    connect(cancel, &QPushButton::clicked, this, &CheckPlanForm::cancelRequested);
    connect(startButton_, &QPushButton::clicked, this, &CheckPlanForm::startRequested);
    // The start button comes first after the fields, the cancel button after it.
    QWidget::setTabOrder(useExpired_, startButton_);
    QWidget::setTabOrder(startButton_, cancel);

    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addWidget(problem_);
    page->addStretch(1);
    page->addLayout(buttons);
    // Comes last because fill writes to nearly all the widgets made above and expects them to
    // exist.
    fill(RememberedPlan{});
}

// Replaces the plan and the reference fields, but leaves the problem text and the
// expired-reference box as they are.
void CheckPlanForm::fill(const RememberedPlan& remembered) {
    const CheckPlan& plan = remembered.plan;
    points_->setText(pointsText(plan.points));
    pointUnit_->setCurrentIndex(plan.pointUnit == PointUnit::indication ? 1 : 0);
    const Tolerance& tolerance = plan.tolerance;
    // Percent of span is tested first and is always shown as symmetric. In the board's unit, 0.5
    // below and 1 above selects the asymmetric row, while equal values select the symmetric one.
    toleranceKind_->setCurrentIndex(tolerance.unit == ToleranceUnit::percentOfSpan
                                        ? kSymmetricPercent
                                    : tolerance.minus != tolerance.plus ? kAsymmetricInUnit
                                                                        : kSymmetricInUnit);
    // Written even when the field will be hidden, so switching to the asymmetric kind finds a
    // value already there.
    toleranceMinus_->setText(shortestRealText(tolerance.minus));
    tolerancePlus_->setText(shortestRealText(tolerance.plus));
    // The spin boxes clamp to their ranges: a remembered 2000 samples would be shown, and later
    // read, as 1000.
    samples_->setValue(plan.samplesPerPoint);
    stabilityLimit_->setValue(plan.stabilityLimitSeconds);
    stabilityBand_->setText(plan.stabilityBand ? shortestRealText(*plan.stabilityBand) : QString());
    const ReferenceInstrument& reference = remembered.reference;
    referenceDescription_->setText(reference.description);
    referenceIdentifier_->setText(reference.identifier);
    // Written in the ISO format, the first one that read tries.
    referenceDue_->setText(
        reference.calibrationDue ? reference.calibrationDue->toString(Qt::ISODate) : QString());
    referenceUncertainty_->setText(reference.uncertainty);
    // Called directly because the combo box sends no signal when the row set above was already the
    // current one.
    showToleranceKind();
}

void CheckPlanForm::showToleranceKind() {
    const bool asymmetric = toleranceKind_->currentIndex() == kAsymmetricInUnit;
    minusLabel_->setVisible(asymmetric);
    toleranceMinus_->setVisible(asymmetric);
    plusLabel_->setText(asymmetric ? QStringLiteral("acima:") : QStringLiteral("±"));
}

// Goes through all the fields even after a problem, so the result may be only partly filled. The
// caller must find problem empty before using the plan or the reference.
PlanReading CheckPlanForm::read() const {
    PlanReading reading;
    CheckPlan& plan = reading.plan;
    // Keeps the first problem only, so the message shown is about the earliest faulty field in
    // reading order.
    const auto refuse = [&reading](const QString& problem) {
        if (reading.problem.isEmpty()) {
            reading.problem = problem;
        }
    };
    plan.pointUnit =
        pointUnit_->currentIndex() == 1 ? PointUnit::indication : PointUnit::percentOfRange;
    if (const std::optional<QList<double>> points = typedPoints(points_->text())) {
        plan.points = *points;
    } else {
        refuse(QStringLiteral("Os pontos não são números separados por vírgula."));
    }
    const int kind = toleranceKind_->currentIndex();
    plan.tolerance.unit =
        kind == kSymmetricPercent ? ToleranceUnit::percentOfSpan : ToleranceUnit::indication;
    const std::optional<double> plus = typedNumber(tolerancePlus_->text());
    // A symmetric kind takes both sides from the one visible field: "0,5" gives 0.5 below and 0.5
    // above. Whatever the hidden field holds is ignored and cannot cause a refusal.
    const std::optional<double> minus =
        kind == kAsymmetricInUnit ? typedNumber(toleranceMinus_->text()) : plus;
    if (plus && minus) {
        plan.tolerance.plus = *plus;
        plan.tolerance.minus = *minus;
    } else {
        refuse(QStringLiteral("A tolerância não é um número."));
    }
    plan.samplesPerPoint = samples_->value();
    plan.stabilityLimitSeconds = stabilityLimit_->value();
    // Blank is a valid answer and leaves the band unset. Text that is no number, zero and negative
    // values are all refused.
    if (!stabilityBand_->text().trimmed().isEmpty()) {
        plan.stabilityBand = typedNumber(stabilityBand_->text());
        if (!plan.stabilityBand || *plan.stabilityBand <= 0.0) {
            refuse(QStringLiteral("A faixa de estabilidade não é um número acima de zero."));
        }
    }

    ReferenceInstrument& reference = reading.reference;
    reference.description = referenceDescription_->text().trimmed();
    reference.identifier = referenceIdentifier_->text().trimmed();
    reference.uncertainty = referenceUncertainty_->text().trimmed();
    const QString due = referenceDue_->text().trimmed();
    // A blank date is accepted and leaves calibrationDue unset; a date that cannot be read also
    // leaves it unset, but with a problem.
    if (!due.isEmpty()) {
        QDate date = QDate::fromString(due, Qt::ISODate);
        // The day-first form is tried only when ISO fails, so both "2030-12-31" and "31/12/2030"
        // give the same date.
        if (!date.isValid()) {
            date = QDate::fromString(due, QStringLiteral("dd/MM/yyyy"));
        }
        if (date.isValid()) {
            reference.calibrationDue = date;
        } else {
            refuse(
                QStringLiteral("A data de validade da calibração não é uma data "
                               "(AAAA-MM-DD)."));
        }
    }
    return reading;
}

void CheckPlanForm::showProblem(const QString& text) {
    problem_->setText(text);
    // An empty text hides the label, so callers clear the problem by passing an empty string.
    problem_->setVisible(!text.isEmpty());
}

void CheckPlanForm::askToConfirmExpired() {
    // The tick is cleared only when the box first appears, so confirming is a fresh act. Later
    // calls leave it alone and just move the focus. isHidden tells whether the box itself was
    // hidden, whatever the state of the page around it.
    if (useExpired_->isHidden()) {
        useExpired_->setChecked(false);
        useExpired_->show();
    }
    useExpired_->setFocus(Qt::OtherFocusReason);
}

bool CheckPlanForm::expiredConfirmed() const {
    // A tick counts only while the box is on offer, so the owner must call askToConfirmExpired
    // before this can be true.
    return !useExpired_->isHidden() && useExpired_->isChecked();
}

// Meant for when the page is in place; the dialog calls it after making the form the current page.
void CheckPlanForm::focusFirstField() { points_->setFocus(Qt::OtherFocusReason); }

}  // namespace qlx::ui
