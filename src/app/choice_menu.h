#pragma once

#include <QPushButton>
#include <QStringList>
#include <functional>

class QListWidget;
class QListWidgetItem;

namespace qlx::ui {

// The configuration page's drop-down menu: a rounded, bordered box showing the current choice,
// which opens a list of every choice; picking one calls the handler with its index.
class ChoiceMenu : public QPushButton {
    Q_OBJECT
  public:
    enum class ListSize { fixed, fitContents };

    ChoiceMenu(QStringList choices, std::function<int()> currentChoice,
               std::function<void(int)> aoSelecionar, ListSize listSize, QWidget* parent);

    // Shows the current choice again.
    void refresh();
    // Opens the list of choices (as a click does).
    void openList();
    [[nodiscard]] QListWidget* list() const { return list_; }

    static constexpr int kItemHeight = 48;
    static constexpr int kFixedListWidth = 250;
    static constexpr double kFixedListHeightFraction = 0.4;

  private:
    void choose(QListWidgetItem* item);
    [[nodiscard]] QSize listSize() const;

    QStringList choices_;
    std::function<int()> currentChoice_;
    std::function<void(int)> aoSelecionar_;
    ListSize listSize_;
    QListWidget* list_;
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
