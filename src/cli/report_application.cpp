// Starts the offscreen GUI application of qlx4200-cli report.
#include "report_application.h"

#include <array>

namespace qlx::cli {

std::unique_ptr<QGuiApplication> offscreenApplicationIfNone() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    static int argc = 3;
    static std::array<char, 12> program{"qlx4200-cli"};
    static std::array<char, 10> platform{"-platform"};
    static std::array<char, 10> offscreen{"offscreen"};
    static std::array<char*, 4> argv{program.data(), platform.data(), offscreen.data(), nullptr};
    return std::make_unique<QGuiApplication>(argc, argv.data());
}

}  // namespace qlx::cli
