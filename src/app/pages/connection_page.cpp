// What both connection pages share: the app bar, the progress of the read, the one button with
// its attempt, and the column their items are spread over.
#include "connection_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "connection_state_widgets.h"
#include "console.h"
#include "default_app_bar.h"
#include "navigator.h"
#include "read_progress_bar.h"
#include "serial_management.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

// Runs a connection attempt from a page's button and shows its progress until it ends. The
// constructor builds only the app bar and the progress bar; layOutColumn must follow it, since the
// button, the status line and the cancel button are null until then. A click and a port that
// appears both lead to pressed, which waits on a timer and then hands over to onPressedFCN.
// Progress and outcome come back through two lambdas, and attemptNumber_ ties each of them to the
// attempt it belongs to.
constexpr int kTextPixelSize = 20;

}  // namespace

// --- The button ---

ConnectionButton::ConnectionButton(const QString& idleLabel, QWidget* parent)
    : QPushButton(parent), idleLabel_(idleLabel) {
    setObjectName(QStringLiteral("connectionButton"));
    setCursor(Qt::PointingHandCursor);
    // The base class got no label, so this call gives the button its first text and colours, by
    // the same path as later changes.
    setAttemptRunning(false);
}

void ConnectionButton::setAttemptRunning(bool running) {
    running_ = running;
    setText(running ? QStringLiteral("Aguarde") : idleLabel_);
    const QString background = running ? QStringLiteral("orange") : kPrimaryBlueName;
    // Keeps the colour readable as a property, without parsing the style sheet.
    setProperty("backgroundColour", background);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: %2px;"
                                 " border: none; border-radius: 18px; padding: 8px 24px; }")
                      .arg(background)
                      .arg(kTextPixelSize));
}

// --- Common page behaviour ---

ConnectionPage::ConnectionPage(AppServicesPtr services, QString buttonLabel, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      buttonLabel_(std::move(buttonLabel)),
      progress_(new ReadProgressBar(this)) {
    // Keeps its place while hidden, so the page does not move when an attempt starts.
    QSizePolicy policy = progress_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(policy);
    progress_->restart(false);

    page_ = new QVBoxLayout(this);
    page_->setContentsMargins(0, 0, 0, 0);
    page_->addWidget(defaultAppBar(false, this));
    page_->addWidget(progress_);
}

// Item and button spacing comes from equal stretches: with two items there is one on top, one
// after each item and one at the bottom, so four share the spare height.
void ConnectionPage::layOutColumn(std::initializer_list<ColumnItem> items, QWidget* leftMargin,
                                  QWidget* rightMargin) {
    button_ = new ConnectionButton(buttonLabel_, this);
    QObject::connect(button_, &QPushButton::clicked, this, [this] {
        pressed(QStringLiteral("\"") + buttonLabel_ + QStringLiteral("\" was pressed"));
    });

    auto* column = new QVBoxLayout();
    column->addStretch(1);
    for (const ColumnItem& item : items) {
        // Each ColumnItem constructor leaves the other pointer null, so a null widget means the
        // item is a layout.
        if (item.widget != nullptr) {
            column->addWidget(item.widget, 0, item.alignment);
        } else {
            column->addLayout(item.layout);
        }
        column->addStretch(1);
    }
    // No stretch separates the button, the status and the cancel button, so they stay together as
    // one group.
    column->addWidget(button_, 0, Qt::AlignHCenter);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("attemptStatus"));
    status_->setTextFormat(Qt::PlainText);
    cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel_->setObjectName(QStringLiteral("cancelAttemptButton"));
    cancel_->setCursor(Qt::PointingHandCursor);
    // Shown only while an attempt runs; hidden, they take no room from the page's picture.
    status_->hide();
    cancel_->hide();
    QObject::connect(cancel_, &QPushButton::clicked, this, &ConnectionPage::cancelAttempt);
    column->addWidget(status_, 0, Qt::AlignHCenter);
    column->addWidget(cancel_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The margins count only as a pair; with one of them null the column takes the full width.
    if (leftMargin == nullptr || rightMargin == nullptr) {
        page_->addLayout(column, 1);
        return;
    }
    auto* row = new QHBoxLayout();
    row->addWidget(leftMargin);
    row->addLayout(column, 1);
    row->addWidget(rightMargin);
    page_->addLayout(row, 1);
}

void ConnectionPage::connectAutomatically(const QString& port) {
    pressed(QStringLiteral("its port ") + port + QStringLiteral(" appeared"));
}

void ConnectionPage::pressed(const QString& reason) {
    // An attempt is already running from this page: the port is never used twice at once.
    if (button_->attemptRunning()) {
        return;
    }
    consoleLine(QStringLiteral("Connecting to the board: ") + reason);
    button_->setAttemptRunning(true);
    progress_->restart(true);
    status_->setText(QStringLiteral("Procurando a placa"));
    status_->show();
    cancel_->show();
    // Each attempt keeps its own number. If attempt 1 is cancelled the counter goes to 2, and the
    // next press makes it 3, so a late answer carrying 1 matches nothing.
    const int number = ++attemptNumber_;
    // With the page as its context, the timer does not fire once the page is destroyed. The check
    // inside covers a page replaced, or an attempt cancelled, during the wait; the link is then
    // not asked at all.
    QTimer::singleShot(services_->timings.buttonWaitMs, this, [this, number] {
        if (!isShownPage(this) || number != attemptNumber_) {
            return;
        }
        onPressedFCN(
            this, services_,
            [this, number](ConnectionOutcome outcome) {
                if (number != attemptNumber_) {
                    return;  // cancelled while it waited for the link
                }
                // Emitted before the page tidies up, because a receiver may replace the page; the
                // check that follows then leaves its widgets alone.
                emit attemptEnded(outcome);
                // A page that was replaced is only scheduled for deletion; it still answers here.
                if (isShownPage(this)) {
                    endAttempt();
                    afterAttempt();
                }
            },
            [this, number](const ConnectionProgress& progress) {
                if (number == attemptNumber_) {
                    showProgress(progress);
                }
            });
    });
}

void ConnectionPage::showProgress(const ConnectionProgress& progress) {
    progress_->commandDone(progress.commandsDone);
    // With attempt 0 the status keeps the text it had; otherwise it reads, for example, "Comando 3
    // de 11, tentativa 2 de 3".
    if (progress.attempt > 0) {
        status_->setText(QStringLiteral("Comando %1 de %2, tentativa %3 de %4")
                             .arg(progress.command)
                             .arg(kConnectionCommandCount)
                             .arg(progress.attempt)
                             .arg(kCommandAttempts));
    }
}

void ConnectionPage::endAttempt() {
    button_->setAttemptRunning(false);
    progress_->restart(false);
    status_->hide();
    cancel_->hide();
}

void ConnectionPage::cancelAttempt() {
    // Without a running attempt the link is left alone, so other work on it is not dropped from
    // here.
    if (!button_->attemptRunning()) {
        return;
    }
    consoleLine(QStringLiteral("Connection attempt cancelled"));
    // Raised before the link is told, so an answer given during cancelRunning is already out of
    // date. A cancelled attempt therefore emits no attemptEnded and does not reach afterAttempt.
    ++attemptNumber_;
    services_->link->cancelRunning();
    endAttempt();
}

}  // namespace qlx::ui
