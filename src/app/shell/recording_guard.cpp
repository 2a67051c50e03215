// Keeps every recording until the user has saved or discarded it.
#include "recording_guard.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "console.h"
#include "global_variables.h"
#include "live_value.h"
#include "recording.h"
#include "recording_journal.h"
#include "save_record.h"

namespace qlx::ui {

namespace {

// The singular is used for exactly 1; zero reads "0 amostras".
QString samplesText(qsizetype samples) {
    return samples == 1 ? QStringLiteral("1 amostra") : QStringLiteral("%1 amostras").arg(samples);
}

// The first row is not counted as a sample: a table of 4 rows gives 3, and one with that row alone
// gives 0. An empty table would give -1, so the result is held at 0.
qsizetype sampleCount(const CsvTable& table) { return std::max<qsizetype>(0, table.size() - 1); }

}  // namespace

// `ask` is called without a check, so it must be callable. `choosePath` may be empty: askPath then
// does nothing and stopped records stay in unsaved_.
RecordingGuard::RecordingGuard(QString journalFolder, SavePathChooser choosePath, QuestionAsker ask)
    : journalFolder_(std::move(journalFolder)),
      choosePath_(std::move(choosePath)),
      ask_(std::move(ask)) {}

// Journals of tables still unsaved stay on disk: the next start offers them.
RecordingGuard::~RecordingGuard() = default;

QString RecordingGuard::defaultJournalFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Only the latest window counts, since eventFilter compares against window_.
void RecordingGuard::watchClose(QWidget* window) {
    window_ = window;
    window->installEventFilter(this);
}

// The watched window comes first, then the parent last passed in; the result is null when there is
// neither.
QWidget* RecordingGuard::dialogParent() const {
    return window_ != nullptr ? window_.data() : lastParent_.data();
}

// Compares pointers, not contents. Answers to dialogs arrive later, so their callbacks use this to
// learn whether the record still waits or was finished or discarded meanwhile.
bool RecordingGuard::holds(const UnsavedPtr& record) const {
    return std::find(unsaved_.begin(), unsaved_.end(), record) != unsaved_.end();
}

// --- Start and stop ---

void RecordingGuard::updateRegisteringButtonState(QWidget* parent) {
    lastParent_ = parent;
    if (deviceState().registroEmAndamento.value()) {
        stopRecording();
    } else {
        startRecording();
    }
}

void RecordingGuard::startRecording() {
    // One instant serves both the recording and its journal, so the two starts cannot differ. A
    // journal that cannot be opened does not stop the recording, which already runs by then.
    const QDateTime now = QDateTime::currentDateTime();
    toggleRecording(now);
    openJournal(now);
}

void RecordingGuard::stopRecording() {
    auto record = std::make_shared<Unsaved>();
    DeviceState& state = deviceState();
    // The start and the journal are taken out of the shared state before the toggle, so the record
    // does not depend on what the toggle leaves there. The exchange also leaves no journal behind
    // for the next recording.
    record->start = state.initDateTime;
    record->journal = std::exchange(state.recordingJournal, {});
    record->end = QDateTime::currentDateTime();
    // When the toggle gives no table, an empty one stands in; it counts as 0 samples, so
    // cancelling its path dialog drops it without a question.
    record->table = toggleRecording(record->end).value_or(CsvTable{});
    if (record->journal) {
        record->journal->close();  // its table is whole: the writer has nothing more to do
    }
    saveChartRecord(record);
}

// On failure the recording goes on with no journal in the device state, which is why the other
// methods test the journal before using it.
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
    deviceState().recordingJournal = std::move(journal);
}

void RecordingGuard::journalOff() {
    if (journalWarned_) {
        return;
    }
    // Set before the notice is shown, so another failure while the box is open, or in a later
    // recording, adds no second notice.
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
    ask_(dialogParent(), notice, [](int /*button*/) {});
}

// --- The save step ---

void RecordingGuard::saveChartRecord(const UnsavedPtr& record) {
    // The record must be listed before the path is asked: the answer is ignored for a record that
    // holds() does not find, and a close in the meantime must see it as unsaved.
    unsaved_.push_back(record);
    askPath(record);
}

void RecordingGuard::askPath(const UnsavedPtr& record) {
    if (!choosePath_) {
        return;
    }
    // The callback keeps only weak references, so an open path dialog prolongs neither the guard's
    // life nor the record's; unsaved_ is what keeps the record until done().
    choosePath_(dialogParent(), [guard = QPointer<RecordingGuard>(this),
                                 weak = std::weak_ptr<Unsaved>(record)](const QString& path) {
        const UnsavedPtr held = weak.lock();
        if (guard == nullptr || held == nullptr || !guard->holds(held)) {
            return;  // discarded meanwhile
        }
        // An empty path means the dialog was cancelled.
        if (path.isEmpty()) {
            guard->cancelled(held);
        } else {
            guard->writeTo(held, path);
        }
    });
}

// The record and its journal are let go only after the write succeeded. A failure leaves both in
// place and, once the notice is answered, leads back to the path dialog, so the user can try
// another place as often as needed.
void RecordingGuard::writeTo(const UnsavedPtr& record, const QString& path) {
    QString reason;
    if (writeChartRecord(path, record->table, &reason)) {
        done(record);
        return;
    }
    Question failure;
    failure.title = QStringLiteral("Registro não salvo");
    failure.text = QStringLiteral(
                       "Não foi possível salvar o registro em:\n%1\n\nMotivo: %2.\n\n"
                       "Escolha outro local para salvá-lo.")
                       .arg(csvPathFor(path), reason);
    failure.buttons = {QStringLiteral("OK")};
    failure.warning = true;
    ask_(dialogParent(), failure, [guard = QPointer<RecordingGuard>(this), record](int /*button*/) {
        if (guard != nullptr && guard->holds(record)) {
            guard->askPath(record);
        }
    });
}

// Cancelling the path dialog is not yet a discard: unless the table has no samples, the user must
// confirm. Any answer but "Descartar" reopens the path dialog, and a close that waits for this
// save keeps waiting.
void RecordingGuard::cancelled(const UnsavedPtr& record) {
    const qsizetype samples = sampleCount(record->table);
    if (samples == 0) {
        done(record);  // nothing recorded: dropped without a word
        return;
    }
    Question discard;
    discard.title = QStringLiteral("Descartar registro");
    discard.text = QStringLiteral(
                       "O registro de %1 (%2) não foi salvo.\n\n"
                       "Deseja descartá-lo? As amostras serão perdidas.")
                       .arg(samplesText(samples), calcTimeDifference(record->end, record->start));
    discard.buttons = {QStringLiteral("Descartar"), QStringLiteral("Voltar")};
    discard.defaultButton = 1;
    discard.escapeButton = 1;
    ask_(dialogParent(), discard, [guard = QPointer<RecordingGuard>(this), record](int button) {
        if (guard == nullptr || !guard->holds(record)) {
            return;
        }
        if (button == 0) {
            guard->done(record);
        } else {
            guard->askPath(record);
        }
    });
}

// The table was written or let go: its journal goes too.
void RecordingGuard::done(const UnsavedPtr& record) {
    // A second call for the same record stops here, so its whenDone runs at most once.
    if (!holds(record)) {
        return;
    }
    if (record->journal) {
        record->journal->remove();
    }
    // Callers must pass a pointer of their own, not a reference to an element of unsaved_, which
    // this erase would invalidate.
    std::erase(unsaved_, record);
    const std::function<void()> whenDone = std::exchange(record->whenDone, {});
    // The waiting close goes ahead only with the last record: with two unsaved, the first one done
    // leaves 1 in the list and the flag set, and the second closes the window.
    if (savingToClose_ && unsaved_.empty()) {
        savingToClose_ = false;
        // Asks again if a new recording was started meanwhile.
        QTimer::singleShot(0, window_, [window = window_] {
            if (window != nullptr) {
                window->close();
            }
        });
    }
    if (whenDone) {
        whenDone();
    }
}

// --- Closing the window ---

bool RecordingGuard::eventFilter(QObject* watched, QEvent* event) {
    // Once discardEverything has set mayClose_, the close passes without a question.
    if (watched != window_ || event->type() != QEvent::Close || mayClose_) {
        return QObject::eventFilter(watched, event);
    }
    const bool recording = deviceState().registroEmAndamento.value();
    if (!recording && unsaved_.empty()) {
        return QObject::eventFilter(watched, event);
    }
    event->ignore();
    // While the chosen saves run, the window closes by itself once they are written.
    if (!closeAsked_ && (recording || !savingToClose_)) {
        // One question at a time. With saves already chosen and nothing recording, a further close
        // is just swallowed; a recording started since then brings the question back.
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
    for (const UnsavedPtr& record : unsaved_) {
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
    // Closing the box counts as "Voltar", which neither saves nor discards anything.
    question.escapeButton = 2;
    question.locksWindow = true;
    closeAsked_ = true;
    ask_(dialogParent(), question, [guard = QPointer<RecordingGuard>(this)](int button) {
        if (guard == nullptr) {
            return;
        }
        guard->closeAsked_ = false;
        // Set before stopRecording, because done() reads it and may be reached before that call
        // returns. Any other answer clears it, so "Voltar" also calls off a close still waiting
        // for earlier saves.
        guard->savingToClose_ = button == 0;
        if (button == 0) {
            // Only the running recording needs a step here: records stopped earlier entered their
            // save step when they were stopped, and done() closes the window after the last one.
            if (deviceState().registroEmAndamento.value()) {
                guard->stopRecording();
            } else if (guard->unsaved_.empty() && guard->window_ != nullptr) {
                // Everything was saved while the question was open, so no done() is left to close
                // the window; it is closed from here.
                guard->savingToClose_ = false;
                guard->window_->close();
            }
        } else if (button == 1) {
            guard->discardEverything();
        }
    });
}

void RecordingGuard::discardEverything() {
    if (deviceState().registroEmAndamento.value()) {
        // Taken out before the toggle so that it can be removed afterwards; the table the toggle
        // returns is dropped.
        std::shared_ptr<RecordingJournal> journal =
            std::exchange(deviceState().recordingJournal, {});
        toggleRecording(QDateTime::currentDateTime());
        if (journal) {
            journal->remove();
        }
    }
    // Emptying the list first makes holds() fail for each of these records, so dialogs still open
    // for them do nothing when answered.
    for (const UnsavedPtr& record : std::exchange(unsaved_, {})) {
        if (record->journal) {
            record->journal->remove();
        }
    }
    // Must be set before close(), or eventFilter could stop this very close.
    mayClose_ = true;
    if (window_ != nullptr) {
        window_->close();
    }
}

// --- Journals left behind ---

void RecordingGuard::offerLeftoverRecordings(QWidget* parent, std::function<void()> done) {
    lastParent_ = parent;
    std::vector<UnsavedPtr> leftovers;
    for (const QString& path : RecordingJournal::journalsIn(journalFolder_)) {
        std::shared_ptr<RecordingJournal> journal = RecordingJournal::adopt(path);
        if (!journal) {
            continue;  // another running instance is recording into it
        }
        JournalReading reading = readRecordingJournalFile(path);
        if (reading.status == JournalReading::Status::empty) {
            journal->remove();  // stopped before its first sample: nothing to offer
            continue;
        }
        if (reading.status == JournalReading::Status::unreadable) {
            // An unreadable journal is never deleted: it is set aside, or left at its path when
            // that fails, and only the console tells of it.
            const QString aside = keepJournalAside(path);
            consoleLine(aside.isEmpty()
                            ? QStringLiteral("Unreadable recording journal left at ") + path +
                                  QStringLiteral(" (") + reading.problem + QStringLiteral(")")
                            : QStringLiteral("Unreadable recording journal kept as ") + aside +
                                  QStringLiteral(" (") + reading.problem + QStringLiteral(")"));
            continue;
        }
        auto record = std::make_shared<Unsaved>();
        record->table = std::move(reading.table);
        record->journal = std::move(journal);
        // No stop time exists for an interrupted recording, so the file's last change stands in
        // for it. If the name gives no valid start, the start becomes the same time and the
        // duration comes out as zero.
        record->end = QFileInfo(path).lastModified();
        record->start = RecordingJournal::startOf(path);
        if (!record->start.isValid()) {
            record->start = record->end;
        }
        leftovers.push_back(std::move(record));
    }
    offerNext(std::move(leftovers), std::move(done));
}

// Offers one record at a time, each answer leading to the next. With A and B, A is asked while
// `next` holds B; once A is saved or discarded B is asked with an empty rest, and then `finished`
// runs. With no leftovers `finished` runs at once.
void RecordingGuard::offerNext(std::vector<UnsavedPtr> leftovers, std::function<void()> finished) {
    if (leftovers.empty()) {
        if (finished) {
            finished();
        }
        return;
    }
    // Copied before the erase, which destroys the element it came from.
    const UnsavedPtr record = leftovers.front();
    leftovers.erase(leftovers.begin());
    std::function<void()> next = [guard = QPointer<RecordingGuard>(this),
                                  rest = std::move(leftovers), finished = std::move(finished)] {
        if (guard != nullptr) {
            guard->offerNext(rest, finished);
        }
    };
    Question offer;
    offer.title = QStringLiteral("Registro não salvo encontrado");
    offer.text = QStringLiteral(
                     "Um registro não foi salvo porque o programa foi interrompido: %1, "
                     "iniciado em %2.\n\nDeseja salvá-lo?")
                     .arg(samplesText(sampleCount(record->table)),
                          record->start.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm:ss")));
    offer.buttons = {QStringLiteral("Salvar"), QStringLiteral("Descartar")};
    // Closing the box must not throw the samples away.
    offer.escapeButton = 0;
    offer.locksWindow = true;
    ask_(dialogParent(), offer, [guard = QPointer<RecordingGuard>(this), record, next](int button) {
        if (guard == nullptr) {
            return;
        }
        if (button == 1) {
            // The record has not joined unsaved_ yet, so its journal is removed directly rather
            // than through done().
            record->journal->remove();
            next();
            return;
        }
        // Set before the save step starts, since done() may run before saveChartRecord returns and
        // would find no continuation.
        record->whenDone = next;
        guard->saveChartRecord(record);
    });
}

}  // namespace qlx::ui
