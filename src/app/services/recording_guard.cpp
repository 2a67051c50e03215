// Keeps every recording until the user has saved or discarded it.
#include "recording_guard.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "board_identity.h"
#include "checked_save.h"
#include "console.h"
#include "global_variables.h"
#include "leftover_journals.h"
#include "live_value.h"
#include "recording.h"
#include "recording_journal.h"
#include "save_record.h"

namespace qlx::ui {

namespace {

QString samplesText(qsizetype samples) {
    return samples == 1 ? QStringLiteral("1 amostra") : QStringLiteral("%1 amostras").arg(samples);
}

qsizetype sampleCount(const SampleRows& table) { return std::max<qsizetype>(0, table.size() - 1); }

QString counted(qsizetype count, const QString& one, const QString& many) {
    return count == 1 ? QStringLiteral("1 ") + one
                      : QString::number(count) + QLatin1Char(' ') + many;
}

QString startText(const QDateTime& start) {
    return start.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm:ss"));
}

// What became of a left journal's unreadable rows, for its own question.
QString droppedNote(qsizetype dropped, bool damaged) {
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
    QString stamp = QFileInfo(journalPath).completeBaseName();
    if (stamp.startsWith(QStringLiteral("registro-"))) {
        stamp = stamp.mid(QStringLiteral("registro-").size());
    }
    const QString stem =
        QFileInfo(kProposedRecordName).completeBaseName() + QLatin1Char('_') + stamp;
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".csv"));
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir.filePath(stem + QStringLiteral("_%1.csv").arg(n));
    }
    return path;
}

}  // namespace

RecordingGuard::RecordingGuard(QString journalFolder, SavePathChooser choosePath, QuestionAsker ask,
                               ListQuestionAsker askList, FolderChooser chooseFolder)
    : journalFolder_(std::move(journalFolder)),
      choosePath_(std::move(choosePath)),
      ask_(std::move(ask)),
      askList_(std::move(askList)),
      chooseFolder_(std::move(chooseFolder)),
      exportChooser_(fileDialogPathChooserFor) {}

// Journals of tables still unsaved stay on disk: the next start offers them.
RecordingGuard::~RecordingGuard() = default;

QString RecordingGuard::defaultJournalFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void RecordingGuard::watchClose(QWidget* window) {
    window_ = window;
    window->installEventFilter(this);
}

QWidget* RecordingGuard::dialogParent() const {
    return window_ != nullptr ? window_.data() : lastParent_.data();
}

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

void RecordingGuard::boardConnected(QWidget* parent) {
    if (!deviceState().registroEmAndamento.value()) {
        return;
    }
    const QString& serialNow = deviceState().numeroSerialPLACA;
    if (isSameBoard(recordingBoard_, serialNow)) {
        consoleLine(QStringLiteral("The same board is back (serial number ") + serialNow +
                    QStringLiteral("): the recording goes on"));
        return;
    }
    consoleLine(QStringLiteral("Another board was connected (serial number ") + serialNow +
                QStringLiteral(", the recording began on ") + recordingBoard_ +
                QStringLiteral("): the recording is stopped"));
    lastParent_ = parent;
    stopRecording();
}

void RecordingGuard::startRecording() {
    recordingBoard_ = deviceState().numeroSerialPLACA;
    const QDateTime now = QDateTime::currentDateTime();
    toggleRecording(now);
    openJournal(now);
}

void RecordingGuard::stopRecording() {
    auto record = std::make_shared<Unsaved>();
    DeviceState& state = deviceState();
    record->start = state.initDateTime;
    record->journal = std::exchange(state.recordingJournal, {});
    record->end = QDateTime::currentDateTime();
    record->table = toggleRecording(record->end).value_or(SampleRows{});
    if (record->journal) {
        record->journal->close();  // its table is whole: the writer has nothing more to do
    }
    saveChartRecord(record);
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
    deviceState().recordingJournal = std::move(journal);
}

void RecordingGuard::journalOff() {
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
    ask_(dialogParent(), notice, [](int /*button*/) {});
}

// --- The save step ---

void RecordingGuard::saveChartRecord(const UnsavedPtr& record) {
    unsaved_.push_back(record);
    askPath(record);
}

void RecordingGuard::askPath(const UnsavedPtr& record) {
    if (!choosePath_) {
        return;
    }
    choosePath_(dialogParent(), [guard = QPointer<RecordingGuard>(this),
                                 weak = std::weak_ptr<Unsaved>(record)](const QString& path) {
        const UnsavedPtr held = weak.lock();
        if (guard == nullptr || held == nullptr || !guard->holds(held)) {
            return;  // discarded meanwhile
        }
        if (path.isEmpty()) {
            guard->cancelled(held);
        } else {
            guard->confirmThenWrite(held, path);
        }
    });
}

// The dialog's own overwrite check sees the name before ".csv" is added, so the file that would
// really be replaced is checked here, once the final name is known.
void RecordingGuard::confirmThenWrite(const UnsavedPtr& record, const QString& path) {
    const QString target = csvPathFor(path);
    if (!QFileInfo(target).isFile()) {  // new, or something the write will refuse with a reason
        writeTo(record, path);
        return;
    }
    ask_(dialogParent(), overwriteQuestion(target, QStringLiteral("pelo registro")),
         [guard = QPointer<RecordingGuard>(this), record, path](int button) {
             if (guard == nullptr || !guard->holds(record)) {
                 return;
             }
             if (button == 0) {
                 guard->writeTo(record, path);
             } else {
                 guard->askPath(record);  // back to the dialog for another name
             }
         });
}

Question RecordingGuard::overwriteQuestion(const QString& target, const QString& what) {
    Question overwrite;
    overwrite.title = QStringLiteral("Substituir arquivo");
    overwrite.text = QStringLiteral(
                         "O arquivo\n%1\njá existe.\n\n"
                         "Deseja substituí-lo %2? O conteúdo atual será perdido.")
                         .arg(target, what);
    overwrite.buttons = {QStringLiteral("Substituir"), QStringLiteral("Voltar")};
    overwrite.defaultButton = 1;
    overwrite.escapeButton = 1;
    overwrite.warning = true;
    return overwrite;
}

void RecordingGuard::writeTo(const UnsavedPtr& record, const QString& path) {
    QString reason;
    if (writeChartRecord(path, record->table, &reason)) {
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
    ask_(dialogParent(), failure, [guard = QPointer<RecordingGuard>(this), record](int /*button*/) {
        if (guard != nullptr && guard->holds(record)) {
            guard->askPath(record);
        }
    });
}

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

// The table was written or let go: its journal goes too, or is kept aside when it held rows
// that could not be read.
void RecordingGuard::settleJournal(const UnsavedPtr& record) {
    if (!record->journal) {
        return;
    }
    if (!record->damaged) {
        record->journal->remove();
        return;
    }
    const QString path = record->journal->path();
    const QString aside = record->journal->setAside();
    consoleLine(aside.isEmpty() ? QStringLiteral("Damaged recording journal left at ") + path
                                : QStringLiteral("Damaged recording journal kept as ") + aside);
}

void RecordingGuard::done(const UnsavedPtr& record) {
    if (!holds(record)) {
        return;
    }
    settleJournal(record);
    std::erase(unsaved_, record);
    const std::function<void()> whenDone = std::exchange(record->whenDone, {});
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

// --- Exports of the chart ---

void RecordingGuard::saveExport(QWidget* parent, const ExportedFile& file) {
    lastParent_ = parent;
    askExportPath(std::make_shared<ExportedFile>(file));
}

void RecordingGuard::askExportPath(const std::shared_ptr<ExportedFile>& file) {
    exportChooser_(dialogParent(), file->dialog,
                   [guard = QPointer<RecordingGuard>(this), file](const QString& path) {
                       if (guard == nullptr || path.isEmpty()) {
                           return;  // cancelled: nothing was at stake
                       }
                       const QString target = pathWithExtension(path, file->dialog.extension);
                       if (!QFileInfo(target).isFile()) {
                           guard->exportTo(file, target);
                           return;
                       }
                       guard->ask_(guard->dialogParent(),
                                   overwriteQuestion(target, QStringLiteral("pela exportação")),
                                   [guard, file, target](int button) {
                                       if (guard == nullptr) {
                                           return;
                                       }
                                       if (button == 0) {
                                           guard->exportTo(file, target);
                                       } else {
                                           guard->askExportPath(file);
                                       }
                                   });
                   });
}

void RecordingGuard::exportTo(const std::shared_ptr<ExportedFile>& file, const QString& path) {
    const std::optional<SaveFailure> failure = saveWholeFile(path, file->bytes);
    if (!failure) {
        emit saved(file->savedText + path);
        return;
    }
    consoleLine(QStringLiteral("Failed to save the export to ") + path + QStringLiteral(": ") +
                failure->systemError);
    Question notice;
    notice.title = QStringLiteral("Exportação não salva");
    notice.text = QStringLiteral(
                      "Não foi possível salvar a exportação em:\n%1\n\nMotivo: %2.\n\n"
                      "Escolha outro local para salvá-la.")
                      .arg(path, failure->reason());
    notice.buttons = {QStringLiteral("OK")};
    notice.warning = true;
    ask_(dialogParent(), notice, [guard = QPointer<RecordingGuard>(this), file](int /*button*/) {
        if (guard != nullptr) {
            guard->askExportPath(file);
        }
    });
}

// --- Closing the window ---

bool RecordingGuard::eventFilter(QObject* watched, QEvent* event) {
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
    question.escapeButton = 2;
    question.locksWindow = true;
    closeAsked_ = true;
    ask_(dialogParent(), question, [guard = QPointer<RecordingGuard>(this)](int button) {
        if (guard == nullptr) {
            return;
        }
        guard->closeAsked_ = false;
        guard->savingToClose_ = button == 0;
        if (button == 0) {
            if (deviceState().registroEmAndamento.value()) {
                guard->stopRecording();
            } else if (guard->unsaved_.empty() && guard->window_ != nullptr) {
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
        std::shared_ptr<RecordingJournal> journal =
            std::exchange(deviceState().recordingJournal, {});
        toggleRecording(QDateTime::currentDateTime());
        if (journal) {
            journal->remove();
        }
    }
    for (const UnsavedPtr& record : std::exchange(unsaved_, {})) {
        if (record->journal) {
            record->journal->remove();
        }
    }
    mayClose_ = true;
    if (window_ != nullptr) {
        window_->close();
    }
}

// --- Journals left behind ---

void RecordingGuard::offerLeftoverRecordings(QWidget* parent, std::function<void()> done) {
    lastParent_ = parent;
    LeftoverJournals found = findLeftoverJournals(journalFolder_);
    std::vector<UnsavedPtr> leftovers;
    for (LeftoverJournal& leftover : found.offered) {
        auto record = std::make_shared<Unsaved>();
        record->table = SampleRows(leftover.reading.table);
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

void RecordingGuard::warnThenOffer(Question warning, std::vector<UnsavedPtr> leftovers,
                                   std::function<void()> finished) {
    warning.buttons = {QStringLiteral("OK")};
    warning.warning = true;
    warning.locksWindow = true;
    ask_(dialogParent(), warning,
         [guard = QPointer<RecordingGuard>(this), leftovers = std::move(leftovers),
          finished = std::move(finished)](int /*button*/) {
             if (guard != nullptr) {
                 guard->offerLeftovers(leftovers, finished);
             }
         });
}

void RecordingGuard::offerLeftovers(std::vector<UnsavedPtr> leftovers,
                                    std::function<void()> finished) {
    if (leftovers.size() > 1 && askList_ && chooseFolder_) {
        offerAll(std::move(leftovers), std::move(finished));
    } else {
        offerNext(std::move(leftovers), std::move(finished));
    }
}

void RecordingGuard::offerNext(std::vector<UnsavedPtr> leftovers, std::function<void()> finished) {
    if (leftovers.empty()) {
        if (finished) {
            finished();
        }
        return;
    }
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
                     "iniciado em %2.%3\n\nDeseja salvá-lo?")
                     .arg(samplesText(sampleCount(record->table)), startText(record->start),
                          droppedNote(record->droppedRows, record->damaged));
    offer.buttons = {QStringLiteral("Salvar"), QStringLiteral("Descartar")};
    // Closing the box must not throw the samples away.
    offer.escapeButton = 0;
    offer.locksWindow = true;
    ask_(dialogParent(), offer, [guard = QPointer<RecordingGuard>(this), record, next](int button) {
        if (guard == nullptr) {
            return;
        }
        if (button == 1) {
            guard->settleJournal(record);
            next();
            return;
        }
        record->whenDone = next;
        guard->saveChartRecord(record);
    });
}

void RecordingGuard::offerAll(std::vector<UnsavedPtr> leftovers, std::function<void()> finished) {
    ListQuestion offer;
    offer.title = QStringLiteral("Registros não salvos encontrados");
    offer.text = QStringLiteral(
                     "%1 registros não foram salvos porque o programa foi interrompido.\n\n"
                     "\"Salvar todos\" pede uma pasta e salva cada um com o nome do seu início; "
                     "\"Um por um\" pergunta por cada registro.")
                     .arg(leftovers.size());
    if (std::any_of(leftovers.begin(), leftovers.end(),
                    [](const UnsavedPtr& record) { return record->damaged; })) {
        offer.text += QStringLiteral(
            "\nOs arquivos com linhas danificadas serão guardados com a extensão .ilegivel.");
    }
    offer.columns = {QStringLiteral("Início"), QStringLiteral("Amostras"),
                     QStringLiteral("Estado")};
    for (const UnsavedPtr& record : leftovers) {
        offer.rows.append({record->start.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                           QString::number(sampleCount(record->table)),
                           stateText(record->droppedRows, record->damaged)});
    }
    offer.buttons = {QStringLiteral("Salvar todos"), QStringLiteral("Descartar todos"),
                     QStringLiteral("Um por um")};
    // Closing the box throws nothing away.
    offer.escapeButton = 2;
    askList_(dialogParent(), offer,
             [guard = QPointer<RecordingGuard>(this), leftovers, finished](int button) {
                 if (guard == nullptr) {
                     return;
                 }
                 if (button == 0) {
                     guard->chooseFolder_(guard->dialogParent(), [guard, leftovers,
                                                                  finished](const QString& folder) {
                         if (guard == nullptr) {
                             return;
                         }
                         if (folder.isEmpty()) {
                             guard->offerAll(leftovers, finished);  // back to the list
                         } else {
                             guard->saveAllIn(folder, leftovers, finished);
                         }
                     });
                 } else if (button == 1) {
                     for (const UnsavedPtr& record : leftovers) {
                         guard->settleJournal(record);
                     }
                     if (finished) {
                         finished();
                     }
                 } else {
                     guard->offerNext(leftovers, finished);
                 }
             });
}

// Writes each table under its own name in `folder` through the save step; a journal goes only
// once its table is written. What could not be written is named and offered again.
void RecordingGuard::saveAllIn(const QString& folder, std::vector<UnsavedPtr> leftovers,
                               std::function<void()> finished) {
    std::vector<UnsavedPtr> unwritten;
    QStringList failures;
    QStringList written;
    for (const UnsavedPtr& record : leftovers) {
        const QString path = savePathIn(folder, record->journal->path());
        QString reason;
        if (writeChartRecord(path, record->table, &reason)) {
            settleJournal(record);
            written.append(csvPathFor(path));
        } else {
            unwritten.push_back(record);
            failures.append(QStringLiteral("• %1: %2").arg(QFileInfo(path).fileName(), reason));
        }
    }
    if (written.size() == 1) {
        emit saved(QStringLiteral("Registro salvo em: ") + written.front());
    } else if (!written.isEmpty()) {
        emit saved(QStringLiteral("%1 salvos em: %2")
                       .arg(counted(written.size(), QStringLiteral("registro"),
                                    QStringLiteral("registros")),
                            folder));
    }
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
    warnThenOffer(std::move(failure), std::move(unwritten), std::move(finished));
}

}  // namespace qlx::ui
