// The drop-down menus of the configuration tab.
#include "choice_menu.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScreen>
#include <QStylePainter>
#include <algorithm>
#include <utility>

#include "global_variables.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

constexpr int kTextPixelSize = 16;
constexpr int kFaceHorizontalPadding = 14;

}  // namespace

ChoiceMenu::ChoiceMenu(QStringList choices, std::function<int()> currentChoice,
                       std::function<void(int)> aoSelecionar, ListSize listSize, QWidget* parent)
    : QComboBox(parent), currentChoice_(std::move(currentChoice)), listSize_(listSize) {
    setToolTip(QString());
    setCursor(Qt::PointingHandCursor);
    // The wheel never changes the choice, so it need not take the focus either.
    setFocusPolicy(Qt::StrongFocus);
    // A list that drops below the box (not one laid over it), with a scroll bar when it is
    // taller than its window.
    setStyleSheet(QStringLiteral("QComboBox { border: 1px solid palette(mid); border-radius: 6px;"
                                 " padding: 6px %1px; font-size: %2px; background: transparent;"
                                 " combobox-popup: 0; }"
                                 " QComboBox:focus { border: %3; padding: 5px %4px; }"
                                 " QComboBox:disabled { color: palette(mid); }"
                                 " QComboBox::drop-down { width: 0px; border: none; }")
                      .arg(kFaceHorizontalPadding)
                      .arg(kTextPixelSize)
                      // The wider focus frame takes its pixel from the padding: the box keeps its
                      // size.
                      .arg(kFocusRing)
                      .arg(kFaceHorizontalPadding - 1));
    QFont faceFont = font();
    faceFont.setPixelSize(kTextPixelSize);
    setFont(faceFont);
    view()->setFont(faceFont);
    view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    addItems(choices);
    for (int index = 0; index < count(); ++index) {
        setItemData(index, QSize(0, kItemHeight), Qt::SizeHintRole);
    }

    // Wide enough for the longest choice, so the face does not jump between choices.
    const QFontMetrics metrics(faceFont);
    int widest = 0;
    for (const QString& choice : choices) {
        widest = std::max(widest, metrics.horizontalAdvance(choice));
    }
    setMinimumWidth(widest + 2 * kFaceHorizontalPadding + 4);

    // Only an item clicked or activated in the open list makes a choice.
    connect(this, &QComboBox::activated, this,
            [handler = std::move(aoSelecionar)](int index) { handler(index); });
    refresh();
}

void ChoiceMenu::refresh() {
    const int current = currentChoice_();
    setCurrentIndex(current >= 0 && current < count() ? current : -1);
}

QWidget* ChoiceMenu::popup() const { return view()->window(); }

void ChoiceMenu::showPopup() {
    if (listSize_ != ListSize::fixed) {
        QComboBox::showPopup();
        return;
    }
    // The list gets its size before it is shown, so it opens scrolled to the current choice;
    // the toolkit places it by whole items, so it is then moved to sit just below (or above)
    // the box.
    const QSize size = fixedListSize();
    popup()->setFixedSize(size);
    setMaxVisibleItems(std::max(1, size.height() / kItemHeight));
    QComboBox::showPopup();
    popup()->move(fixedListPosition(size));
}

QSize ChoiceMenu::fixedListSize() const {
    return {kFixedListWidth, static_cast<int>(kFixedListHeightFraction * window()->height())};
}

QPoint ChoiceMenu::fixedListPosition(const QSize& size) const {
    QRect geometry(mapToGlobal(QPoint(0, height())), size);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // Below the box when it fits there, else above it; always on the screen.
        if (geometry.bottom() > available.bottom()) {
            geometry.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
        }
        geometry.moveTop(std::clamp(geometry.top(), available.top(),
                                    std::max(available.top(), available.bottom() - size.height())));
        geometry.moveLeft(std::clamp(geometry.left(), available.left(),
                                     std::max(available.left(), available.right() - size.width())));
    }
    return geometry.topLeft();
}

void ChoiceMenu::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.textAlignment = Qt::AlignCenter;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ChoiceMenu::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_F4:
            showPopup();
            event->accept();
            return;
        default:
            // QComboBox would step through the choices or search them by letter.
            event->ignore();
    }
}

void ChoiceMenu::wheelEvent(QWheelEvent* event) { event->ignore(); }

MenuItemTipoDeEntrada::MenuItemTipoDeEntrada(std::function<void(int)> aoSelecionar, QWidget* parent)
    : ChoiceMenu(
          listaNomesDeSensores(),
          [] { return static_cast<int>(deviceState().tipoDeEntradaEditado); },
          std::move(aoSelecionar), ListSize::fixed, parent) {}

MenuTiposDeSaida::MenuTiposDeSaida(std::function<void(int)> aoSelecionar, QWidget* parent)
    : ChoiceMenu(
          listaNomesDeSaidas(), [] { return static_cast<int>(deviceState().tipoDeSaidaEditado); },
          std::move(aoSelecionar), ListSize::fixed, parent) {}

MenuSinalDeErro::MenuSinalDeErro(std::function<void(int)> aoSelecionar, QWidget* parent)
    : ChoiceMenu(
          listaNomesDeSinalDeErro(),
          [] { return static_cast<int>(deviceState().sinalDeErroEditado); },
          std::move(aoSelecionar), ListSize::fitContents, parent) {}

}  // namespace qlx::ui
