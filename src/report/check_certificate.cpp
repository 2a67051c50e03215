// Draws the certificate of a measurement check on one A4 page with Qt's PDF writer.
#include "check_certificate.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "board_report.h"
#include "checked_save.h"
#include "counted_text.h"
#include "history_texts.h"
#include "page_writer.h"
#include "person_time.h"

namespace qlx::report {

namespace {

// A measured number with at most three decimals, at least one ("25.0", "0.125", "-0.2").
QString number(double value) {
    // Rounds to thousandths first and then prints three fixed decimals, which the loop below
    // trims.
    QString text = QString::number(std::round(value * 1000.0) / 1000.0, 'f', 3);
    // Stops at ".0" so that one decimal remains: "25.000" becomes "25.00", then "25.0", while
    // "0.125" loses nothing.
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0"))) {
        text.chop(1);
    }
    // A small negative such as -0.0004 rounds to minus zero; its sign is dropped so that the page
    // never shows "-0.0".
    return text == QLatin1String("-0.0") ? QStringLiteral("0.0") : text;
}

// A check without a unit gets the bare number, with no trailing space.
QString withUnit(double value, const QString& unit) {
    return unit.isEmpty() ? number(value) : number(value) + QLatin1Char(' ') + unit;
}

QString signedNumber(double value) {
    const QString text = number(value);
    return text.startsWith(QLatin1Char('-')) || text == QLatin1String("0.0")
               ? text
               : QLatin1Char('+') + text;
}

// Both limits are distances from the nominal, and the minus sign comes from the text. Equal limits
// of 0.5 print as "±0.5"; 0.2 below and 0.5 above print as "-0.2 / +0.5", with the unit once at
// the end.
QString toleranceText(const ToleranceBand& band, const QString& unit) {
    if (band.below == band.above) {
        return QStringLiteral("±%1").arg(withUnit(band.above, unit));
    }
    return QStringLiteral("-%1 / +%2").arg(number(band.below), withUnit(band.above, unit));
}

QString planText(const CheckPlan& plan) {
    // Stays empty for any unit other than percent of span, and the plan line then leaves the
    // tolerance clause out. The "%" before " da faixa" is printed as it is, because no digit
    // follows it.
    const QString tolerance =
        plan.tolerance.unit == ToleranceUnit::percentOfSpan
            ? (plan.tolerance.minus == plan.tolerance.plus
                   ? QStringLiteral("±%1 % da faixa").arg(number(plan.tolerance.plus))
                   : QStringLiteral("-%1 / +%2 % da faixa")
                         .arg(number(plan.tolerance.minus), number(plan.tolerance.plus)))
            : QString();
    // Chained arg calls fill the lowest-numbered place left, so the sample count must come before
    // the seconds.
    QString text = QStringLiteral("%1 por ponto, limite de estabilidade de %2 s")
                       .arg(counted(plan.samplesPerPoint, QStringLiteral("amostra"),
                                    QStringLiteral("amostras")))
                       .arg(plan.stabilityLimitSeconds);
    return tolerance.isEmpty() ? text : text + QStringLiteral("; tolerância ") + tolerance;
}

QString referenceText(const ReferenceInstrument& reference) {
    QStringList parts{orDash(reference.description)};
    parts.append(QStringLiteral("identificação %1").arg(orDash(reference.identifier)));
    parts.append(QStringLiteral("calibração válida até %1")
                     .arg(reference.calibrationDue
                              ? reference.calibrationDue->toString(QStringLiteral("yyyy-MM-dd"))
                              : QStringLiteral("—")));
    // Extends the last part, which is still the calibration date here; this has to run before the
    // uncertainty is appended.
    if (reference.usedExpired) {
        parts.last() += QStringLiteral(" (vencida, usada com confirmação)");
    }
    parts.append(QStringLiteral("incerteza %1").arg(orDash(reference.uncertainty)));
    return QStringLiteral("Referência: ") + parts.join(QStringLiteral("; "));
}

// The board's configuration when the check ran, two fields a row.
void configuration(PageWriter& page, const MeasurementCheck& check) {
    page.line(QStringLiteral("Configuração da placa"), 11, true);
    // Label, value, label, value, as fractions that add up to the full width.
    const QList<double> columns{0.2, 0.3, 0.2, 0.3};
    QStringList cells;
    for (const BoardField field : kAllBoardFields) {
        // The label is passed with its length, so the conversion does not depend on a terminating
        // NUL.
        cells.append(QString::fromUtf8(boardFieldInfo(field).label.data(),
                                       static_cast<qsizetype>(boardFieldInfo(field).label.size())));
        cells.append(history::shownText(field, check.configuration[field]));
        // Each field adds two cells, so a row goes out after every second field.
        if (cells.size() == columns.size()) {
            page.row(cells, columns);
            cells.clear();
        }
    }
    // An odd number of fields leaves one label and value over, written here as a half-filled row.
    if (!cells.isEmpty()) {
        page.row(cells, columns);
    }
}

// One check's points, its verdict and when it ran.
void checkTable(PageWriter& page, const MeasurementCheck& check) {
    page.line(QStringLiteral("%1: %2").arg(checkStageText(check.stage), checkVerdictText(check)),
              11, true);
    page.line(QStringLiteral("De %1 a %2").arg(personTime(check.started), personTime(check.ended)),
              9.0);
    // One point with a meter reading is enough to give the whole table the extra column; points
    // without a reading show a dash in it.
    const bool withMeter =
        std::any_of(check.points.cbegin(), check.points.cend(),
                    [](const CheckPointResult& point) { return point.measuredOutput.has_value(); });
    // The widths add up to 1, as do the seven below, and there must be one for each heading.
    QList<double> columns{0.13, 0.15, 0.17, 0.13, 0.2, 0.22};
    QStringList heading{QStringLiteral("Ponto"),      QStringLiteral("Referência"),
                        QStringLiteral("Indicação"),  QStringLiteral("Erro"),
                        QStringLiteral("Tolerância"), QStringLiteral("Resultado")};
    if (withMeter) {
        columns = {0.11, 0.13, 0.15, 0.11, 0.16, 0.16, 0.18};
        // Position 5 lies between the tolerance and the result. The rows below insert their cell
        // at the same position, or values would stand under the wrong heading.
        heading.insert(5, QStringLiteral("Saída medida"));
    }
    // The longest plan's two tables fit the page in a smaller type.
    const double points = check.points.size() > 11 ? 7.0 : 8.5;
    page.row(heading, columns, true, points);
    for (const CheckPointResult& point : check.points) {
        // The spread is printed as half its width on either side of the mean: a mean of 25 with a
        // spread of 0.4 reads "25.0 (±0.2)" when the check has no unit.
        QStringList cells{withUnit(point.nominal, check.unit),
                          withUnit(point.reference, check.unit),
                          QStringLiteral("%1 (±%2)")
                              .arg(withUnit(point.mean, check.unit), number(point.spread / 2)),
                          signedNumber(point.error),
                          toleranceText(point.tolerance, check.unit),
                          pointVerdictText(point.verdict)};
        if (withMeter) {
            cells.insert(5, point.measuredOutput
                                ? QStringLiteral("%1 (%2 %)")
                                      .arg(withUnit(*point.measuredOutput, check.outputUnit),
                                           signedNumber(point.outputErrorPercent.value_or(0.0)))
                                : QStringLiteral("—"));
        }
        page.row(cells, columns, false, points);
    }
    page.line(QStringLiteral("Verificação %1").arg(check.uuid), 8.0);
}

QString correctionText(const CheckCertificate& certificate) {
    // A correction is told only by the as-left check, and only when both offsets are known. The
    // tests run left to right, so nothing empty is dereferenced.
    if (certificate.asLeft && certificate.asLeft->offsetBefore && certificate.asLeft->offsetAfter) {
        QString text =
            QStringLiteral("Correção: offset %1 → %2")
                .arg(withUnit(*certificate.asLeft->offsetBefore, certificate.asLeft->unit),
                     withUnit(*certificate.asLeft->offsetAfter, certificate.asLeft->unit));
        // The write's identifier ties the correction to its record in the history; without one the
        // offsets stand alone.
        if (!certificate.asLeft->correctionWriteUuid.isEmpty()) {
            text += QStringLiteral(" (gravação %1)").arg(certificate.asLeft->correctionWriteUuid);
        }
        return text;
    }
    return QStringLiteral("Correção: nenhuma");
}

}  // namespace

QByteArray checkCertificatePdf(const CheckCertificate& certificate) {
    // Empty bytes are the signal for "no check at all", which writeCheckCertificate turns into its
    // message. Past this point at least one check exists, so `last` can always be bound.
    if (!certificate.asFound && !certificate.asLeft) {
        return {};
    }
    // The board, the reference and who checked: the latest check's.
    const MeasurementCheck& last = certificate.asLeft ? *certificate.asLeft : *certificate.asFound;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // This block ends before `bytes` is returned because the painter and then the writer must be
    // destroyed first: the PDF is complete only once painting has ended.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // The page has to be set up before the painter starts on the writer, since the viewport
        // given to PageWriter follows from the page size.
        setUpA4Page(
            writer, QStringLiteral("Certificado de verificação da placa %1").arg(last.serialNumber),
            last.toolVersion.isEmpty() ? QStringLiteral("qlx4200-toolkit")
                                       : QStringLiteral("qlx4200-toolkit ") + last.toolVersion);
        QPainter painter(&writer);
        PageWriter page(painter, painter.viewport());

        page.line(QStringLiteral("Certificado de verificação"), 16, true);
        page.line(
            QStringLiteral("Placa QLX-4200, número de série: %1").arg(orDash(last.serialNumber)),
            12, true);
        if (last.simulatedBoard) {
            page.line(QStringLiteral("Placa simulada: verificação de demonstração"), 12, true);
        }
        page.line(QStringLiteral("Versão de hardware: %1    Versão de firmware: %2")
                      .arg(orDash(last.hardwareVersion), orDash(last.firmwareVersion)));
        page.rule();
        // Shows the configuration from before any correction when there is an as-found check,
        // unlike the identity, reference and plan, which come from the latest one.
        configuration(page, certificate.asFound ? *certificate.asFound : last);
        page.rule();
        page.paragraph(referenceText(last.reference));
        page.line(QStringLiteral("Plano: ") + planText(last.plan));
        page.rule();
        // The order on the page follows the work: as found, correction, as left. With a single
        // check its table stands alone, and the correction line is printed either way.
        if (certificate.asFound) {
            checkTable(page, *certificate.asFound);
            page.space();
        }
        page.line(correctionText(certificate), 10, true);
        page.space();
        if (certificate.asLeft) {
            checkTable(page, *certificate.asLeft);
        }
        page.rule();
        page.line(onDutyLine(last.operatorName, last.workOrder));
        page.line(QStringLiteral("Estação: %1").arg(orDash(last.station)));
        page.line(QStringLiteral("Data e hora: %1")
                      .arg(personTime(last.ended.isValid() ? last.ended : last.started)));
        page.line(QStringLiteral("Ferramenta: qlx4200-toolkit %1").arg(orDash(last.toolVersion)));
        page.signatureLine(QStringLiteral("Assinatura do responsável"), 0.5);
    }
    return bytes;
}

// Returns an empty string on success and otherwise the reason to show. The PDF is built whole in
// memory first, so a certificate without checks never touches `path`.
QString writeCheckCertificate(const CheckCertificate& certificate, const QString& path) {
    const QByteArray pdf = checkCertificatePdf(certificate);
    if (pdf.isEmpty()) {
        return QStringLiteral("o certificado não tem nenhuma verificação");
    }
    if (const std::optional<SaveFailure> failure = saveWholeFile(path, pdf)) {
        return QStringLiteral("o certificado não foi gravado: ") + failure->reason();
    }
    return {};
}

}  // namespace qlx::report
