// The save step of a stopped recording: a path asked for until its table is written or let go.
#include "record_save_step.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "console.h"
#include "csv_export.h"
#include "live_value.h"
#include "recording_journal.h"
#include "save_record.h"

namespace qlx::ui {

// Takes a stopped recording from offer() to done() through callbacks: askPath gets a path,
// confirmThenWrite looks for a file that would be replaced, writeTo writes, and cancelled handles
// a dismissed dialog. A failed write, a refused overwrite or a withdrawn discard leads back to
// askPath with the record still in unsaved_, the list of records not yet settled. Since the step
// or the record may be gone when the user answers, callbacks hold the step by QPointer and check
// the list again before acting. discardAll empties that list without going through done().
qsizetype sampleCount(const SampleRows& table) { return std::max<qsizetype>(0, table.size() - 1); }

QString samplesText(qsizetype samples) {
    return samples == 1 ? QStringLiteral("1 amostra") : QStringLiteral("%1 amostras").arg(samples);
}

SaveDialog recordSaveDialog(const UnsavedRecording& record) {
    return SaveDialog{record.reason.isEmpty() ? kSaveDialogTitle
                                              : record.reason + QLatin1Char(' ') + kSaveDialogTitle,
                      kProposedRecordName, QStringLiteral("csv")};
}

RecordSaveStep::RecordSaveStep(DialogPathChooser choosePath, QuestionAsker ask,
                               std::shared_ptr<DialogParent> parent)
    : choosePath_(std::move(choosePath)), ask_(std::move(ask)), parent_(std::move(parent)) {}

bool RecordSaveStep::holds(const UnsavedRecordingPtr& record) const {
    return std::find(unsaved_.begin(), unsaved_.end(), record) != unsaved_.end();
}

void RecordSaveStep::offer(const UnsavedRecordingPtr& record) {
    // Listed before asking, because the callbacks ignore a record that is not in the list.
    unsaved_.push_back(record);
    askPath(record);
}

void RecordSaveStep::askPath(const UnsavedRecordingPtr& record) {
    // Without a chooser nothing is asked, and the record stays in unsaved_ with its journal.
    if (!choosePath_) {
        return;
    }
    // The callback holds the record weakly, so an open dialog does not keep a table alive after
    // discardAll has dropped it.
    choosePath_(parent_->get(), recordSaveDialog(*record),
                [step = QPointer<RecordSaveStep>(this),
                 weak = std::weak_ptr<UnsavedRecording>(record)](const QString& path) {
                    const UnsavedRecordingPtr held = weak.lock();
                    if (step == nullptr || held == nullptr || !step->holds(held)) {
                        return;  // discarded meanwhile
                    }
                    if (path.isEmpty()) {
                        step->cancelled(held);
                    } else {
                        step->confirmThenWrite(held, path);
                    }
                });
}

// The dialog's own overwrite check sees the name before ".csv" is added, so the file that would
// really be replaced is checked here, once the final name is known.
void RecordSaveStep::confirmThenWrite(const UnsavedRecordingPtr& record, const QString& path) {
    // Used for the check and the question only; writeTo gets the path as it was chosen.
    const QString target = csvPathFor(path);
    if (!QFileInfo(target).isFile()) {  // new, or something the write will refuse with a reason
        writeTo(record, path);
        return;
    }
    ask_(parent_->get(), overwriteQuestion(target, QStringLiteral("pelo registro")),
         [step = QPointer<RecordSaveStep>(this), record, path](int button) {
             if (step == nullptr || !step->holds(record)) {
                 return;
             }
             if (button == 0) {
                 step->writeTo(record, path);
             } else {
                 step->askPath(record);  // back to the dialog for another name
             }
         });
}

void RecordSaveStep::writeTo(const UnsavedRecordingPtr& record, const QString& path) {
    QString reason;
    if (writeChartRecord(path, record->table, &reason)) {
        // Settled before the message goes out, so whoever hears `saved` finds the record gone from
        // unsaved_ and its whenDone already run.
        done(record);
        emit saved(QStringLiteral("Registro salvo em: ") + csvPathFor(path));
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
    ask_(parent_->get(), failure, [step = QPointer<RecordSaveStep>(this), record](int /*button*/) {
        if (step != nullptr && step->holds(record)) {
            step->askPath(record);
        }
    });
}

void RecordSaveStep::cancelled(const UnsavedRecordingPtr& record) {
    // The header row does not count: a table of 4 rows has 3 samples, and one with just a header,
    // or no rows at all, has 0.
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
    // Default and escape are both index 1, "Voltar", so samples are lost only by choosing
    // "Descartar" itself.
    discard.defaultButton = 1;
    discard.escapeButton = 1;
    ask_(parent_->get(), discard, [step = QPointer<RecordSaveStep>(this), record](int button) {
        if (step == nullptr || !step->holds(record)) {
            return;
        }
        if (button == 0) {
            step->done(record);
        } else {
            step->askPath(record);
        }
    });
}

void RecordSaveStep::settleJournal(const UnsavedRecording& record) {
    if (!record.journal) {
        return;
    }
    if (!record.damaged) {
        record.journal->remove();
        return;
    }
    const QString path = record.journal->path();
    // An empty result is reported as the journal having stayed at its old path.
    const QString aside = record.journal->setAside();
    consoleLine(aside.isEmpty() ? QStringLiteral("Damaged recording journal left at ") + path
                                : QStringLiteral("Damaged recording journal kept as ") + aside);
}

void RecordSaveStep::done(const UnsavedRecordingPtr& record) {
    // A second call for the same record ends here, so its journal is settled and its whenDone run
    // at most once.
    if (!holds(record)) {
        return;
    }
    settleJournal(*record);
    // Must come before recordSettled: RecordingGuard::closeOnceSaved answers that signal by
    // checking whether unsaved_ is empty. Callers pass a pointer of their own, not a reference
    // into unsaved_, so `record` stays valid after the erase.
    std::erase(unsaved_, record);
    // Moved out of the record, so the callback and what it captured are released when this method
    // returns.
    const std::function<void()> whenDone = std::exchange(record->whenDone, {});
    emit recordSettled();
    if (whenDone) {
        whenDone();
    }
}

void RecordSaveStep::discardAll() {
    // The list is emptied before the loop starts, so dialogs still open find holds() false and do
    // nothing. Neither recordSettled nor whenDone runs on this path.
    for (const UnsavedRecordingPtr& record : std::exchange(unsaved_, {})) {
        if (record->journal) {
            record->journal->remove();
        }
    }
}

}  // namespace qlx::ui
