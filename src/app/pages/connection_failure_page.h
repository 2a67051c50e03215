// The page shown when the board's port is there but the board does not answer.
#pragma once

#include "connection_page.h"
#include "observable.h"

class QLabel;

namespace qlx::ui {

class FittedImage;

// Shown when the board's port is there but its configuration could not be read, or when the
// board stopped answering.
class PaginaDeFalhaNaConexao : public ConnectionPage {
    Q_OBJECT
  public:
    explicit PaginaDeFalhaNaConexao(AppServicesPtr services, QWidget* parent = nullptr);
    // The extra line that names the fix when the port could not be opened for lack of permission;
    // empty when that was not the cause.
    [[nodiscard]] QString permissionHint() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void afterAttempt() override;

  private:
    void refreshPermissionHint();
    // Says that a running recording is kept while the board is away, or nothing.
    void refreshRecordingKept();
    QWidget* leftMargin_ = nullptr;
    QWidget* rightMargin_ = nullptr;
    FittedImage* picture_ = nullptr;
    QLabel* permissionHint_ = nullptr;
    QLabel* recordingKept_ = nullptr;
    Subscription recordingSubscription_;
};

}  // namespace qlx::ui
