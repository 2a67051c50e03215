// The page shown when no port carries the board's manufacturer string.
#pragma once

#include "connection_page.h"

class QLabel;

namespace qlx::ui {

// Shown when no port carries the board's manufacturer string.
class PaginaDePlacaDesconectada : public ConnectionPage {
    Q_OBJECT
  public:
    explicit PaginaDePlacaDesconectada(AppServicesPtr services, QWidget* parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void refreshIcon();
    QLabel* icon_ = nullptr;
};

}  // namespace qlx::ui
