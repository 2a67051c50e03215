/*
 * Shows the logo and a waiting text while the board is being connected, then gives its place to
 * the page that fits the result. The first show event queues startConnecting; when the connection
 * attempt ends, connected() reads the connection state from the shared device state and has the
 * navigator replace this screen. Resize and palette events touch only the logo.
 */
#include "initialization_screen.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "connection_state_widgets.h"
#include "fitted_widgets.h"
#include "global_variables.h"
#include "home_page.h"
#include "navigator.h"
#include "shared_styles.h"

namespace qlx::ui {

InitializationScreen::InitializationScreen(const AppConfig& config, QWidget* parent)
    : QWidget(parent), services_(makeAppServices(config)) {
    auto* column = new QVBoxLayout(this);
    logo_ = new FittedImage(fullLogoPath(), this);
    logo_->setObjectName(QStringLiteral("fullLogo"));
    auto* wait = new QLabel(QStringLiteral("Aguarde!"), this);
    QFont font = wait->font();
    font.setPixelSize(28);
    wait->setFont(font);
    wait->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(logo_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(wait, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void InitializationScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown more than once; the flag keeps a later show from starting a second
    // connection attempt.
    if (!started_) {
        started_ = true;
        // Let the screen be painted before the serial work blocks the thread.
        QTimer::singleShot(0, this, &InitializationScreen::startConnecting);
    }
}

void InitializationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize windowSize = window()->size();
    // Measured on the top-level window, not on this widget: a window of 1000 by 600 gives a logo
    // of 750 by 240.
    logo_->setFixedSize(static_cast<int>(0.75 * windowSize.width()),
                        static_cast<int>(0.4 * windowSize.height()));
}

void InitializationScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        logo_->setPath(fullLogoPath());
    }
}

void InitializationScreen::startConnecting() {
    // The result flag is ignored because pageFor needs more than success or failure: it tells a
    // failed connection from a disconnected board by estadoDaConexao.
    qlx::ui::connect(services_, this, [this](bool /*done*/) { connected(); });
}

QWidget* InitializationScreen::pageFor(qint64 estadoDaConexao, const AppServicesPtr& services) {
    switch (estadoDaConexao) {
        case enumIndex(ListaEstadosDaConexao::conectada):
            return new HomePage(services);
        case enumIndex(ListaEstadosDaConexao::falhaNaConexao):
            return new PaginaDeFalhaNaConexao(homePageFactory(services), services);
        default:
            return new PaginaDePlacaDesconectada(homePageFactory(services), services);
    }
}

void InitializationScreen::connected() {
    Navigator::of(this)->replaceTop(pageFor(deviceState().estadoDaConexao, services_));
}

}  // namespace qlx::ui
