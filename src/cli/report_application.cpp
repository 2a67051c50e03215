// Loads the report's drawing module and starts the offscreen GUI application of qlx4200-cli report.
#include "report_application.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstring>

#include "qlx_version.h"

namespace qlx::cli {

namespace {

const report::ReportDrawing* loadDrawing(const QString& modulePath, QString& problem) {
    if (modulePath.isEmpty()) {
        problem = QStringLiteral("não há módulo de desenho");
        return nullptr;
    }
    // QLibrary's own texts are English ("No such file or directory"): the usual case is named
    // here, and only a rarer failure keeps the loader's words, for support.
    if (!QFileInfo(modulePath).isFile()) {
        problem = QStringLiteral("o módulo de desenho %1 não existe").arg(modulePath);
        return nullptr;
    }
    QLibrary module(modulePath);
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load()) {
        problem = QStringLiteral("o módulo de desenho %1 não pôde ser carregado (%2)")
                      .arg(modulePath, module.errorString());
        return nullptr;
    }
    // The one way from a resolved symbol to the function it names.
    const auto entry =
        reinterpret_cast<report::ReportDrawingEntry>(module.resolve(report::kReportDrawingEntry));
    if (entry == nullptr) {
        problem = modulePath + QStringLiteral(" não é o módulo de desenho do relatório");
        return nullptr;
    }
    const report::ReportDrawing* drawing = entry();
    if (std::strcmp(drawing->version, QLX_VERSION) != 0) {
        problem =
            QStringLiteral("%1 é da versão %2, não da %3")
                .arg(modulePath, QString::fromUtf8(drawing->version), QStringLiteral(QLX_VERSION));
        return nullptr;
    }
    return drawing;
}

}  // namespace

ReportApplication startReportApplication(const QString& modulePath) {
    ReportApplication started;
    started.drawing = loadDrawing(modulePath, started.problem);
    if (started.drawing != nullptr) {
        started.application.reset(started.drawing->startOffscreenApplication());
    }
    return started;
}

QString reportModuleOf(const QString& programPath) {
    const QDir programFolder = QFileInfo(programPath).dir();
    const QString name = QStringLiteral(QLX_REPORT_MODULE_NAME);
    const QString installed =
        programFolder.filePath(QStringLiteral(QLX_REPORT_MODULE_FROM_PROGRAM "/") + name);
    return QFileInfo::exists(installed) ? installed : programFolder.filePath(name);
}

}  // namespace qlx::cli
