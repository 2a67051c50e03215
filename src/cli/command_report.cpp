// Writes the one-page report of a connected board.
#include <QGuiApplication>
#include <array>
#include <memory>

#include "board_report.h"
#include "board_session.h"
#include "checked_save.h"
#include "commands.h"
#include "exit_codes.h"

namespace qlx::cli {

// The PDF writer needs a GUI application; this command alone starts one, on the offscreen
// platform, so the program needs no display and stays QtCore otherwise.
std::unique_ptr<QCoreApplication> reportApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    static std::array<char, 12> program{"qlx4200-cli"};
    static std::array<char, 10> platform{"-platform"};
    static std::array<char, 10> offscreen{"offscreen"};
    // Set afresh each time: the application takes the options it reads out of them.
    static int argc = 0;
    static std::array<char*, 4> argv{};
    argc = 3;
    argv = {program.data(), platform.data(), offscreen.data(), nullptr};
    return std::make_unique<QGuiApplication>(argc, argv.data());
}

int reportBoard(const CommandRun& run) {
    const std::unique_ptr<QCoreApplication> application = reportApplication();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        run.terminal.problem(QStringLiteral("report precisa de uma aplicação gráfica"));
        return kLinkFailure;
    }
    const QString path = report::pdfPathFor(run.invocation.value(QStringLiteral("pdf")));
    if (const std::optional<SaveFailure> target = checkSaveTarget(path)) {
        run.terminal.problem(QStringLiteral("o relatório não pode ser gravado: ") +
                             target->reason());
        return kInvalidArguments;
    }
    const std::optional<QStringList> ports = chooseBoards(run.link, run.invocation, run.terminal);
    if (!ports || ports->isEmpty()) {
        return kLinkFailure;
    }
    const QString port = ports->first();
    const QString problem = connectBoard(run.link, port);
    if (!problem.isEmpty()) {
        run.terminal.problem(problem);
        return kLinkFailure;
    }
    run.link.closePort();
    const report::BoardReport content =
        report::reportOfConnectedBoard(run.history, QStringLiteral("qlx4200-cli"));
    if (const std::optional<SaveFailure> failure =
            saveWholeFile(path, report::reportPdf(content))) {
        run.terminal.problem(QStringLiteral("o relatório não foi gravado: ") + failure->reason());
        return kLinkFailure;
    }
    run.terminal.line(QStringLiteral("%1: relatório da placa %2 gravado em %3")
                          .arg(port, content.board.serialNumber, path));
    return kSuccess;
}

}  // namespace qlx::cli
