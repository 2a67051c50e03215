#pragma once

#include <QString>
#include <QWidget>

namespace qlx::ui {

// The device page (second tab): the board's identity and current configuration.
class MenuParteDispositivo : public QWidget {
    Q_OBJECT
public:
    explicit MenuParteDispositivo(const QString& nomeDaPorta, QWidget* parent = nullptr);
    // Shows the board values as they are now (called when the tab is chosen).
    void refresh();

private:
    QString nomeDaPorta_;
};

}  // namespace qlx::ui
