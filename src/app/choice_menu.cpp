/*
 * Implements a button that opens a popup list of choices, plus three menus that bind it to fields
 * of the device state. The menu keeps no current index of its own: it asks the currentChoice
 * callback whenever it draws its face or opens the list. A pick travels from the list through
 * choose to the aoSelecionar handler as a row index. Picking does not change the face text, which
 * is updated by refresh.
 */
#include "choice_menu.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "global_variables.h"

namespace qlx::ui {

namespace {

constexpr int kTextPixelSize = 16;
constexpr int kFaceHorizontalPadding = 14;
constexpr int kListTextPadding = 32;

}  // namespace

// The list is a child of the button and is deleted with it. The currentChoice callback already
// runs during construction, through refresh, so it must be callable and its state ready by then.
ChoiceMenu::ChoiceMenu(QStringList choices, std::function<int()> currentChoice,
                       std::function<void(int)> aoSelecionar, ListSize listSize, QWidget* parent)
    : QPushButton(parent),
      choices_(std::move(choices)),
      currentChoice_(std::move(currentChoice)),
      aoSelecionar_(std::move(aoSelecionar)),
      listSize_(listSize),
      list_(new QListWidget(this)) {
    setToolTip(QString());
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 6px;"
                                 " padding: 6px %1px; font-size: %2px; background: transparent; }"
                                 " QPushButton:hover { background: palette(midlight); }"
                                 " QPushButton:disabled { color: palette(mid); }")
                      .arg(kFaceHorizontalPadding)
                      .arg(kTextPixelSize));
    // Sets the same pixel size as the style sheet, so that the width measured below matches the
    // text drawn.
    QFont faceFont = font();
    faceFont.setPixelSize(kTextPixelSize);
    setFont(faceFont);

    // Wide enough for the longest choice, so the face does not jump between choices.
    const QFontMetrics metrics(faceFont);
    int widest = 0;
    for (const QString& choice : choices_) {
        widest = std::max(widest, metrics.horizontalAdvance(choice));
    }
    // A widest text of 100 px gives a minimum of 100 + 28 + 4 = 132 px.
    setMinimumWidth(widest + 2 * kFaceHorizontalPadding + 4);

    // The popup flag makes the list a top-level window despite its parent, so it can extend past
    // the page, closes on a click outside and is positioned in global coordinates.
    list_->setWindowFlags(Qt::Popup);
    list_->setObjectName(QStringLiteral("choiceList"));
    list_->setFont(faceFont);
    list_->setStyleSheet(QStringLiteral("QListWidget::item { padding-left: 12px; }"));
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString& choice : choices_) {
        auto* item = new QListWidgetItem(choice, list_);
        // The row height must stay equal to the one listSize multiplies by, or the fitted list
        // would cut rows off or leave a gap.
        item->setSizeHint(QSize(0, kItemHeight));
    }
    connect(list_, &QListWidget::itemClicked, this, &ChoiceMenu::choose);
    // Activation also covers choosing a row with the keyboard.
    connect(list_, &QListWidget::itemActivated, this, &ChoiceMenu::choose);
    connect(this, &QPushButton::clicked, this, &ChoiceMenu::openList);
    refresh();
}

void ChoiceMenu::refresh() {
    const int current = currentChoice_();
    // An index outside the choices, such as -1, leaves the face blank.
    setText(current >= 0 && current < choices_.size() ? choices_.at(current) : QString());
}

QSize ChoiceMenu::listSize() const {
    if (listSize_ == ListSize::fixed) {
        // The fixed form follows the height of the window holding the button: a 600 px window
        // gives a list of 250 by 240 px, which scrolls when the rows need more.
        const int windowHeight = window()->height();
        return {kFixedListWidth, static_cast<int>(kFixedListHeightFraction * windowHeight)};
    }
    int widest = 0;
    for (const QString& choice : choices_) {
        widest = std::max(widest, list_->fontMetrics().horizontalAdvance(choice));
    }
    const int frame = 2 * list_->frameWidth();
    // Never narrower than the button. Two choices with a 1 px frame need 2 * 48 + 2 = 98 px of
    // height.
    return {std::max(width(), widest + kListTextPadding + frame),
            static_cast<int>(choices_.size()) * kItemHeight + frame};
}

void ChoiceMenu::openList() {
    const QSize size = listSize();
    list_->setFixedSize(size);
    QPoint topLeft = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // The list opens below the button unless it would pass the bottom of the screen. With the
        // bottom at 1000, a 240 px list due at 900 moves up to 760. The outer max keeps its top
        // visible when it is taller than the screen.
        if (topLeft.y() + size.height() > available.bottom()) {
            topLeft.setY(std::max(available.top(), available.bottom() - size.height()));
        }
        // The inner max keeps the upper bound from falling below the lower one when the list is
        // wider than the screen, as std::clamp requires.
        topLeft.setX(std::clamp(topLeft.x(), available.left(),
                                std::max(available.left(), available.right() - size.width())));
    }
    list_->move(topLeft);
    const int current = currentChoice_();
    if (current >= 0 && current < list_->count()) {
        list_->setCurrentRow(current);
        list_->scrollToItem(list_->item(current), QAbstractItemView::PositionAtCenter);
    }
    list_->show();
    list_->setFocus();
}

// Hides the popup before calling the handler, so whatever the handler opens does not compete with
// it. Rows were added in the order of the choices, so the row number is the choice index.
void ChoiceMenu::choose(QListWidgetItem* item) {
    list_->hide();
    if (item != nullptr) {
        aoSelecionar_(list_->row(item));
    }
}

// The lambda reads the device state on every call, so a later refresh picks up an edit made
// elsewhere.
MenuItemTipoDeEntrada::MenuItemTipoDeEntrada(std::function<void(int)> aoSelecionar, QWidget* parent)
    : ChoiceMenu(
          listaNomesDeSensores(),
          [] { return static_cast<int>(deviceState().tipoDeEntradaEditado); },
          std::move(aoSelecionar), ListSize::fixed, parent) {}

MenuTiposDeSaida::MenuTiposDeSaida(std::function<void(int)> aoSelecionar, QWidget* parent)
    : ChoiceMenu(
          listaNomesDeSaidas(), [] { return static_cast<int>(deviceState().tipoDeSaidaEditado); },
          std::move(aoSelecionar), ListSize::fixed, parent) {}

// Sized to its contents rather than to the window, so all its rows show without scrolling.
MenuSinalDeErro::MenuSinalDeErro(std::function<void(int)> aoSelecionar, QWidget* parent)
    : ChoiceMenu(
          listaNomesDeSinalDeErro(),
          [] { return static_cast<int>(deviceState().sinalDeErroEditado); },
          std::move(aoSelecionar), ListSize::fitContents, parent) {}

}  // namespace qlx::ui
