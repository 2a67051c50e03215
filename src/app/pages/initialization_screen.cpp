// The start-up screen: logo and "Aguarde!" while the first connection attempt runs.
#include "initialization_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "connection_state_widgets.h"
#include "fitted_widgets.h"
#include "leftover_recordings.h"
#include "navigator.h"
#include "read_progress_bar.h"
#include "shared_styles.h"

namespace qlx::ui {

InitializationScreen::InitializationScreen(const AppConfig& config, QWidget* parent)
    : QWidget(parent), services_(makeAppServices(config)) {
    auto* column = new QVBoxLayout(this);
    logo_ = new FittedImage(fullLogoPath(), this);
    logo_->setObjectName(QStringLiteral("fullLogo"));
    auto* wait = new QLabel(QStringLiteral("Aguarde!"), this);
    wait->setTextFormat(Qt::PlainText);
    QFont font = wait->font();
    font.setPixelSize(28);
    wait->setFont(font);
    wait->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(logo_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(wait, 0, Qt::AlignHCenter);
    column->addStretch(1);
    progress_ = new ReadProgressBar(this);
    column->addWidget(progress_);
}

void InitializationScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
        // The application's window: closing it ends the serial work. (A screen on its own is
        // hidden when its page takes over, which is no close.)
        if (Navigator::of(this) != nullptr) {
            stopLinkWhenClosed(*services_->link, window());
        }
        // Let the screen be painted before the attempt starts. Recordings an earlier run left
        // unsaved are settled first, before any page can show.
        QTimer::singleShot(0, this, [this] {
            LeftoverRecordings& leftovers = *services_->recordings.leftovers;
            leftovers.offer(this, [screen = QPointer<InitializationScreen>(this)] {
                if (screen != nullptr) {
                    screen->startConnecting();
                }
            });
        });
    }
}

void InitializationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize windowSize = pageRoom(this);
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
    qlx::ui::connect(
        services_, this, [this](bool /*done*/) { emit attemptCompleted(); },
        [this](const ConnectionProgress& progress) {
            progress_->commandDone(progress.commandsDone);
        });
}

}  // namespace qlx::ui
