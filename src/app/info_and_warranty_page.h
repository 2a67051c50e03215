#pragma once

#include <QWidget>

namespace qlx::ui {

// The information page (third tab).
class MenuParteInformacoesGarantia : public QWidget {
    Q_OBJECT
public:
    explicit MenuParteInformacoesGarantia(QWidget* parent = nullptr);
};

}  // namespace qlx::ui
