// The page shown when the board's port is there but the board does not answer.
#include "connection_failure_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "display_text.h"
#include "fitted_widgets.h"
#include "global_variables.h"
#include "maker_contact.h"
#include "navigator.h"
#include "permission_hint.h"
#include "record_save_step.h"
#include "serial_link.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

// Builds the reconnect page: a picture, advice, contact details and two notices that come and go.
// The permission notice is worked out from the link's last open error, at construction and again
// after an attempt. The recording notice comes from the shared device state, at construction and
// whenever registroEmAndamento notifies. Each refresh sets text and visibility together, so a
// notice that does not apply is both empty and hidden. Margins and picture height follow the
// window through resizeEvent().
constexpr int kTextPixelSize = 20;
constexpr int kContactPixelSize = 18;
constexpr int kContactIconSize = 24;

QWidget* contactEntry(const QString& iconPath, const QString& value, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    // Margins and spacing are zero, so the gap between icon and value is just the space put before
    // the text.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* icon = new QLabel(entry);
    icon->setTextFormat(Qt::PlainText);
    // The icon is drawn in the parent's text colour as it is now; a later palette change does not
    // redraw this pixmap.
    icon->setPixmap(
        iconPixmap(iconPath, kContactIconSize, parent->palette().color(QPalette::WindowText)));
    row->addWidget(icon);
    auto* text = sizedLabel(QStringLiteral(" ") + value, kContactPixelSize, entry);
    // The contact can be selected and copied, by mouse or keyboard.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(text);
    return entry;
}

}  // namespace

// `services` is moved into the base class, so the body and the other methods must use services_
// instead.
PaginaDeFalhaNaConexao::PaginaDeFalhaNaConexao(AppServicesPtr services, QWidget* parent)
    : ConnectionPage(std::move(services), QStringLiteral("Reconectar"), parent) {
    // Empty widgets that serve as side margins; their width is set in resizeEvent().
    leftMargin_ = new QWidget(this);
    rightMargin_ = new QWidget(this);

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
    // Equal stretches at both ends keep the two contacts centred as the page widens.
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

    // A recording running when the board went away is not lost: it waits for the board.
    recordingKept_ = sizedLabel(QString(), kContactPixelSize, this);
    recordingKept_->setObjectName(QStringLiteral("recordingKept"));
    recordingKept_->setWordWrap(true);
    recordingKept_->setAlignment(Qt::AlignCenter);
    recordingKept_->setContentsMargins(0, 10, 0, 0);  // no room taken while hidden

    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(paragraph);
    texts->addSpacing(30);
    texts->addWidget(contactLine);
    texts->addSpacing(10);
    texts->addLayout(contacts);
    texts->addWidget(permissionHint_);
    texts->addWidget(recordingKept_);

    layOutColumn({picture_, texts}, leftMargin_, rightMargin_);
    // Both notices are filled here so that the page is right from the start, without waiting for
    // an attempt or a change in the recording.
    refreshPermissionHint();
    refreshRecordingKept();
    // The callback holds a bare `this`, so it must not run after the page is gone; the
    // subscription is kept in a member for that reason.
    recordingSubscription_ =
        deviceState().registroEmAndamento.listen([this] { refreshRecordingKept(); });
}

void PaginaDeFalhaNaConexao::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize windowSize = pageRoom(this);
    // Each side takes a fifth of the width, cut to whole pixels: 1366 gives 273 on each side and
    // leaves 820 for the column.
    const int margin = static_cast<int>(0.2 * windowSize.width());
    leftMargin_->setFixedWidth(margin);
    rightMargin_->setFixedWidth(margin);
    // A preferred height rather than a fixed one, so the picture can still give way to the texts:
    // a height of 800 asks for 480.
    picture_->setPreferredHeight(static_cast<int>(0.6 * windowSize.height()));
}

// An attempt may have changed the last open error. The recording notice needs no refresh here, as
// it has its own subscription.
void PaginaDeFalhaNaConexao::afterAttempt() { refreshPermissionHint(); }

QString PaginaDeFalhaNaConexao::permissionHint() const { return permissionHint_->text(); }

void PaginaDeFalhaNaConexao::refreshRecordingKept() {
    const DeviceState& state = deviceState();
    // Reads the current state afresh, so the same method serves the constructor and the
    // subscription. The sample count is a snapshot from this moment and does not follow samples
    // that arrive without a notification.
    const bool recording = state.registroEmAndamento.value();
    // Its journal keeps the samples on disk should the program end meanwhile.
    const QString kept =
        samplesText(sampleCount(state.tabelaCSV)) +
        (state.recordingJournal ? QStringLiteral(", com cópia em disco") : QString());
    // The text states the rule for the user: the same board resumes the recording, another one
    // ends it. The mention of a copy on disk appears only when there is a journal.
    recordingKept_->setText(
        recording ? QStringLiteral("O registro em andamento foi mantido (%1): continua quando a "
                                   "mesma placa voltar; outra placa o encerra e pede onde "
                                   "salvá-lo.")
                        .arg(kept)
                  : QString());
    recordingKept_->setVisible(recording);
}

void PaginaDeFalhaNaConexao::refreshPermissionHint() {
    const auto& error = services_->link->lastOpenError();
    // Without an error there is nothing to read permissionDenied from, so has_value() is tested
    // first. Any other kind of failure leaves the hint hidden, since advice on permissions would
    // mislead there.
    const bool denied = error.has_value() && error->permissionDenied;
    // The port's name comes from the system.
    permissionHint_->setText(denied ? displayText(permissionHintText(services_->lastAttemptedPort))
                                    : QString());
    // Hides a hint from an earlier attempt once the last error is no longer a denied permission.
    permissionHint_->setVisible(denied);
}

}  // namespace qlx::ui
