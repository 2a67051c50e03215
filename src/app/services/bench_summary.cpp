// The shift summary of a bench session and its two files, the PDF page and the CSV.
#include "bench_summary.h"

#include <QFileInfo>
#include <QSysInfo>

#include "board_report.h"
#include "checked_save.h"
#include "qlx_version.h"
#include "shift_summary_pdf.h"

namespace qlx::ui {

namespace {

// The CSV's name beside the PDF's.
QString csvNameOf(const QString& pdfPath) {
    // Cuts the last four characters without looking at them, so the path must already end in the
    // extension: "turno.pdf" becomes "turno.csv".
    return pdfPath.left(pdfPath.size() - QStringLiteral(".pdf").size()) + QStringLiteral(".csv");
}

// The CSV is shown by file name alone because it lies in the PDF's folder, whose full path is
// already given.
SummarySave savedText(const QString& pdfPath, const QString& csvPath) {
    return {true, QStringLiteral("Resumo do turno gravado em %1 e %2")
                      .arg(pdfPath, QFileInfo(csvPath).fileName())};
}

SummarySave failedText(const SaveFailure& failure) {
    return {false, QStringLiteral("O resumo do turno não foi gravado: ") + failure.reason()};
}

}  // namespace

ShiftSummary benchSummary(const BenchMode& bench) {
    const ShiftContext context{bench.profile().origin.fileName, bench.profile().origin.sha256,
                               QSysInfo::machineHostName(), QStringLiteral("qlx4200-toolkit"),
                               QStringLiteral(QLX_VERSION)};
    // Rows come from finished turns only; a silent connection just raises a counter in BenchMode
    // and adds no row.
    return summarizeShift(bench.results(), context);
}

// The time is converted to the local zone first: 12:00:00 UTC on a computer at UTC-3 gives
// "090000".
QString summaryFileName(const QDateTime& now) {
    return QStringLiteral("Resumo_turno_%1.pdf")
        .arg(now.toTimeZone(QTimeZone::systemTimeZone())
                 .toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

SummarySave saveSummaryIntoFolder(const QString& folder, const ShiftSummary& summary) {
    const QString name = summaryFileName(QDateTime::currentDateTimeUtc());
    const FreeNameSave pdf = saveUnderFreeName(
        folder, name, report::shiftSummaryPdf(summary, QTimeZone::systemTimeZone()));
    if (pdf.failure) {
        return failedText(*pdf.failure);
    }
    // Named after the PDF as written, not as proposed, so a PDF saved as "x (2).pdf" proposes "x
    // (2).csv".
    const FreeNameSave csv = saveUnderFreeName(folder, QFileInfo(csvNameOf(pdf.path)).fileName(),
                                               shiftSummaryCsv(summary));
    // The PDF is already on disk at this point and stays there, although the summary is reported
    // as not saved.
    if (csv.failure) {
        return failedText(*csv.failure);
    }
    return savedText(pdf.path, csv.path);
}

SummarySave saveSummaryAt(const QString& chosenPath, const ShiftSummary& summary) {
    // Normalised before csvNameOf, which relies on the ".pdf" ending.
    const QString pdfPath = report::pdfPathFor(chosenPath);
    const QString csvPath = csvNameOf(pdfPath);
    if (const std::optional<SaveFailure> failure =
            saveWholeFile(pdfPath, report::shiftSummaryPdf(summary, QTimeZone::systemTimeZone()))) {
        return failedText(*failure);
    }
    // Reached only once the PDF is written; a failure here leaves that PDF in place.
    if (const std::optional<SaveFailure> failure =
            saveWholeFile(csvPath, shiftSummaryCsv(summary))) {
        return failedText(*failure);
    }
    return savedText(pdfPath, csvPath);
}

}  // namespace qlx::ui
