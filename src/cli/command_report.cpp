// Writes the one-page report of a connected board, or of a board from the history alone.
#include <QCoreApplication>

#include "board_report.h"
#include "board_session.h"
#include "checked_save.h"
#include "commands.h"
#include "exit_codes.h"
#include "on_duty_options.h"
#include "report_application.h"

namespace qlx::cli {

// Refuses in order of cost: first a missing drawing or application, then a bad target path, and
// only then is a board or the history asked. The two sources of content, the history for --serial
// or a board read now, meet again at the on-duty names, so saving and the printed lines are the
// same for both.
int reportBoard(const CommandRun& run) {
    // runCli loaded the drawing and started its application, before the history opened.
    if (run.report == nullptr || run.report->drawing == nullptr) {
        run.terminal.problem(QStringLiteral("o relatório não pode ser desenhado: ") +
                             (run.report != nullptr ? run.report->problem : QString()));
        return kLinkFailure;
    }
    // inherits() compares class names along the meta-object chain, so a QApplication passes too,
    // while a plain QCoreApplication is refused.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !application->inherits("QGuiApplication")) {
        run.terminal.problem(QStringLiteral("report precisa de uma aplicação gráfica"));
        return kLinkFailure;
    }
    const QString path = report::pdfPathFor(run.invocation.value(QStringLiteral("pdf")));
    // Checked before any port is opened, so a bad path ends the run with kInvalidArguments and no
    // board traffic; a save that fails later gives kLinkFailure instead.
    if (const std::optional<SaveFailure> target = checkSaveTarget(path)) {
        run.terminal.problem(QStringLiteral("o relatório não pode ser gravado: ") +
                             target->reason());
        return kInvalidArguments;
    }
    std::optional<report::BoardReport> content;
    QString source;  // the port read, or that none was
    if (run.invocation.has(QStringLiteral("serial"))) {
        // Stands where the port name would in the lines printed at the end, since no port is
        // opened on this path.
        source = QStringLiteral("sem placa");
        content = report::reportFromHistory(run.invocation.value(QStringLiteral("serial")),
                                            run.history, QStringLiteral("qlx4200-cli"));
    } else {
        const std::optional<QStringList> ports =
            chooseBoards(run.link, run.invocation, run.terminal);
        if (!ports || ports->isEmpty()) {
            return kLinkFailure;
        }
        // One report covers one board, so just the first port is used; the empty list was turned
        // away above because first() needs an element.
        source = ports->first();
        ConfigRead read;
        const QString problem = connectBoard(run.link, source, read, false);
        if (!problem.isEmpty()) {
            run.terminal.problem(problem);
            return kLinkFailure;
        }
        // The configuration is already held in `read`, so the port is released before the report
        // is built and drawn.
        run.link.closePort();
        content = report::reportOfBoard(read, run.history, QStringLiteral("qlx4200-cli"));
    }
    const OnDutyNames onDuty = onDutyOf(run.invocation, run.environment);
    content->operatorName = onDuty.operatorName;
    content->workOrder = onDuty.workOrder;
    if (const std::optional<SaveFailure> failure =
            saveWholeFile(path, run.report->drawing->pdf(*content))) {
        run.terminal.problem(QStringLiteral("o relatório não foi gravado: ") + failure->reason());
        return kLinkFailure;
    }
    run.terminal.line(QStringLiteral("%1: relatório da placa %2 gravado em %3")
                          .arg(source, content->board.serialNumber, path));
    run.terminal.line(QStringLiteral("%1: última verificação: %2")
                          .arg(source, report::latestCheckText(*content)));
    // Only informs: the exit code stays kSuccess, and with no changed field the line is left out.
    const QList<BoardField> changed = report::changedSinceLastWrite(*content);
    if (!changed.isEmpty()) {
        QStringList labels;
        for (const BoardField field : changed) {
            labels.append(fieldLabel(field));
        }
        run.terminal.line(QStringLiteral("%1: alterado desde a última gravação registrada: %2")
                              .arg(source, labels.join(QStringLiteral(", "))));
    }
    return kSuccess;
}

}  // namespace qlx::cli
