// Starts and stops the recording, and asks before the window closes while one is at stake.
#include "recording_guard.h"

#include <QCloseEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

#include "board_identity.h"
#include "console.h"
#include "display_text.h"
#include "global_variables.h"
#include "live_value.h"
#include "recording.h"
#include "recording_journal.h"

namespace qlx::ui {

// Drives the recording from the record button, a change of board and the window's close event.
// Starting toggles the shared device state on and opens a journal; stopping toggles it off and
// hands table, times and journal to the save step as one record. eventFilter holds back a close
// while a recording runs or a record is unsaved, and the user's answer saves, discards or goes
// back. After a choice to save, the save step's recordSettled signal leads to closeOnceSaved,
// which closes the window after the last record. The flags closeAsked_, savingToClose_ and
// mayClose_ carry the decision from one event to the next.
RecordingGuard::RecordingGuard(QString journalFolder, std::shared_ptr<RecordSaveStep> saveStep,
                               QuestionAsker ask, std::shared_ptr<DialogParent> parent)
    : journalFolder_(std::move(journalFolder)),
      saveStep_(std::move(saveStep)),
      ask_(std::move(ask)),
      parent_(std::move(parent)) {
    connect(saveStep_.get(), &RecordSaveStep::recordSettled, this, &RecordingGuard::closeOnceSaved);
}

// Journals of tables still unsaved stay on disk: the next start offers them.
RecordingGuard::~RecordingGuard() = default;

QString RecordingGuard::defaultJournalFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void RecordingGuard::watchClose(QWidget* window) {
    // eventFilter acts only on the window that parent_ returns, so both are set together.
    parent_->setWindow(window);
    window->installEventFilter(this);
}

// --- Start and stop ---

void RecordingGuard::updateRegisteringButtonState(QWidget* parent) {
    parent_->askedFrom(parent);
    if (deviceState().registroEmAndamento.value()) {
        stopRecording();
    } else {
        startRecording();
    }
}

void RecordingGuard::boardConnected(QWidget* parent) {
    if (!deviceState().registroEmAndamento.value()) {
        return;
    }
    const QString& serialNumberNow = deviceState().numeroSerialPLACA;
    if (isSameBoard(recordingBoard_, serialNumberNow)) {
        consoleLine(QStringLiteral("The same board is back (serial number ") + serialNumberNow +
                    QStringLiteral("): the recording goes on"));
        return;
    }
    consoleLine(QStringLiteral("Another board was connected (serial number ") + serialNumberNow +
                QStringLiteral(", the recording began on ") + recordingBoard_ +
                QStringLiteral("): the recording is stopped"));
    parent_->askedFrom(parent);
    // Serial numbers come from the boards: made safe to show, and named when unusable.
    const auto named = [](const QString& serialNumber) {
        return isUsableSerialNumber(serialNumber)
                   ? QStringLiteral("placa %1").arg(displayText(serialNumber))
                   : QStringLiteral("placa sem número de série legível");
    };
    // With usable serial numbers, say 12 at the start and 34 now, this reads "Outra placa foi
    // conectada (placa 34): o registro da placa 12 foi encerrado." recordSaveDialog puts it in
    // front of the save dialog's title.
    stopRecording(QStringLiteral("Outra placa foi conectada (%1): o registro da %2 foi "
                                 "encerrado.")
                      .arg(named(serialNumberNow), named(recordingBoard_)));
}

void RecordingGuard::startRecording() {
    // Kept from the start, because numeroSerialPLACA may name another board by the time
    // boardConnected compares the two.
    recordingBoard_ = deviceState().numeroSerialPLACA;
    const QDateTime now = QDateTime::currentDateTime();
    toggleRecording(now);
    // Comes after the recording is on and gets the same start time; if no journal can be created,
    // the recording runs on without one.
    openJournal(now);
}

void RecordingGuard::stopRecording(const QString& reason) {
    auto record = std::make_shared<UnsavedRecording>();
    record->reason = reason;
    DeviceState& state = deviceState();
    record->start = state.initDateTime;
    // Moved out of the shared state, so the journal now travels with the record and the save step
    // decides what becomes of it.
    record->journal = std::exchange(state.recordingJournal, {});
    record->end = QDateTime::currentDateTime();
    // If the toggle returns no table, the record gets an empty one. That counts as 0 samples, so
    // cancelling its save dialog drops it without a question.
    record->table = toggleRecording(record->end).value_or(SampleRows{});
    if (record->journal) {
        record->journal->close();  // its table is whole: the writer has nothing more to do
    }
    saveStep_->offer(record);
}

void RecordingGuard::openJournal(const QDateTime& start) {
    QString error;
    auto journal = RecordingJournal::create(journalFolder_, start, &error);
    if (!journal) {
        consoleLine(QStringLiteral("Recording journal off: ") + error);
        journalOff();
        return;
    }
    // The writer thread reports a failed append; the warning is shown here, on this thread.
    connect(journal.get(), &RecordingJournal::failed, this, [this] { journalOff(); });
    // The shared state holds the journal until stopRecording or discardEverything takes it out.
    deviceState().recordingJournal = std::move(journal);
}

void RecordingGuard::journalOff() {
    // The flag is not reset, so the user sees this warning once per guard, however many appends or
    // later journals fail.
    if (journalWarned_) {
        return;
    }
    journalWarned_ = true;
    Question notice;
    notice.title = QStringLiteral("Diário do registro desligado");
    notice.text = QStringLiteral(
                      "Não foi possível gravar o diário do registro na pasta:\n%1\n\n"
                      "O registro continua normalmente, mas as amostras ainda não salvas não "
                      "poderão ser recuperadas se o programa for interrompido.")
                      .arg(journalFolder_);
    notice.buttons = {QStringLiteral("OK")};
    notice.warning = true;
    ask_(parent_->get(), notice, [](int /*button*/) {});
}

// --- Closing the window ---

bool RecordingGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent_->window() || event->type() != QEvent::Close || mayClose_) {
        return QObject::eventFilter(watched, event);
    }
    const bool recording = deviceState().registroEmAndamento.value();
    if (!recording && saveStep_->unsaved().empty()) {
        return QObject::eventFilter(watched, event);
    }
    // Ignoring the event keeps the window open, and returning true below keeps it from reaching
    // the window's own close handling.
    event->ignore();
    // While the chosen saves run, the window closes by itself once they are written.
    if (!closeAsked_ && (recording || !savingToClose_)) {
        // Not reached while a question is already open, so repeated attempts to close do not pile
        // up questions. After a choice to save, it is reached only if a new recording is running,
        // which the earlier answer did not cover.
        askBeforeClosing();
    }
    return true;
}

void RecordingGuard::askBeforeClosing() {
    const DeviceState& state = deviceState();
    QStringList lines;
    if (state.registroEmAndamento.value()) {
        lines.append(
            QStringLiteral("Registro em andamento: %1 em %2.")
                .arg(samplesText(sampleCount(state.tabelaCSV)),
                     calcTimeDifference(QDateTime::currentDateTime(), state.initDateTime)));
    }
    for (const UnsavedRecordingPtr& record : saveStep_->unsaved()) {
        lines.append(QStringLiteral("Registro parado, ainda não salvo: %1 em %2.")
                         .arg(samplesText(sampleCount(record->table)),
                              calcTimeDifference(record->end, record->start)));
    }
    Question question;
    question.title = QStringLiteral("Fechar o programa");
    question.text =
        lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nDeseja salvar antes de fechar?");
    question.buttons = {QStringLiteral("Salvar"), QStringLiteral("Descartar"),
                        QStringLiteral("Voltar")};
    // Index 2 is "Voltar". The callback has no branch for it: it just clears the two flags, and
    // recording and unsaved records stay as they are.
    question.escapeButton = 2;
    question.locksWindow = true;
    closeAsked_ = true;
    ask_(parent_->get(), question, [guard = QPointer<RecordingGuard>(this)](int button) {
        if (guard == nullptr) {
            return;
        }
        guard->closeAsked_ = false;
        // Set before stopRecording offers the table, because closeOnceSaved does nothing without
        // it. Another answer withdraws an earlier choice to save and close.
        guard->savingToClose_ = button == 0;
        if (button == 0) {
            if (deviceState().registroEmAndamento.value()) {
                guard->stopRecording();
            } else if (guard->saveStep_->unsaved().empty() && guard->parent_->window() != nullptr) {
                // The waiting records were settled while the question was open. No further
                // recordSettled will come for them, so the window is closed from here.
                guard->savingToClose_ = false;
                guard->parent_->window()->close();
            }
        } else if (button == 1) {
            guard->discardEverything();
        }
    });
}

void RecordingGuard::closeOnceSaved() {
    // Runs for each settled record, whether or not a close is pending. With two records unsaved,
    // the first to settle returns here and the second goes on to close.
    if (!savingToClose_ || !saveStep_->unsaved().empty()) {
        return;
    }
    savingToClose_ = false;
    // Asks again if a new recording was started meanwhile.
    QWidget* window = parent_->window();
    // The close waits for the event loop, because recordSettled is emitted inside done(), which
    // still has to run the record's whenDone.
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        if (window != nullptr) {
            window->close();
        }
    });
}

void RecordingGuard::discardEverything() {
    if (deviceState().registroEmAndamento.value()) {
        std::shared_ptr<RecordingJournal> journal =
            std::exchange(deviceState().recordingJournal, {});
        // The returned table is dropped on purpose, since the user chose to discard. The journal
        // was taken out of the shared state first and is deleted once the recording is off.
        toggleRecording(QDateTime::currentDateTime());
        if (journal) {
            journal->remove();
        }
    }
    saveStep_->discardAll();
    // Must be set before close(), whose event passes through eventFilter again and would otherwise
    // be judged like the first one.
    mayClose_ = true;
    if (parent_->window() != nullptr) {
        parent_->window()->close();
    }
}

}  // namespace qlx::ui
