// The connection attempt and the pages shown when no board is found or it does not answer.
#include "connection_state_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "busy_cursor.h"
#include "chart_series.h"
#include "connection_attempt.h"
#include "device_config_state.h"
#include "fitted_widgets.h"
#include "global_variables.h"
#include "maker_contact.h"
#include "navigator.h"
#include "permission_hint.h"
#include "read_progress_bar.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

constexpr int kTextPixelSize = 20;
constexpr int kContactPixelSize = 18;
constexpr int kContactIconSize = 24;

QWidget* contactEntry(const QString& iconPath, const QString& value, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* icon = new QLabel(entry);
    icon->setPixmap(
        iconPixmap(iconPath, kContactIconSize, parent->palette().color(QPalette::WindowText)));
    row->addWidget(icon);
    auto* text = sizedLabel(QStringLiteral(" ") + value, kContactPixelSize, entry);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(text);
    return entry;
}

// One connection attempt on the link's thread, its configuration applied on this thread; `done`
// gets its outcome unless `context` is gone. The busy pointer shows until it ends.
void requestAttempt(SerialLink& link, QObject* context, int waitBeforeOpenMs,
                    std::function<void(const ConnectionAttempt&)> done,
                    std::function<void(int)> progress) {
    link.request(
        context,
        [waitBeforeOpenMs](LinkJob& job) { return wire::attemptConnection(job, waitBeforeOpenMs); },
        [busy = std::make_shared<BusyCursor>(),
         done = std::move(done)](const ConnectionAttempt& attempt) {
            if (attempt.read) {
                state::applyConfigRead(*attempt.read);
            }
            done(attempt);
        },
        std::move(progress));
}

}  // namespace

void connect(const AppServicesPtr& services, QObject* context, std::function<void(bool)> completed,
             std::function<void(int)> progress) {
    const std::weak_ptr<AppServices> weak = services;
    requestAttempt(
        *services->link, context, services->timings.firstConnectionWaitMs,
        [weak, completed = std::move(completed)](const ConnectionAttempt& attempt) {
            if (const AppServicesPtr shared = weak.lock(); shared && !attempt.port.isEmpty()) {
                shared->lastAttemptedPort = attempt.port;
            }
            deviceState().estadoDaConexao = estadoDaConexaoFor(attempt.outcome);
            completed(true);
        },
        std::move(progress));
}

void navigateToPage(QWidget* page, QWidget* caller) {
    // Every page lives in the window's navigator.
    Navigator::of(caller)->replaceAll(page);
}

bool isShownPage(const QWidget* page) {
    if (page == nullptr) {
        return false;
    }
    const Navigator* navigator = Navigator::of(const_cast<QWidget*>(page));
    if (navigator == nullptr) {
        return page->isVisible();
    }
    const QWidget* top = navigator->top();
    return top != nullptr && (top == page || top->isAncestorOf(page));
}

void onPressedFCN(QWidget* caller, bool fromDisconnectedPage, const PageFactory& homePage,
                  const AppServicesPtr& services, std::function<void()> finished,
                  std::function<void(int)> progress) {
    const std::weak_ptr<AppServices> weak = services;
    // By address: a factory holds the services, and the caller keeps it while it lives.
    const PageFactory* factory = &homePage;
    requestAttempt(
        *services->link, caller, 0,
        [caller, fromDisconnectedPage, factory, weak,
         finished = std::move(finished)](const ConnectionAttempt& attempt) {
            const PageFactory& homePage = *factory;
            const AppServicesPtr shared = weak.lock();
            if (!shared) {
                return;
            }
            if (!attempt.port.isEmpty()) {
                shared->lastAttemptedPort = attempt.port;
            }
            switch (attempt.outcome) {
                case ConnectionOutcome::noBoard:
                    if (!fromDisconnectedPage) {
                        navigateToPage(new PaginaDePlacaDesconectada(homePage, shared), caller);
                    }
                    break;
                case ConnectionOutcome::connected:
                    cleanChartSpots();
                    if (isShownPage(caller)) {
                        navigateToPage(homePage(), caller);
                    }
                    break;
                case ConnectionOutcome::configReadFailed:
                    if (fromDisconnectedPage && isShownPage(caller)) {
                        navigateToPage(new PaginaDeFalhaNaConexao(homePage, shared), caller);
                    }
                    break;
            }
            if (finished) {
                finished();
            }
        },
        std::move(progress));
}

// --- The button ---

ConnectionButton::ConnectionButton(const QString& idleLabel, QWidget* parent)
    : QPushButton(parent), idleLabel_(idleLabel) {
    setObjectName(QStringLiteral("connectionButton"));
    setCursor(Qt::PointingHandCursor);
    setConexaoEmAndamento(false);
}

void ConnectionButton::setConexaoEmAndamento(bool running) {
    running_ = running;
    setText(running ? QStringLiteral("Aguarde") : idleLabel_);
    const QString background = running ? QStringLiteral("orange") : kPrimaryBlueName;
    setProperty("backgroundColour", background);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: %2px;"
                                 " border: none; border-radius: 18px; padding: 8px 24px; }")
                      .arg(background)
                      .arg(kTextPixelSize));
}

// --- Common page behaviour ---

ConnectionPage::ConnectionPage(PageFactory homePage, AppServicesPtr services, bool disconnectedPage,
                               QWidget* parent)
    : QWidget(parent),
      homePage_(std::move(homePage)),
      services_(std::move(services)),
      disconnectedPage_(disconnectedPage),
      progress_(new ReadProgressBar(this)) {
    // Keeps its place while hidden, so the page does not move when an attempt starts.
    QSizePolicy policy = progress_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(policy);
    progress_->restart(false);
}

void ConnectionPage::setButton(ConnectionButton* button) {
    button_ = button;
    QObject::connect(button_, &QPushButton::clicked, this, [this] { pressed(); });
}

void ConnectionPage::pressed() {
    // An attempt is already running from this page: the port is never used twice at once.
    if (button_->conexaoEmAndamento()) {
        return;
    }
    button_->setConexaoEmAndamento(true);
    progress_->restart(true);
    QTimer::singleShot(services_->timings.buttonWaitMs, this, [this] {
        if (!isShownPage(this)) {
            return;
        }
        onPressedFCN(
            this, disconnectedPage_, homePage_, services_,
            [this] {
                // A page that was replaced is only scheduled for deletion; it still answers here.
                if (isShownPage(this)) {
                    button_->setConexaoEmAndamento(false);
                    progress_->restart(false);
                    afterAttempt();
                }
            },
            [this](int done) { progress_->commandDone(done); });
    });
}

// --- Board-disconnected page ---

PaginaDePlacaDesconectada::PaginaDePlacaDesconectada(PageFactory homePage, AppServicesPtr services,
                                                     QWidget* parent)
    : ConnectionPage(std::move(homePage), std::move(services), true, parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new DefaultAppBar(false, this));
    page->addWidget(readProgress());

    auto* column = new QVBoxLayout();
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("usbOffIcon"));
    icon_->setAlignment(Qt::AlignCenter);
    auto* message = sizedLabel(QStringLiteral("Dispositivo não encontrado"), kTextPixelSize, this);
    message->setAlignment(Qt::AlignCenter);
    auto* button = new ConnectionButton(QStringLiteral("Conectar"), this);
    setButton(button);

    column->addStretch(1);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(message, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    page->addLayout(column, 1);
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
    const QSize windowSize = window()->size();
    // Leave room for the app bar, the text and the button when the window is short.
    const int size =
        static_cast<int>(std::min(0.85 * windowSize.width(), 0.65 * windowSize.height()));
    icon_->setFixedSize(size, size);
    icon_->setPixmap(iconPixmap(QStringLiteral("icons/usb_off.svg"), size,
                                palette().color(QPalette::WindowText)));
}

// --- Connection-failure page ---

PaginaDeFalhaNaConexao::PaginaDeFalhaNaConexao(PageFactory homePage, AppServicesPtr services,
                                               QWidget* parent)
    : ConnectionPage(std::move(homePage), std::move(services), false, parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new DefaultAppBar(false, this));
    page->addWidget(readProgress());

    auto* row = new QHBoxLayout();
    leftMargin_ = new QWidget(this);
    rightMargin_ = new QWidget(this);
    auto* column = new QVBoxLayout();

    picture_ = new FittedImage(assetPath(QStringLiteral("connection_malfunction_icon.png")), this);
    picture_->setObjectName(QStringLiteral("malfunctionPicture"));
    // Never taller than asked (0.6 of the window's height), shorter only when the texts and the
    // button need the room: the free height goes to the even spaces between the items.
    picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    auto* paragraph = sizedLabel(
        QStringLiteral("Problema de conexão detectado. Tente reconectar a QLX-4200 ao "
                       "computador, e clique em \"Reconectar\". Se o problema persistir, "
                       "pode haver mau contato no cabo de conexão."),
        kTextPixelSize, this);
    paragraph->setWordWrap(true);
    paragraph->setAlignment(Qt::AlignCenter);
    auto* contactLine =
        sizedLabel(QStringLiteral("Em caso de dúvidas, entre em contato: "), kTextPixelSize, this);
    contactLine->setAlignment(Qt::AlignCenter);

    auto* contacts = new QHBoxLayout();
    contacts->addStretch(1);
    contacts->addWidget(
        contactEntry(QStringLiteral("icons/phone.svg"), makerContact().telephone, this));
    contacts->addSpacing(30);
    contacts->addWidget(
        contactEntry(QStringLiteral("icons/email.svg"), makerContact().email, this));
    contacts->addStretch(1);

    permissionHint_ = sizedLabel(QString(), kContactPixelSize, this);
    permissionHint_->setObjectName(QStringLiteral("permissionHint"));
    permissionHint_->setWordWrap(true);
    permissionHint_->setAlignment(Qt::AlignCenter);
    permissionHint_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(paragraph);
    texts->addSpacing(30);
    texts->addWidget(contactLine);
    texts->addSpacing(10);
    texts->addLayout(contacts);
    texts->addWidget(permissionHint_);

    auto* button = new ConnectionButton(QStringLiteral("Reconectar"), this);
    setButton(button);

    column->addStretch(1);
    column->addWidget(picture_, 0);
    column->addStretch(1);
    column->addLayout(texts);
    column->addStretch(1);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);

    row->addWidget(leftMargin_);
    row->addLayout(column, 1);
    row->addWidget(rightMargin_);
    page->addLayout(row, 1);
    refreshPermissionHint();
}

void PaginaDeFalhaNaConexao::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize windowSize = window()->size();
    const int margin = static_cast<int>(0.2 * windowSize.width());
    leftMargin_->setFixedWidth(margin);
    rightMargin_->setFixedWidth(margin);
    picture_->setPreferredHeight(static_cast<int>(0.6 * windowSize.height()));
}

void PaginaDeFalhaNaConexao::afterAttempt() { refreshPermissionHint(); }

QString PaginaDeFalhaNaConexao::permissionHint() const { return permissionHint_->text(); }

void PaginaDeFalhaNaConexao::refreshPermissionHint() {
    const auto& error = services_->link->lastOpenError();
    const bool denied = error.has_value() && error->permissionDenied;
    permissionHint_->setText(denied ? permissionHintText(services_->lastAttemptedPort) : QString());
    permissionHint_->setVisible(denied);
}

}  // namespace qlx::ui
