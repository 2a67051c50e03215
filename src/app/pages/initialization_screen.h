// The start-up screen: logo and "Aguarde!" while the first connection attempt runs.
#pragma once

#include <QWidget>

#include "app_services.h"

class QLabel;

namespace qlx::ui {

class FittedImage;
class ReadProgressBar;

// The start-up screen: makes the one SerialManagement, shows the full logo and "Aguarde!"
// while the first connection attempt runs, then reports that it is over.
class InitializationScreen : public QWidget {
    Q_OBJECT
  public:
    explicit InitializationScreen(const AppConfig& config, QWidget* parent = nullptr);

    [[nodiscard]] const AppServicesPtr& services() const { return services_; }
    [[nodiscard]] FittedImage* logo() const { return logo_; }
    [[nodiscard]] ReadProgressBar* readProgress() const { return progress_; }

  signals:
    // The first attempt is over and estadoDaConexao tells its outcome.
    void attemptCompleted();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void startConnecting();

    AppServicesPtr services_;
    FittedImage* logo_ = nullptr;
    ReadProgressBar* progress_ = nullptr;
    bool started_ = false;
};

}  // namespace qlx::ui
