// The end of a measurement check: every point with its verdict and the check's verdict.
#include "check_result_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "display_text.h"
#include "shared_styles.h"
#include "value_codecs.h"

namespace qlx::ui {

namespace {

// Shows a finished check as a table with one row per point, a coloured verdict and buttons for
// what may follow. showCheck() rebuilds the view from the check it gets and ends by hiding the
// notice and withdrawing any correction, so offerCorrection() and showNotice() must be called
// after it. correctionOffered_ outlives the busy time, which lets setBusy() give the correction
// button back only when there is something to correct. The buttons just emit signals; the work is
// done by whoever listens.
constexpr int kTextPixelSize = 14;
constexpr int kVerdictPixelSize = 22;

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString signedFixed(double value, int decimals) {
    const QString text = fixed(value, decimals);
    // The sign is decided on the rounded text as well as the value: with one decimal, 0.06 gives
    // "+0.1", but 0.04 gives "0.0" with no plus.
    return value > 0.0 && text.toDouble() != 0.0 ? QLatin1Char('+') + text : text;
}

QString toleranceText(const ToleranceBand& band, int decimals) {
    // Limits of 0.5 and 0.5 read "±0.5", while 0.2 below and 0.5 above read "−0.2 / +0.5". `below`
    // is printed as a magnitude, since the text brings its own minus. The comparison is exact, so
    // limits that differ beyond the shown decimals still print as a pair.
    if (band.below == band.above) {
        return QStringLiteral("±") + fixed(band.above, decimals);
    }
    return QStringLiteral("−%1 / +%2")
        .arg(fixed(band.below, decimals), fixed(band.above, decimals));
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);  // items never read markup
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

CheckResultView::CheckResultView(QWidget* parent) : QWidget(parent) {
    title_ = sizedLabel(QString(), kTextPixelSize, this);
    title_->setObjectName(QStringLiteral("checkResultTitle"));
    // The five columns are a starting size; showCheck() sets the real count from its headers.
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("checkResultTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    verdict_ = sizedLabel(QString(), kVerdictPixelSize, this);
    verdict_->setObjectName(QStringLiteral("checkVerdict"));
    notice_ = sizedLabel(QString(), kTextPixelSize, this);
    notice_->setObjectName(QStringLiteral("checkResultNotice"));
    notice_->setWordWrap(true);
    notice_->hide();

    correct_ = new QPushButton(QStringLiteral("Corrigir offset e verificar como deixada"), this);
    correct_->setObjectName(QStringLiteral("checkCorrectButton"));
    certificate_ = new QPushButton(QStringLiteral("Salvar certificado…"), this);
    certificate_->setObjectName(QStringLiteral("checkCertificateButton"));
    close_ = new QPushButton(QStringLiteral("Fechar"), this);
    close_->setObjectName(QStringLiteral("checkCloseButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(correct_);
    buttons->addStretch(1);
    buttons->addWidget(certificate_);
    buttons->addWidget(close_);
    connect(correct_, &QPushButton::clicked, this, &CheckResultView::correctionRequested);
    connect(certificate_, &QPushButton::clicked, this, &CheckResultView::certificateRequested);
    connect(close_, &QPushButton::clicked, this, &CheckResultView::closeRequested);

    auto* page = new QVBoxLayout(this);
    page->addWidget(title_);
    page->addWidget(table_, 1);
    page->addWidget(verdict_);
    page->addWidget(notice_);
    page->addLayout(buttons);
}

void CheckResultView::showCheck(const MeasurementCheck& check, int decimals,
                                const std::optional<MeasurementCheck>& asFound) {
    title_->setText(checkStageText(check.stage) + QStringLiteral(": ") +
                    displayText(check.serialNumber));
    bool withMeter = false;
    for (const CheckPointResult& point : check.points) {
        // One measured output is enough to add the three output columns for every row; points
        // without one show dashes there.
        withMeter = withMeter || point.measuredOutput.has_value();
    }
    QStringList headers{QStringLiteral("Referência (") + check.unit + QLatin1Char(')'),
                        QStringLiteral("Indicação"), QStringLiteral("Erro"),
                        QStringLiteral("Tolerância"), QStringLiteral("Resultado")};
    if (withMeter) {
        // Inserting at 4, 5 and 6 puts the output columns between the tolerance and the result,
        // which moves to 7. The row texts below use the same positions, so both must change
        // together.
        headers.insert(4, QStringLiteral("Saída ideal (") + check.outputUnit + QLatin1Char(')'));
        headers.insert(5, QStringLiteral("Saída medida"));
        headers.insert(6, QStringLiteral("Erro da saída (%)"));
    }
    // clear() drops items and headers but keeps the table's dimensions, so both counts are set
    // again. The column count comes before the labels because labels are applied only to existing
    // columns; going from eight columns to five also removes the extra ones.
    table_->clear();
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->setRowCount(static_cast<int>(check.points.size()));
    for (int row = 0; row < check.points.size(); ++row) {
        const CheckPointResult& point = check.points.at(row);
        // Other verdicts get dashes for indication and error, whatever numbers the point holds.
        const bool reading = point.verdict == PointVerdict::passed ||
                             point.verdict == PointVerdict::failed ||
                             point.verdict == PointVerdict::unstable;
        // An unstable point may have ended with no sample used, and its mean would then look like
        // a real reading.
        const bool measured = reading && point.samplesUsed > 0;
        QStringList texts{fixed(point.reference, decimals),
                          measured ? fixed(point.mean, decimals) : QStringLiteral("—"),
                          measured ? signedFixed(point.error, decimals) : QStringLiteral("—"),
                          toleranceText(point.tolerance, decimals),
                          pointVerdictText(point.verdict)};
        if (withMeter) {
            constexpr int kOutputDecimals = 3;
            // The ideal output is shown even when this point has no meter reading; the two columns
            // after it depend on their own optional values.
            texts.insert(4, fixed(point.idealOutput, kOutputDecimals));
            texts.insert(5, point.measuredOutput ? fixed(*point.measuredOutput, kOutputDecimals)
                                                 : QStringLiteral("—"));
            texts.insert(6, point.outputErrorPercent ? signedFixed(*point.outputErrorPercent, 2)
                                                     : QStringLiteral("—"));
        }
        for (int column = 0; column < texts.size(); ++column) {
            // The table takes ownership of each item and deletes it when it is replaced or
            // cleared.
            table_->setItem(row, column, cell(texts.at(column)));
        }
    }
    table_->resizeColumnsToContents();
    const bool passed = checkPassed(check);
    QString verdict = QStringLiteral("Verificação ") + checkVerdictText(check);
    // The earlier verdict adds words only; the colour below follows this check alone, so a failed
    // first check does not tint a passed second one.
    if (asFound) {
        verdict +=
            QStringLiteral(" (como encontrada: ") + checkVerdictText(*asFound) + QLatin1Char(')');
    }
    verdict_->setText(verdict);
    verdict_->setStyleSheet(mainTextStyleSheet(passed ? buttonColour(setProgramButtomColor(false))
                                                      : defaultEnabledBorder(false)));
    notice_->hide();
    // A correction offered for the check shown before must not stay available for this one.
    offerCorrection(std::nullopt, check.unit);
}

void CheckResultView::offerCorrection(std::optional<double> offset, const QString& unit) {
    // Kept apart from the button's enabled state, which setBusy() overwrites.
    correctionOffered_ = offset.has_value();
    correct_->setEnabled(correctionOffered_);
    // The tooltip explains both states; `unit` is used only when there is an offset to name.
    correct_->setToolTip(offset ? QStringLiteral("Grava o offset %1 %2 e verifica de novo")
                                      .arg(shortestRealText(*offset), unit)
                                : QStringLiteral("Sem correção de offset: os erros não são "
                                                 "todos de um lado, ou a verificação passou"));
}

void CheckResultView::setBusy(bool busy) {
    // Leaving the busy state enables the button only if a correction was offered; the other two
    // simply follow `busy`.
    correct_->setEnabled(!busy && correctionOffered_);
    certificate_->setEnabled(!busy);
    close_->setEnabled(!busy);
}

void CheckResultView::showNotice(const QString& text) {
    // Line breaks are kept because a notice may span several lines, which the word-wrapped label
    // can show.
    notice_->setText(displayText(text, LineBreaks::kept));
    notice_->setVisible(!text.isEmpty());
}

}  // namespace qlx::ui
