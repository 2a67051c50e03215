// Declares the report's drawing, loaded for report alone, and the application it needs.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>

#include "report_drawing.h"

namespace qlx::cli {

// The drawing module report writes its PDF with, and the application the module started for it:
// nothing when one already ran (the tests' own). It must outlive the history: once an
// application has ended, the process's open Qt SQL connections answer "database not open".
struct ReportApplication {
    const report::ReportDrawing* drawing = nullptr;
    std::unique_ptr<QCoreApplication> application;
    QString problem;  // why there is no drawing
};

// Loads the drawing module at `modulePath` and starts its offscreen application. The module stays
// loaded until the process ends: the application's code lies in it.
ReportApplication startReportApplication(const QString& modulePath);

// Where the drawing module of the program at `programPath` lies: in the package's library folder,
// found from the program's own folder, or else beside the program (the build tree).
QString reportModuleOf(const QString& programPath);

}  // namespace qlx::cli
