// The certificate of a measurement check, drawn by the module qlx4200-cli loads for it.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <optional>

#include "check_certificate.h"
#include "pdf_text.h"
#include "report_application.h"

namespace qlx::cli {

namespace {

// A check as the command line records it, filled by hand: five points of 0 to 100 °C.
MeasurementCheck handMadeCheck(CheckStage stage, double error) {
    MeasurementCheck check;
    check.uuid = stage == CheckStage::asFound
                     ? QStringLiteral("0f3c2a1e-5b7d-4c9e-8a6f-112233445566")
                     : QStringLiteral("9a8b7c6d-1e2f-4a3b-9c8d-665544332211");
    check.stage = stage;
    check.serialNumber = QStringLiteral("KV420012345678");
    check.hardwareVersion = QStringLiteral("1.2");
    check.firmwareVersion = QStringLiteral("2.10");
    check.configuration[BoardField::offset] = stage == CheckStage::asFound ? 0.0 : -0.8;
    check.configuration[BoardField::rangeMaximum] = 100.0;
    check.configuration[BoardField::name] = QStringLiteral("Forno 3");
    check.unit = QStringLiteral("°C");
    check.outputUnit = QStringLiteral("mA");
    check.reference = {QStringLiteral("Calibrador Fluke 724"), QStringLiteral("CAL-0042"),
                       QDate(2026, 1, 31), QStringLiteral("±0,05 °C"), true};
    check.operatorName = QStringLiteral("tecnica");
    check.station = QStringLiteral("bancada-7");
    check.toolVersion = QStringLiteral("1.4.0");
    check.started = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    check.ended = check.started.addSecs(300);
    for (const double nominal : {0.0, 25.0, 50.0, 75.0, 100.0}) {
        CheckPointResult point;
        point.nominal = nominal;
        point.reference = nominal;
        point.samplesUsed = 5;
        point.mean = nominal + error;
        point.spread = 0.1;
        point.error = error;
        point.tolerance = {0.5, 0.5};
        point.idealOutput = 4.0 + 16.0 * nominal / 100.0;
        point.verdict = std::abs(error) <= 0.5 ? PointVerdict::passed : PointVerdict::failed;
        check.points.append(point);
    }
    if (stage == CheckStage::asLeft) {
        check.asFoundCheckUuid = QStringLiteral("0f3c2a1e-5b7d-4c9e-8a6f-112233445566");
        check.correctionWriteUuid = QStringLiteral("77777777-1e2f-4a3b-9c8d-665544332211");
        check.offsetBefore = 0.0;
        check.offsetAfter = -0.8;
    }
    return check;
}

}  // namespace

// The certificate as qlx4200-cli writes it: through the drawing module, with both checks, the
// reference used past its due date and the correction, on one page whose text says so.
TEST(CheckCertificateTest, HoldsBothChecksTheReferenceAndTheCorrectionOnOnePage) {
    const ReportApplication drawing = startReportApplication(QStringLiteral(QLX_REPORT_MODULE));
    ASSERT_NE(drawing.drawing, nullptr) << drawing.problem.toStdString();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("certificado.pdf"));
    const report::CheckCertificate certificate{handMadeCheck(CheckStage::asFound, 0.8),
                                               handMadeCheck(CheckStage::asLeft, 0.1)};
    ASSERT_EQ(drawing.drawing->writeCertificate(certificate, pdf), QString());
    QLX_PDF_TEXT(page, pdf);
    // A paragraph may wrap anywhere: the words are looked for with their spaces made one.
    const QString text =
        QString(page).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const char* expected :
         {"Certificado de verificação", "KV420012345678", "Forno 3", "Calibrador Fluke 724",
          "CAL-0042", "2026-01-31", "vencida, usada com confirmação", "±0,05 °C",
          "Como encontrada: Reprovada", "Como deixada: Aprovada", "tecnica", "bancada-7",
          "qlx4200-toolkit 1.4.0", "0f3c2a1e-5b7d-4c9e-8a6f-112233445566",
          "9a8b7c6d-1e2f-4a3b-9c8d-665544332211", "Assinatura", "UTC"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    }
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("Correção: offset 0.0 ?°C → -0.8 ?°C"))))
        << text.toStdString();
    // A point's row: nominal, reference, indication, error, tolerance and verdict.
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("50.0 ?°C +50.0 ?°C +50.8 ?°C \\(±0.05\\) +\\+0.8 +±0.5 ?°C +Reprovado"))))
        << text.toStdString();
    EXPECT_EQ(page.count(QChar(0x0C)), 1) << "one page";
}

// The longest plan, kMaxCheckPoints as found and as left, still fits its one page whole.
TEST(CheckCertificateTest, TheLongestPlanFitsOnePage) {
    const ReportApplication drawing = startReportApplication(QStringLiteral(QLX_REPORT_MODULE));
    ASSERT_NE(drawing.drawing, nullptr) << drawing.problem.toStdString();
    report::CheckCertificate certificate{handMadeCheck(CheckStage::asFound, 0.8),
                                         handMadeCheck(CheckStage::asLeft, 0.1)};
    for (std::optional<MeasurementCheck>* check : {&certificate.asFound, &certificate.asLeft}) {
        const CheckPointResult last = (*check)->points.last();
        while ((*check)->points.size() < kMaxCheckPoints) {
            (*check)->points.append(last);
        }
        (*check)->points.last().nominal = 123.456;
    }
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("certificado.pdf"));
    ASSERT_EQ(drawing.drawing->writeCertificate(certificate, pdf), QString());
    QLX_PDF_TEXT(page, pdf);
    EXPECT_EQ(page.count(QChar(0x0C)), 1) << page.toStdString();
    EXPECT_EQ(page.count(QStringLiteral("123.456")), 2) << page.toStdString();
    // The signature's caption ends above the bottom margin (15 mm of the page's 842 points).
    QProcess boxes;
    boxes.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(boxes.waitForFinished(30000));
    const QRegularExpressionMatch signature =
        QRegularExpression(QStringLiteral("yMax=\"([0-9.]+)\"[^>]*>Assinatura<"))
            .match(QString::fromUtf8(boxes.readAllStandardOutput()));
    ASSERT_TRUE(signature.hasMatch());
    EXPECT_LE(signature.captured(1).toDouble(), 842.0 - 15.0 / 25.4 * 72.0);
}

// No check, or a file that cannot be saved: the Portuguese problem, and no file.
TEST(CheckCertificateTest, ACertificateThatCannotBeWrittenSaysWhy) {
    const ReportApplication drawing = startReportApplication(QStringLiteral(QLX_REPORT_MODULE));
    ASSERT_NE(drawing.drawing, nullptr) << drawing.problem.toStdString();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("certificado.pdf"));
    EXPECT_EQ(drawing.drawing->writeCertificate({}, pdf),
              QStringLiteral("o certificado não tem nenhuma verificação"));
    const QString missing = folder.filePath(QStringLiteral("nao-existe/certificado.pdf"));
    const QString problem = drawing.drawing->writeCertificate(
        {handMadeCheck(CheckStage::asFound, 0.1), std::nullopt}, missing);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("o certificado não foi gravado: ")))
        << problem.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace qlx::cli
