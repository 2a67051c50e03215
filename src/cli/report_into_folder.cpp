// Writes each written board's report into the --report-dir folder, never over another file.
#include "report_into_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimeZone>

#include "board_report.h"
#include "checked_save.h"
#include "config_transfer.h"
#include "exit_codes.h"
#include "on_duty_options.h"
#include "proposed_file_name.h"
#include "report_application.h"

namespace qlx::cli {

namespace {

// Serves --report-dir in two steps. reportFolderProblem tests the drawing, the application and the
// folder, and gives a reason or nothing; saveReportIntoFolder then reads the connected board
// again, builds the report and saves it as a PDF. The second step uses run.report->drawing without
// testing it, so it relies on the first having found no problem with the option given. Both take
// the folder from the same option value.
const QString kReportDir = QStringLiteral("report-dir");

}  // namespace

std::optional<QString> reportFolderProblem(const CommandRun& run) {
    if (!run.invocation.has(kReportDir)) {
        return std::nullopt;
    }
    if (run.report == nullptr || run.report->drawing == nullptr) {
        return QStringLiteral("o relatório não pode ser desenhado: ") +
               (run.report != nullptr ? run.report->problem : QString());
    }
    // The class is asked for by name, so no QtGui header is needed here; a QApplication passes
    // too, since it derives from QGuiApplication.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !application->inherits("QGuiApplication")) {
        return QStringLiteral("--report-dir precisa de uma aplicação gráfica");
    }
    const QString folder = run.invocation.value(kReportDir);
    // False for a file's path as well as for a missing one, so both get this message.
    if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("--report-dir: a pasta %1 não existe").arg(folder);
    }
    // A file that could be made there, as the report's will be.
    if (const std::optional<SaveFailure> target =
            checkSaveTarget(QDir(folder).filePath(QStringLiteral("Relatorio.pdf")))) {
        return QStringLiteral("--report-dir: os relatórios não podem ser gravados em %1: %2")
            .arg(folder, target->reason());
    }
    return std::nullopt;
}

int saveReportIntoFolder(const CommandRun& run, const QString& port) {
    // The read goes over run.link, so the report shows what the board holds now; `port` only
    // labels the messages.
    const ConfigRead read = decodeConfigRead(wire::readConfigReplies(run.link));
    const QString serial = read.identity.at(fieldIndex(IdentityField::serialNumber)).trimmed();
    report::BoardReport content =
        report::reportOfBoardNow(read, serial, run.history, QStringLiteral("qlx4200-cli"));
    // These two must be set before pdf() draws the content below.
    const OnDutyNames onDuty = onDutyOf(run.invocation, run.environment);
    content.operatorName = onDuty.operatorName;
    content.workOrder = onDuty.workOrder;
    const QString name =
        reportFileName(serial, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
    const FreeNameSave saved = saveUnderFreeName(run.invocation.value(kReportDir), name,
                                                 run.report->drawing->pdf(content));
    if (saved.failure) {
        run.terminal.problem(port + QStringLiteral(": o relatório não foi gravado: ") +
                             saved.failure->reason());
        return kLinkFailure;
    }
    run.terminal.line(port + QStringLiteral(": relatório gravado em ") + saved.path);
    return kSuccess;
}

}  // namespace qlx::cli
