// Starts the offscreen GUI application of qlx4200-cli report.
#include "report_application.h"

#include <array>

namespace qlx::cli {

std::unique_ptr<QGuiApplication> offscreenApplicationIfNone() {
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
    return std::make_unique<QGuiApplication>(argc, argv.data());
}

}  // namespace qlx::cli
