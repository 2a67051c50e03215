// The page shown when no port carries the board's manufacturer string.
#include "board_disconnected_page.h"

#include <QEvent>
#include <QLabel>
#include <algorithm>

#include "fitted_widgets.h"
#include "navigator.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

constexpr int kTextPixelSize = 20;

}  // namespace

PaginaDePlacaDesconectada::PaginaDePlacaDesconectada(AppServicesPtr services, QWidget* parent)
    : ConnectionPage(std::move(services), QStringLiteral("Conectar"), parent) {
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("usbOffIcon"));
    icon_->setTextFormat(Qt::PlainText);
    icon_->setAlignment(Qt::AlignCenter);
    auto* message = sizedLabel(QStringLiteral("Dispositivo não encontrado"), kTextPixelSize, this);
    message->setAlignment(Qt::AlignCenter);
    layOutColumn({{icon_, Qt::AlignHCenter}, {message, Qt::AlignHCenter}});
}

void PaginaDePlacaDesconectada::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshIcon();
}

void PaginaDePlacaDesconectada::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshIcon();
    }
}

void PaginaDePlacaDesconectada::refreshIcon() {
    const QSize windowSize = pageRoom(this);
    // Leave room for the app bar, the text and the button when the window is short.
    const int size =
        static_cast<int>(std::min(0.85 * windowSize.width(), 0.65 * windowSize.height()));
    icon_->setFixedSize(size, size);
    icon_->setPixmap(iconPixmap(QStringLiteral("icons/usb_off.svg"), size,
                                palette().color(QPalette::WindowText)));
}

}  // namespace qlx::ui
