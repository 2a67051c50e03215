// The application: palettes that follow the system, the window and its first page.
#pragma once

#include <QObject>
#include <QPalette>
#include <QWidget>
#include <memory>

#include "app_services.h"
#include "qlx_version.h"

class QApplication;

namespace qlx::ui {

class Navigator;

inline const QString kWindowTitle = QStringLiteral("QLX-4200 Toolkit V" QLX_VERSION);

// The two colour schemes, both with blue as primary colour.
QPalette lightPalette();
QPalette darkPalette();

// Gives `window` the light or the dark palette as the system's brightness says, now and
// whenever the system's theme or palette changes.
class ThemeFollower : public QObject {
    Q_OBJECT
  public:
    explicit ThemeFollower(QWidget* window);
    void apply();
    [[nodiscard]] bool dark() const { return dark_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    bool dark_ = false;
    bool applied_ = false;
};

// The application window: title, minimum size, theme and the navigator that starts with the
// start-up screen.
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
    void show();

  private:
    AppConfig config_;
    std::unique_ptr<QWidget> window_;
    Navigator* navigator_ = nullptr;
};

}  // namespace qlx::ui
