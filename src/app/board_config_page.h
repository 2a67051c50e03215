#pragma once

#include <QWidget>

namespace qlx {
class SerialManagement;
}

namespace qlx::ui {

// The configuration page (first tab).
class MenuParteIndicacao : public QWidget {
    Q_OBJECT
public:
    explicit MenuParteIndicacao(SerialManagement& serialManagement, QWidget* parent = nullptr);

private:
    SerialManagement& serialManagement_;
};

}  // namespace qlx::ui
