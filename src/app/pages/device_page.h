// The device tab: the board's identity and its configuration as last read.
#pragma once

#include <QString>
#include <QWidget>

#include "observable.h"
#include "shown_values.h"

class QLabel;
class QVBoxLayout;

namespace qlx::ui {

class ElidedLabel;

// The device page (second tab): the board's identity and current configuration.
class MenuParteDispositivo : public QWidget {
    Q_OBJECT
  public:
    explicit MenuParteDispositivo(const QString& nomeDaPorta, QWidget* parent = nullptr);
    // Shows the board values as they are now (called when the tab is chosen).
    void refresh();
    // Shows `text` under the page's buttons (where the report went).
    void showNotice(const QString& text);

  signals:
    // "Histórico", "Relatório…" and "Verificar medição…" were pressed.
    void historyRequested();
    void reportRequested();
    void checkRequested();

  private:
    ElidedLabel* addLine(QVBoxLayout* column, const QString& label, const QString& objectName);

    QString nomeDaPorta_;
    QLabel* name_ = nullptr;
    ElidedLabel* port_ = nullptr;
    ElidedLabel* hardwareVersion_ = nullptr;
    ElidedLabel* firmwareVersion_ = nullptr;
    ElidedLabel* serialNumber_ = nullptr;
    ElidedLabel* input_ = nullptr;
    ElidedLabel* output_ = nullptr;
    ElidedLabel* offset_ = nullptr;
    ElidedLabel* rangeMinimum_ = nullptr;
    ElidedLabel* rangeMaximum_ = nullptr;
    ElidedLabel* errorSignal_ = nullptr;
    ElidedLabel* updateRate_ = nullptr;
    QLabel* notice_ = nullptr;
    Subscription nameSubscription_;
};

}  // namespace qlx::ui
