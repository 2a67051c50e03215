// Asks before the window closes with edits not yet sent to the board.
#include "unsent_edits_close.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "board_config_page.h"
#include "device_config_state.h"
#include "global_variables.h"
#include "history_texts.h"

namespace qlx::ui {

// The page is the QObject parent, so this filter goes when the page does; the window is watched,
// not owned.
UnsentEditsClose::UnsentEditsClose(MenuParteIndicacao* page, ListQuestionAsker ask, QWidget* window)
    : QObject(page), page_(page), ask_(std::move(ask)), window_(window) {
    // Installed after the recording's watch, so this question comes first.
    window->installEventFilter(this);
    connect(page, &MenuParteIndicacao::saveSettled, this, &UnsentEditsClose::closeOnceSaved);
}

// Returning true swallows the close. Handing the event to the base class lets it go on to the
// other filters and the window.
bool UnsentEditsClose::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::Close || mayClose_ || page_ == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    // A send still running holds the window open even when no field differs.
    const bool sending = page_->envioEmAndamento();
    if (!sending && state::differingFields(deviceState()).isEmpty()) {
        return QObject::eventFilter(watched, event);
    }
    // Both steps are needed: a close event starts out accepted, so returning true without ignoring
    // it would still let the window close.
    event->ignore();
    // While the chosen save runs, the window closes by itself once it is verified.
    if (!asked_ && !savingToClose_ && !sending) {
        askBeforeClosing();
    }
    return true;
}

void UnsentEditsClose::askBeforeClosing() {
    const FieldValues board = state::boardConfiguration(deviceState());
    const FieldValues edited = state::editedConfiguration(deviceState());
    ListQuestion question;
    question.title = QStringLiteral("Fechar o programa");
    question.text = QStringLiteral("Estas alterações ainda não foram enviadas à placa:");
    question.columns = {QStringLiteral("Campo"), QStringLiteral("Na placa"),
                        QStringLiteral("Editado")};
    for (const BoardField field : state::differingFields(deviceState())) {
        question.rows.append({fieldLabel(field), history::shownText(field, board[field]),
                              history::shownText(field, edited[field])});
    }
    // The callback below goes by position: 0 saves, 1 discards, and 2 does nothing beyond clearing
    // `asked_`, so a later close asks again.
    question.buttons = {kSaveToBoardButton, QStringLiteral("Descartar"), QStringLiteral("Voltar")};
    question.escapeButton = 2;
    // Set before asking, so that an answer given within the call itself is not overwritten and the
    // question blocked from then on.
    asked_ = true;
    // The question may outlive this object, hence the guarded pointer.
    ask_(window_, question, [self = QPointer<UnsentEditsClose>(this)](int button) {
        if (self == nullptr) {
            return;
        }
        self->asked_ = false;
        if (button == 0 && self->page_ != nullptr) {
            self->savingToClose_ = self->page_->saveEdits();
        } else if (button == 1) {
            self->mayClose_ = true;
            self->closeWindow();
        }
    });
}

// Runs after any save of the page. The exchange lets only one chosen in the question go on to
// close, and clears the flag so a failed save does not close the window later.
void UnsentEditsClose::closeOnceSaved() {
    if (!std::exchange(savingToClose_, false)) {
        return;
    }
    // A save that was refused or not verified leaves the window open on what it says.
    if (deviceState().falhaNoEnvio || !state::differingFields(deviceState()).isEmpty()) {
        return;
    }
    closeWindow();
}

// Deferred to the event loop, so the window closes after the current callback or signal has
// returned. The close passes through eventFilter again, which lets it by through `mayClose_` or
// because nothing differs any more.
void UnsentEditsClose::closeWindow() {
    QTimer::singleShot(0, this, [window = window_] {
        if (window != nullptr) {
            window->close();
        }
    });
}

}  // namespace qlx::ui
