// Offers the recordings whose journals an earlier run left behind.
#include "leftover_recordings.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "csv_export.h"
#include "leftover_journals.h"
#include "person_time.h"
#include "recording_journal.h"
#include "save_record.h"

namespace qlx::ui {

namespace {

// Turns the journals left by an interrupted run into a chain of questions in which each answer
// starts the next step. Unreadable journals are named first; then several recordings share one
// list, while a single one gets its own question. Recordings not yet dealt with are handed from
// callback to callback, and the caller's callback runs when none is left. In this code a journal
// is settled only after its table was written or the user chose to discard it; a recording saved
// on its own is handed to the save step. If the object goes while a box is open, the chain ends
// there with the remaining journals unsettled.
QString counted(qsizetype count, const QString& one, const QString& many) {
    return count == 1 ? QStringLiteral("1 ") + one
                      : QString::number(count) + QLatin1Char(' ') + many;
}

QString startText(const QDateTime& start) { return personTime(start); }

// What became of a left journal's unreadable rows, for its own question.
QString droppedNote(qsizetype dropped, bool damaged) {
    // Damage is tested before the count because a dropped row can mean two things. With damaged
    // set, 3 dropped rows are told as 3 damaged lines; without it, any count above 0 is told as
    // one incomplete last line.
    if (damaged) {
        return (dropped == 1
                    ? QStringLiteral("\n\n1 linha danificada não pôde ser lida e ficou de fora.")
                    : QStringLiteral("\n\n%1 linhas danificadas não puderam ser lidas e ficaram "
                                     "de fora.")
                          .arg(dropped)) +
               QStringLiteral(" O arquivo original será guardado com a extensão .ilegivel.");
    }
    return dropped > 0 ? QStringLiteral("\n\nA última linha estava incompleta e ficou de fora.")
                       : QString();
}

// The same in a few words, for a row of the list.
QString stateText(qsizetype dropped, bool damaged) {
    // Tests in the same order as droppedNote, so the list and the single question describe a
    // recording alike.
    if (damaged) {
        return counted(dropped, QStringLiteral("linha danificada descartada"),
                       QStringLiteral("linhas danificadas descartadas"));
    }
    return dropped > 0 ? QStringLiteral("última linha incompleta descartada")
                       : QStringLiteral("completo");
}

// Where a left journal's table goes when all are saved in `folder`: the proposed name with the
// journal's start, and a number while that name is taken.
QString savePathIn(const QString& folder, const QString& journalPath) {
    // Only the last extension is cut, so a stamp with dots in it stays whole: registro-a.b.log
    // gives a.b. A name without the prefix is used entire as the stamp.
    QString stamp = QFileInfo(journalPath).completeBaseName();
    if (stamp.startsWith(QStringLiteral("registro-"))) {
        stamp = stamp.mid(QStringLiteral("registro-").size());
    }
    const QString stem =
        QFileInfo(kProposedRecordName).completeBaseName() + QLatin1Char('_') + stamp;
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".csv"));
    // If stem.csv is taken, stem_2.csv is tried, then stem_3.csv, and so on. The test looks at the
    // disk at the time of the call, so saveAllIn has to pick each path after the previous table is
    // written; picking them all beforehand could give two journals with the same stamp one path.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir.filePath(stem + QStringLiteral("_%1.csv").arg(n));
    }
    return path;
}

}  // namespace

LeftoverRecordings::LeftoverRecordings(QString journalFolder,
                                       std::shared_ptr<RecordSaveStep> saveStep, QuestionAsker ask,
                                       ListQuestionAsker askList, FolderChooser chooseFolder,
                                       std::shared_ptr<DialogParent> parent)
    : journalFolder_(std::move(journalFolder)),
      saveStep_(std::move(saveStep)),
      ask_(std::move(ask)),
      askList_(std::move(askList)),
      chooseFolder_(std::move(chooseFolder)),
      parent_(std::move(parent)) {}

// Gathers what the folder holds and passes it to offerLeftovers, directly or after a warning about
// unreadable journals. With nothing found no box opens, and done runs before this call returns.
void LeftoverRecordings::offer(QWidget* parent, std::function<void()> done) {
    parent_->askedFrom(parent);
    LeftoverJournals found = findLeftoverJournals(journalFolder_);
    Leftovers leftovers;
    for (LeftoverJournal& leftover : found.offered) {
        auto record = std::make_shared<UnsavedRecording>();
        record->table = SampleRows(leftover.reading.table);
        // The journal moves into the record, which the callbacks then share, so it stays alive for
        // as long as a question about it is pending.
        record->journal = std::move(leftover.journal);
        record->start = leftover.start;
        record->end = leftover.end;
        record->droppedRows = leftover.reading.droppedRows();
        record->damaged = leftover.reading.damagedLines > 0;
        leftovers.push_back(std::move(record));
    }
    if (found.setAside.empty()) {
        offerLeftovers(std::move(leftovers), std::move(done));
        return;
    }
    // What could not be read is named before anything is offered.
    QStringList lines;
    for (const UnofferedJournal& unoffered : found.setAside) {
        // An empty keptAs means the file still has its old name, so the path alone is shown;
        // otherwise the second line gives the name it is now kept under.
        lines.append(unoffered.keptAs.isEmpty()
                         ? QStringLiteral("• %1 (não foi possível renomeá-lo)").arg(unoffered.path)
                         : QStringLiteral("• %1\n   guardado como %2")
                               .arg(unoffered.path, QFileInfo(unoffered.keptAs).fileName()));
    }
    Question notice;
    notice.title = QStringLiteral("Registro ilegível");
    notice.text = (found.setAside.size() == 1
                       ? QStringLiteral("Um registro deixado por uma execução interrompida não "
                                        "pôde ser lido e não será oferecido para salvar:")
                       : QStringLiteral("%1 registros deixados por uma execução interrompida "
                                        "não puderam ser lidos e não serão oferecidos para salvar:")
                             .arg(found.setAside.size())) +
                  QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) +
                  QStringLiteral("\n\nNada foi apagado.");
    warnThenOffer(std::move(notice), std::move(leftovers), std::move(done));
}

// Serves both the unreadable journals and the tables that could not be written. It sets the
// button, the warning mark and the window lock itself, so callers fill in just the title and text.
// The button pressed is ignored: however the box is answered, the leftovers are offered next, even
// when the list is empty, because that is how finished gets called.
void LeftoverRecordings::warnThenOffer(Question warning, Leftovers leftovers,
                                       std::function<void()> finished) {
    warning.buttons = {QStringLiteral("OK")};
    warning.warning = true;
    warning.locksWindow = true;
    ask_(parent_->get(), warning,
         [self = QPointer<LeftoverRecordings>(this), leftovers = std::move(leftovers),
          finished = std::move(finished)](int /*button*/) {
             if (self != nullptr) {
                 // The captures are const in this lambda, so the list is copied; its entries are
                 // shared pointers, so the samples themselves are not.
                 self->offerLeftovers(leftovers, finished);
             }
         });
}

void LeftoverRecordings::offerLeftovers(Leftovers leftovers, std::function<void()> finished) {
    // The list needs both askers, since its first button goes on to ask for a folder; lacking
    // either, the recordings are offered one by one. The choice is made afresh after a failed
    // save: of 5 recordings, 2 unwritten bring the list back, while 1 gets the single question.
    if (leftovers.size() > 1 && askList_ && chooseFolder_) {
        offerAll(std::move(leftovers), std::move(finished));
    } else {
        offerNext(std::move(leftovers), std::move(finished));
    }
}

// Asks about the first recording and keeps the others inside next: of 3 recordings the callback
// carries 2, then 1, then none, and the call with an empty list runs finished. An empty finished
// is allowed.
void LeftoverRecordings::offerNext(Leftovers leftovers, std::function<void()> finished) {
    if (leftovers.empty()) {
        if (finished) {
            finished();
        }
        return;
    }
    // The pointer is copied out before the erase, which destroys the element it came from.
    const UnsavedRecordingPtr record = leftovers.front();
    leftovers.erase(leftovers.begin());
    std::function<void()> next = [self = QPointer<LeftoverRecordings>(this),
                                  rest = std::move(leftovers), finished = std::move(finished)] {
        if (self != nullptr) {
            self->offerNext(rest, finished);
        }
    };
    Question offer;
    offer.title = QStringLiteral("Registro não salvo encontrado");
    offer.text = QStringLiteral(
                     "Um registro não foi salvo porque o programa foi interrompido: %1, "
                     "iniciado em %2.%3\n\nDeseja salvá-lo?")
                     .arg(samplesText(sampleCount(record->table)), startText(record->start),
                          droppedNote(record->droppedRows, record->damaged));
    offer.buttons = {QStringLiteral("Salvar"), QStringLiteral("Descartar")};
    // Closing the box must not throw the samples away.
    offer.escapeButton = 0;
    offer.locksWindow = true;
    ask_(parent_->get(), offer,
         [self = QPointer<LeftoverRecordings>(this), record, next](int button) {
             if (self == nullptr) {
                 return;
             }
             // Only button 1 gives up the samples; any other answer goes to the save step.
             if (button == 1) {
                 RecordSaveStep::settleJournal(*record);
                 next();
                 return;
             }
             // next is not called on this path, so the following recording is asked about only
             // when the save step runs whenDone. next holds the remaining recordings but not this
             // one, so storing it in the record makes no cycle of shared pointers.
             record->whenDone = next;
             self->saveStep_->offer(record);
         });
}

// Asks once for all the recordings. Nothing is written or settled before an answer is complete, so
// the same list can be shown again when the folder choice is cancelled. Button 0 saves all, 1
// discards all, and any other answer goes through them one by one.
void LeftoverRecordings::offerAll(Leftovers leftovers, std::function<void()> finished) {
    ListQuestion offer;
    offer.title = QStringLiteral("Registros não salvos encontrados");
    offer.text = QStringLiteral(
                     "%1 registros não foram salvos porque o programa foi interrompido.\n\n"
                     "\"Salvar todos\" pede uma pasta e salva cada um com o nome do seu início; "
                     "\"Um por um\" pergunta por cada registro.")
                     .arg(leftovers.size());
    if (std::any_of(leftovers.begin(), leftovers.end(),
                    [](const UnsavedRecordingPtr& record) { return record->damaged; })) {
        offer.text += QStringLiteral(
            "\nOs arquivos com linhas danificadas serão guardados com a extensão .ilegivel.");
    }
    offer.columns = {QStringLiteral("Início"), QStringLiteral("Amostras"),
                     QStringLiteral("Estado")};
    for (const UnsavedRecordingPtr& record : leftovers) {
        // The cells follow the order of the columns set above: start, samples, state.
        offer.rows.append({personTime(record->start), QString::number(sampleCount(record->table)),
                           stateText(record->droppedRows, record->damaged)});
    }
    offer.buttons = {QStringLiteral("Salvar todos"), QStringLiteral("Descartar todos"),
                     QStringLiteral("Um por um")};
    // Closing the box throws nothing away.
    offer.escapeButton = 2;
    askList_(parent_->get(), offer,
             [self = QPointer<LeftoverRecordings>(this), leftovers, finished](int button) {
                 if (self == nullptr) {
                     return;
                 }
                 if (button == 0) {
                     self->chooseFolder_(
                         self->parent_->get(), [self, leftovers, finished](const QString& folder) {
                             // Tested a second time because the object may have gone while the
                             // folder chooser was open.
                             if (self == nullptr) {
                                 return;
                             }
                             if (folder.isEmpty()) {
                                 self->offerAll(leftovers, finished);  // back to the list
                             } else {
                                 self->saveAllIn(folder, leftovers, finished);
                             }
                         });
                 } else if (button == 1) {
                     // The one answer to the list that settles journals without a table having
                     // been written.
                     for (const UnsavedRecordingPtr& record : leftovers) {
                         RecordSaveStep::settleJournal(*record);
                     }
                     if (finished) {
                         finished();
                     }
                 } else {
                     self->offerNext(leftovers, finished);
                 }
             });
}

// Writes each table under its own name in `folder` as the save step does; a journal goes only
// once its table is written. What could not be written is named and offered again.
void LeftoverRecordings::saveAllIn(const QString& folder, const Leftovers& leftovers,
                                   std::function<void()> finished) {
    Leftovers unwritten;
    QStringList failures;
    QStringList written;
    for (const UnsavedRecordingPtr& record : leftovers) {
        const QString path = savePathIn(folder, record->journal->path());
        QString reason;
        if (writeChartRecord(path, record->table, &reason)) {
            RecordSaveStep::settleJournal(*record);
            written.append(csvPathFor(path));
        } else {
            // The journal is left unsettled and the record is kept, so the samples are still there
            // for another attempt.
            unwritten.push_back(record);
            failures.append(QStringLiteral("• %1: %2").arg(QFileInfo(path).fileName(), reason));
        }
    }
    // A single table is announced with its file, several with their count and folder. When none
    // was written no signal goes out and only the failure box appears. With 3 recordings and 1
    // failure, "2 registros" is announced first and the box then names the third.
    if (written.size() == 1) {
        emit saved(QStringLiteral("Registro salvo em: ") + written.front());
    } else if (!written.isEmpty()) {
        emit saved(QStringLiteral("%1 salvos em: %2")
                       .arg(counted(written.size(), QStringLiteral("registro"),
                                    QStringLiteral("registros")),
                            folder));
    }
    // finished runs here only if every table was written; otherwise it travels on with the
    // unwritten ones.
    if (unwritten.empty()) {
        if (finished) {
            finished();
        }
        return;
    }
    Question failure;
    failure.title = QStringLiteral("Registros não salvos");
    failure.text = QStringLiteral(
                       "Não foi possível salvar %1 na pasta:\n%2\n\n%3\n\n"
                       "Os demais foram salvos. Escolha outro local para os que faltam.")
                       .arg(counted(static_cast<qsizetype>(unwritten.size()),
                                    QStringLiteral("registro"), QStringLiteral("registros")),
                            folder, failures.join(QLatin1Char('\n')));
    // The count and the reasons are already in the text, so the list can be moved away here. The
    // recordings return to offerLeftovers, where another folder can be chosen or they can be
    // discarded.
    warnThenOffer(std::move(failure), std::move(unwritten), std::move(finished));
}

}  // namespace qlx::ui
