// Declares the GUI application that report's PDF writer needs.
#pragma once

#include <QGuiApplication>
#include <memory>

namespace qlx::cli {

// A GUI application on the offscreen platform, so the program needs no display and stays QtCore
// for every other command; nothing when an application already runs (the tests' own).
std::unique_ptr<QGuiApplication> offscreenApplicationIfNone();

}  // namespace qlx::cli
