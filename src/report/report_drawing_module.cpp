// The drawing module's entry point: the report's and the certificate's PDF writer and the
// offscreen application they need.
#include <QGuiApplication>
#include <array>

#include "check_certificate.h"
#include "qlx_version.h"
#include "report_drawing.h"
#include "report_pdf.h"

namespace {

QCoreApplication* startOffscreenApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // They outlive the application, which takes its own options out of them: set afresh for
    // each one (the tests make several, one after the other).
    static std::array<char, 12> program{"qlx4200-cli"};
    static std::array<char, 10> platform{"-platform"};
    static std::array<char, 10> offscreen{"offscreen"};
    static std::array<char*, 4> argv{};
    static int argc = 0;
    argv = {program.data(), platform.data(), offscreen.data(), nullptr};
    argc = 3;
    return new QGuiApplication(argc, argv.data());
}

constexpr qlx::report::ReportDrawing kDrawing{QLX_VERSION, startOffscreenApplication,
                                              qlx::report::reportPdf,
                                              qlx::report::writeCheckCertificate};

}  // namespace

extern "C" Q_DECL_EXPORT const qlx::report::ReportDrawing* qlxReportDrawing() { return &kDrawing; }
