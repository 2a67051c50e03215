// Declares the report's drawing as a module loaded at run time: qlx4200-cli loads it for report
// and a check's certificate alone, so its other commands start without Qt Gui.
#pragma once

#include <QByteArray>

#include "board_report.h"
#include "check_certificate.h"

class QCoreApplication;

namespace qlx::report {

// What the drawing module offers, through the one C function it exports.
struct ReportDrawing {
    // The version of the build that made the module: a BoardReport is handed over as it lies in
    // memory, so the module of another build is refused.
    const char* version;
    // A GUI application on the offscreen platform, which the PDF writer needs and which needs no
    // display; nothing when an application already runs.
    QCoreApplication* (*startOffscreenApplication)();
    QByteArray (*pdf)(const BoardReport& report);
    // writeCheckCertificate: the certificate drawn and saved whole at the path.
    QString (*writeCertificate)(const CheckCertificate& certificate, const QString& path);
};

// The name of the exported C function, a `ReportDrawingEntry`.
inline constexpr char kReportDrawingEntry[] = "qlxReportDrawing";
using ReportDrawingEntry = const ReportDrawing* (*)();

}  // namespace qlx::report
