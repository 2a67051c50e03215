// The drop-down menus of the configuration tab.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>

namespace qlx::ui {

// The configuration page's drop-down menu: a rounded, bordered box showing the current choice,
// which opens a list of every choice. Only clicking or activating an item of the open list
// (Enter) calls the handler with its index; Escape or a click outside closes it unchanged, and
// neither the wheel nor a key on the closed box changes the choice.
class ChoiceMenu : public QComboBox {
    Q_OBJECT
  public:
    enum class ListSize { fixed, fitContents };

    ChoiceMenu(QStringList choices, std::function<int()> currentChoice,
               std::function<void(int)> aoSelecionar, ListSize listSize, QWidget* parent);

    // Shows the current choice again.
    void refresh();
    void showPopup() override;
    // The open list's window (the frame around view()).
    [[nodiscard]] QWidget* popup() const;

    static constexpr int kItemHeight = 48;
    static constexpr int kFixedListWidth = 250;
    static constexpr double kFixedListHeightFraction = 0.4;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    [[nodiscard]] QSize fixedListSize() const;
    [[nodiscard]] QPoint fixedListPosition(const QSize& size) const;

    std::function<int()> currentChoice_;
    ListSize listSize_;
};

// The input types, in catalogue order.
class MenuItemTipoDeEntrada : public ChoiceMenu {
    Q_OBJECT
  public:
    explicit MenuItemTipoDeEntrada(std::function<void(int)> aoSelecionar,
                                   QWidget* parent = nullptr);
};

// The output types, in catalogue order.
class MenuTiposDeSaida : public ChoiceMenu {
    Q_OBJECT
  public:
    explicit MenuTiposDeSaida(std::function<void(int)> aoSelecionar, QWidget* parent = nullptr);
};

// The two error signals.
class MenuSinalDeErro : public ChoiceMenu {
    Q_OBJECT
  public:
    explicit MenuSinalDeErro(std::function<void(int)> aoSelecionar, QWidget* parent = nullptr);
};

}  // namespace qlx::ui
