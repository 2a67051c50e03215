// The application: its settings, the window with its theme, and its first page.
#pragma once

#include <QWidget>
#include <memory>

#include "app_services.h"
#include "qlx_version.h"

class QApplication;

namespace qlx::ui {

class Navigator;
class PageFlow;

inline const QString kWindowTitle = QStringLiteral("QLX-4200 Toolkit V" QLX_VERSION);

// The application window: title, minimum size, theme and the navigator that starts with the
// start-up screen, its pages chosen by the page flow.
class MyApp {
  public:
    // Application-wide settings (style, names, locale); call once after the QApplication exists.
    static void configure(QApplication& app);

    explicit MyApp(const AppConfig& config);
    ~MyApp();
    MyApp(const MyApp&) = delete;
    MyApp& operator=(const MyApp&) = delete;

    [[nodiscard]] QWidget* window() const { return window_.get(); }
    [[nodiscard]] Navigator* navigator() const { return navigator_; }
    [[nodiscard]] PageFlow& pageFlow() const { return *pageFlow_; }
    void show();

  private:
    AppConfig config_;
    std::unique_ptr<QWidget> window_;
    Navigator* navigator_ = nullptr;
    PageFlow* pageFlow_ = nullptr;  // owned by the navigator
};

}  // namespace qlx::ui
