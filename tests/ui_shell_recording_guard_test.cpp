// A recording is kept until the user saves or discards it: closing the window, failed writes,
// a cancelled save dialog, a lost connection, and journals left behind by an interrupted run.
#include <sys/stat.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "csv_export.h"
#include "list_question_box.h"
#include "passing_notice.h"
#include "recording_guard.h"
#include "recording_journal.h"
#include "save_record.h"
#include "scoped_time_zone.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// A file that can't be opened gives the same empty bytes as an empty one, so a comparison with
// non-empty content also fails when the file is missing.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, because these tests write journals before the program has run
// and made its own folder. The ASSERT leaves this helper alone: after a failed open the calling
// test still goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The journal's writer thread appends on its own time.
bool journalHolds(const QString& path, const CsvTable& table) {
    // csvText puts no line break after its last row, while the journal ends each appended row with
    // one, hence the extra "\r\n". The whole file is compared, so a missing, doubled or
    // half-written row keeps the wait going until it gives up and returns false.
    return processEventsUntil([&] { return fileBytes(path) == csvText(table) + "\r\n"; });
}

// Drives the window with its dialogs replaced by callbacks. A question lands in `questions` and a
// save dialog in `pendingSaves`, where calling the entry with a path means "chosen" and with an
// empty string means "cancelled". Answered entries stay in both lists, so their sizes count
// everything asked so far, and a test proves that nothing new was asked by checking that the size
// has not moved.
class RecordingGuardTest : public ShellTest {
  protected:
    // Starts the program, clicks record and ticks once for each sample wanted, so the table ends
    // up with `samples` + 1 rows, the header included. Returns null when the home page is not
    // shown, and callers must check for that before going on.
    HomePage* startRecording(int samples) {
        start();
        auto* home = shown<HomePage>();
        // EXPECT and a null return stand in for ASSERT, which can't be used in a function that
        // returns a value.
        EXPECT_NE(home, nullptr);
        if (home == nullptr) {
            return nullptr;
        }
        // The same button starts and stops a recording. Here it starts one; a second click in a
        // test stops it and opens the save dialog.
        home->topMenu()->recordButton()->click();
        for (int i = 0; i < samples; ++i) {
            tick();
        }
        return home;
    }

    // Must name the folder the program itself writes its journals to, since the tests both look
    // there and plant files there before the start.
    [[nodiscard]] QString folder() const {
        return dataFolder.filePath(QStringLiteral("qlx4200-toolkit"));
    }
    // Lists the folder afresh at each call. Journals set aside with the .ilegivel ending are not
    // in the result, so an empty list does not mean an empty folder.
    [[nodiscard]] QStringList journals() const { return RecordingJournal::journalsIn(folder()); }
    // Saved files go beside the journal folder and not into it, so they can't be mistaken for
    // journals.
    [[nodiscard]] QString output(const char* name) const {
        return dataFolder.filePath(QString::fromUtf8(name));
    }

    // Answers the latest question with the button that has `text`.
    void answer(const QString& text) {
        ASSERT_FALSE(questions.empty());
        // Copied before the callback runs, because an answer may itself raise the next question
        // and change `questions` while the old entry is still in use.
        const Asked asked = questions.back();
        const auto button = asked.question.buttons.indexOf(text);
        // indexOf gives -1 for a text that is not among the buttons, so a reworded button fails
        // here with its name instead of sending a wrong index.
        ASSERT_GE(button, 0) << text.toStdString();
        asked.answer(static_cast<int>(button));
    }

    // The result is Qt's own: false when the window refused to close, as it does when it asks a
    // question first. Deferred deletions are run before returning, so checks that follow see the
    // settled state.
    bool closeWindow() {
        const bool closed = app->window()->close();
        flushDeletions();
        return closed;
    }
};

TEST_F(RecordingGuardTest, ClosingWhileRecordingAsksThenSavesAndClosesOnceWritten) {
    HomePage* home = startRecording(2);
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(journals().size(), 1);
    // The path is noted while the journal exists, to check later that this very file is gone.
    const QString journal = journals().front();

    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(questions.size(), 1U);
    const Question& question = questions.back().question;
    // The expected text stops before the last digit of the seconds, because the time that passed
    // between the clicks may differ from run to run.
    EXPECT_TRUE(
        question.text.contains(QStringLiteral("Registro em andamento: 2 amostras em 00:00:0")))
        << question.text.toStdString();
    EXPECT_EQ(question.buttons, QStringList({QStringLiteral("Salvar"), QStringLiteral("Descartar"),
                                             QStringLiteral("Voltar")}));
    EXPECT_TRUE(question.locksWindow);

    // Going back leaves everything as it was; a second close asks again.
    answer(QStringLiteral("Voltar"));
    EXPECT_TRUE(deviceState().registroEmAndamento.value());
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(questions.size(), 2U);

    answer(QStringLiteral("Salvar"));
    EXPECT_FALSE(deviceState().registroEmAndamento.value());
    ASSERT_EQ(pendingSaves.size(), 1U);
    EXPECT_TRUE(app->window()->isVisible()) << "closed before the file was written";
    // Read before the save is answered, since a successful save deletes the journal. Its three
    // rows are the header and the two samples, and the saved file must equal them byte for byte.
    const CsvTable recorded = readRecordingJournalFile(journal).table;
    ASSERT_EQ(recorded.size(), 3);

    // The chosen name has no extension, and the file is expected as noite.csv: the ending is added
    // on the way.
    pendingSaves.back()(output("noite"));
    EXPECT_EQ(fileBytes(output("noite.csv")), csvText(recorded));
    EXPECT_FALSE(QFileInfo::exists(journal));
    // The window closes by itself through the event loop once the file is written, so this waits
    // instead of checking at once. The count below shows that this second close did not ask again.
    EXPECT_TRUE(processEventsUntil([this] { return !app->window()->isVisible(); }));
    EXPECT_EQ(questions.size(), 2U);
}

TEST_F(RecordingGuardTest, DiscardingOnCloseDropsTheRunningAndTheStoppedRecording) {
    HomePage* home = startRecording(1);
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();  // stopped; its save dialog stays open
    home->topMenu()->recordButton()->click();
    // Two samples for the running recording against one for the stopped one, so the question's two
    // parts can't be confused. Each recording has a journal of its own, which makes two files.
    tick();
    tick();
    ASSERT_EQ(journals().size(), 2);

    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_TRUE(questions.back().question.text.contains(
        QStringLiteral("Registro em andamento: 2 amostras")));
    EXPECT_TRUE(questions.back().question.text.contains(
        QStringLiteral("Registro parado, ainda não salvo: 1 amostra em")));
    // One answer settles both recordings: the window closes within the call, and both journals are
    // gone with it.
    answer(QStringLiteral("Descartar"));

    EXPECT_FALSE(app->window()->isVisible());
    EXPECT_FALSE(deviceState().registroEmAndamento.value());
    EXPECT_TRUE(journals().isEmpty());
    // The stopped recording's dialog answered late writes nothing.
    pendingSaves.front()(output("tarde"));
    EXPECT_FALSE(QFileInfo::exists(output("tarde.csv")));
}

// Choosing to save on close leaves a close waiting for the file. The second question, answered
// with going back, must cancel that wait; otherwise writing the first file would close the window
// on top of the new recording.
TEST_F(RecordingGuardTest, ANewRecordingWhileSavingToCloseIsAskedAboutAndGoingBackStaysOpen) {
    HomePage* home = startRecording(1);
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(closeWindow());
    answer(QStringLiteral("Salvar"));
    ASSERT_EQ(pendingSaves.size(), 1U);
    // The window is still usable while the dialog is open: a new recording starts.
    home->topMenu()->recordButton()->click();
    tick();
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(questions.size(), 2U);
    answer(QStringLiteral("Voltar"));

    pendingSaves.front()(output("primeiro"));
    flushDeletions();
    // The first save still has its full effect although the close was called off: the file is
    // written and its journal removed. The one journal left at the end belongs to the recording
    // still running.
    EXPECT_TRUE(QFileInfo::exists(output("primeiro.csv")));
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_EQ(questions.size(), 2U) << "asked to close again after the user went back";
    EXPECT_TRUE(deviceState().registroEmAndamento.value());
    EXPECT_EQ(journals().size(), 1);
}

// The counterpart of the tests above: once the recording is stopped and written, the first close
// succeeds and no question has been raised at any point.
TEST_F(RecordingGuardTest, NothingAtStakeClosesWithoutAQuestion) {
    HomePage* home = startRecording(1);
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    pendingSaves.back()(output("salvo"));
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(journals().isEmpty());
}

TEST_F(RecordingGuardTest, AFailedWriteSaysWhyAndWhereAndTheDialogComesBackWithTheSameTable) {
    HomePage* home = startRecording(2);
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    // Kept as the reference for the whole test: after two failed writes and a new recording, the
    // file must still hold exactly these rows.
    const CsvTable recorded = readRecordingJournalFile(journals().front()).table;
    ASSERT_EQ(recorded.size(), 3);

    struct Failure {
        const char* name;
        QString chosen;
        QString reason;
    };
    // A folder that already bears the final file name makes the write fail without touching
    // permissions. The second case fails because the parent folder sumiu is never created.
    QDir(dataFolder.path()).mkdir(QStringLiteral("pasta.csv"));
    const Failure failures[] = {
        {"the path is a folder", output("pasta.csv"), QStringLiteral("é uma pasta")},
        {"the folder vanished", output("sumiu/dados"), QStringLiteral("a pasta não existe")},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        const std::size_t asked = questions.size();
        // Run inside consoleLinesOf so that console lines of the failed write are captured; the
        // captured lines themselves are not checked.
        consoleLinesOf([&] { pendingSaves.back()(failure.chosen); });
        ASSERT_EQ(questions.size(), asked + 1);
        const Question& message = questions.back().question;
        EXPECT_TRUE(message.warning);
        // The message must name the path with its ending, as csvPathFor gives it, and not the text
        // typed in the dialog: "sumiu/dados" is reported as the .csv file that could not be
        // written.
        EXPECT_TRUE(message.text.contains(csvPathFor(failure.chosen)))
            << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(failure.reason)) << message.text.toStdString();
        // Counted after the failure and before OK, so the check below shows that the dialog
        // returns in response to the message being dismissed. The next round then answers that new
        // dialog through back().
        const std::size_t dialogs = pendingSaves.size();
        answer(QStringLiteral("OK"));
        ASSERT_EQ(pendingSaves.size(), dialogs + 1) << "the save dialog did not come back";
        EXPECT_EQ(journals().size(), 1) << "the journal went with a failed write";
    }
    // A new recording meanwhile does not change what the dialog saves.
    home->topMenu()->recordButton()->click();
    tick();
    pendingSaves.back()(output("dados"));
    EXPECT_EQ(fileBytes(output("dados.csv")), csvText(recorded));
    EXPECT_EQ(journals().size(), 1);  // the running recording's own
}

TEST_F(RecordingGuardTest, CancellingAsksOnceBeforeDiscardingSamplesButNotForAHeaderAlone) {
    HomePage* home = startRecording(2);
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();

    // An empty path is a cancelled dialog. As two samples would be lost, it leads to a question
    // and not to an immediate discard.
    pendingSaves.back()(QString());
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_TRUE(questions.back().question.text.contains(QStringLiteral("2 amostras")));
    EXPECT_EQ(questions.back().question.escapeButton, 1);  // Esc keeps the samples
    answer(QStringLiteral("Voltar"));
    // Going back opens the save dialog again, a second entry here, with the journal untouched.
    // Cancelling that one asks anew, and after discarding no third dialog appears.
    ASSERT_EQ(pendingSaves.size(), 2U);
    EXPECT_EQ(journals().size(), 1);

    pendingSaves.back()(QString());
    ASSERT_EQ(questions.size(), 2U);
    answer(QStringLiteral("Descartar"));
    EXPECT_EQ(pendingSaves.size(), 2U);
    EXPECT_TRUE(journals().isEmpty());

    // Stopped before the first sample: cancelling drops it without a question.
    home->topMenu()->recordButton()->click();
    home->topMenu()->recordButton()->click();
    // Started and stopped without a tick, the table holds just its header, so there is nothing to
    // lose. The question count stays at 2 and the journal goes at once.
    pendingSaves.back()(QString());
    EXPECT_EQ(questions.size(), 2U);
    EXPECT_TRUE(journals().isEmpty());
    EXPECT_TRUE(closeWindow());
}

TEST_F(RecordingGuardTest, ARecordingAcrossALostConnectionKeepsItsTableItsJournalAndTheQuestion) {
    BoardConfig named;
    // A name with a comma and quotes checks the CSV quoting along the way. The field is wrapped in
    // quotes and each inner quote doubled, so Forno, "A" is written as "Forno, ""A""" in the file.
    named.name = "Forno, \"A\"";
    board->setConfig(named);
    HomePage* home = startRecording(1);
    ASSERT_NE(home, nullptr);
    const QString journal = journals().front();

    // The next tick finds the board gone. The recording is not ended by this: closing from the
    // failure page still asks about its one sample.
    board->goAwayAfter(0);
    EXPECT_EQ(tick(), TickOutcome::connectionLost);
    auto* failure = shown<PaginaDeFalhaNaConexao>();
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_TRUE(questions.back().question.text.contains(QStringLiteral("1 amostra em")));
    answer(QStringLiteral("Voltar"));

    board->comeBack();
    press(failure);
    ASSERT_NE(shown<HomePage>(), nullptr);
    tick();
    tick();
    // Four rows: the header, one sample from before the loss and two from after the reconnection.
    // The tick that failed added no row.
    const CsvTable table = deviceState().tabelaCSV.rows();
    ASSERT_EQ(table.size(), 4);
    // The same single file as before the loss, so the recording carried on in its own journal
    // instead of opening a second one.
    EXPECT_EQ(journals(), QStringList{journal});
    EXPECT_TRUE(journalHolds(journal, table));

    // The home page is looked up again, because the failure page took its place in between and
    // `home` may no longer be the page on show.
    shown<HomePage>()->topMenu()->recordButton()->click();
    pendingSaves.back()(output("forno"));
    EXPECT_EQ(fileBytes(output("forno.csv")), csvText(table));
    EXPECT_TRUE(fileBytes(output("forno.csv")).contains("\"Forno, \"\"A\"\"\","));
    EXPECT_TRUE(journals().isEmpty());
}

TEST_F(RecordingGuardTest,
       AnUnwritableDataFolderTurnsTheJournalOffWithOneWarningAndRecordingGoesOn) {
    // A plain file where the data folder should be: not even root can write there.
    writeFile(dataFolder.filePath(QStringLiteral("qlx4200-toolkit")), "not a folder");
    // Started by hand and not through startRecording, because the click itself must run inside
    // consoleLinesOf to catch the line it prints.
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);

    // Two rounds tell the two reports apart: the console line comes with each recording, the
    // question in the window with the first one alone. The test never answers that question, which
    // shows that recording does not wait for it.
    for (int recording = 0; recording < 2; ++recording) {
        SCOPED_TRACE(recording);
        const QStringList lines = consoleLinesOf([&] { home->topMenu()->recordButton()->click(); });
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Recording journal off: ")))
            << lines[0].toStdString();
        ASSERT_EQ(questions.size(), 1U) << "the warning is shown once per run";
        EXPECT_TRUE(questions.back().question.warning);
        EXPECT_TRUE(questions.back().question.text.contains(folder()));

        tick();
        tick();
        const CsvTable table = deviceState().tabelaCSV.rows();
        // A header and this round's two samples. In the second round it also shows that the rows
        // of the first were not carried over.
        EXPECT_EQ(table.size(), 3);
        home->topMenu()->recordButton()->click();
        // A file of its own: the same name again would ask to overwrite and write nothing.
        const QString saved = dataFolder.filePath(QStringLiteral("sem-diario-%1").arg(recording));
        pendingSaves.back()(saved);
        EXPECT_EQ(fileBytes(saved + QStringLiteral(".csv")), csvText(table));
        EXPECT_EQ(questions.size(), 1U) << "asked something while saving";
    }
}

// Adds the start-up path. Journals must be in the folder before startWithLeftovers runs, since the
// program looks for them as it starts, ahead of the connection to the board. One leftover is
// offered as a question; several are offered in a list, which is the real dialog and is reached
// through listBox and answerList.
class LeftoverJournalTest : public RecordingGuardTest {
  protected:
    // Shows the window and waits for the first question of the start-up: a message or the list.
    void startWithLeftovers() {
        AppConfig withFolders = config();
        withFolders.askList = {};  // the leftovers' list is the real box, driven by its buttons
        withFolders.chooseFolder = [this](QWidget* /*parent*/,
                                          std::function<void(const QString&)> onChosen) {
            // Held like the save dialogs: the test calls the entry later with a folder, or with an
            // empty string for a cancelled choice.
            pendingFolders.push_back(std::move(onChosen));
        };
        app = std::make_unique<MyApp>(withFolders);
        startupConsole = consoleLinesOf([this] {
            app->show();
            // Ends at whichever comes first. A timeout is not reported here; it shows in the test
            // as a missing question or a null list.
            processEventsUntil([this] { return !questions.empty() || listBox() != nullptr; });
        });
    }

    [[nodiscard]] QString journalPath(const char* stamp) const {
        return QDir(folder()).filePath(QStringLiteral("registro-%1.csv").arg(stamp));
    }

    // The list of left recordings, while it is open.
    [[nodiscard]] QDialog* listBox() const {
        // There is no window to search before the start, nor after a test has reset the program.
        if (!app) {
            return nullptr;
        }
        for (auto* box : app->window()->findChildren<QDialog*>(kListQuestionBoxName)) {
            // A box that was closed may remain a child of the window until its deferred deletion
            // has run, so just a visible one counts as open.
            if (box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    // Presses the list's button that has `text`.
    void answerList(const QString& text) {
        QDialog* box = listBox();
        ASSERT_NE(box, nullptr);
        for (auto* button : box->findChildren<QPushButton*>()) {
            // Button texts may carry an & that marks the shortcut letter; it is removed so that
            // tests can use the words as the user sees them.
            if (QString(button->text()).remove(QLatin1Char('&')) == text) {
                button->click();
                flushDeletions();
                // Returns right after the click, because the click can delete the box along with
                // the remaining buttons of this loop.
                return;
            }
        }
        FAIL() << "no button " << text.toStdString();
    }

    // Waits for the home page, with the connection's console lines kept out of the output.
    bool homePageShows() {
        const QuietConsole quiet;
        return processEventsUntil([this] { return shown<HomePage>() != nullptr; });
    }

    QStringList startupConsole;
    std::vector<std::function<void(const QString&)>> pendingFolders;
};

TEST_F(LeftoverJournalTest, ACrashedRecordingIsOfferedBeforeTheHomePageAndSavedWithoutItsCutRow) {
    // The stamp in a journal's name is read as local time, and the offer shows the offset. Fixing
    // the zone makes the expected UTC-03:00 hold on a machine set to another one.
    const ScopedTimeZone saoPaulo("America/Sao_Paulo");
    const QString left = QDir(folder()).filePath(QStringLiteral("registro-20260504-221500.csv"));
    // The last row stops in mid-field, without a line end, as an interrupted write would leave it.
    // It is dropped silently and the two whole rows are offered.
    writeFile(left,
              "Placa,Tempo,Indicacao,Retransmissao\r\n"
              "\"Forno 1, \"\"zona A\"\"\",22:15:1,50.0,12.000\r\n"
              "\"Forno 1, \"\"zona A\"\"\",22:15:2,Fora da faixa,Fora da faixa\r\n"
              "\"Forno 1, \"\"zona A\"\"\",22:15:3,50.");
    const QString broken = QDir(folder()).filePath(QStringLiteral("registro-20260503-100000.csv"));
    // The header has semicolons and two columns, so the file is not recognised as a journal at
    // all. The one below has a proper header but no samples, which is a different case with a
    // different outcome.
    writeFile(broken, "Placa;Tempo\r\nlixo\r\n");
    const QString empty = QDir(folder()).filePath(QStringLiteral("registro-20260502-100000.csv"));
    writeFile(empty, "Placa,Tempo,Indicacao,Retransmissao\r\n");

    startWithLeftovers();
    // The unreadable one is named in the window first.
    ASSERT_EQ(questions.size(), 1U);
    // A copy, because the answer below brings up the next question while this one has been read
    // from the same list.
    const Question notice = questions.back().question;
    EXPECT_TRUE(notice.warning);
    EXPECT_TRUE(notice.locksWindow);
    EXPECT_TRUE(notice.text.contains(broken)) << notice.text.toStdString();
    EXPECT_TRUE(notice.text.contains(QStringLiteral("registro-20260503-100000.csv.ilegivel")))
        << notice.text.toStdString();
    answer(QStringLiteral("OK"));

    ASSERT_EQ(questions.size(), 2U);
    const Question& offer = questions.back().question;
    // The date comes from the file name: registro-20260504-221500 gives 2026-05-04 22:15:00. The
    // count is 2 because the cut third row is left out.
    EXPECT_TRUE(offer.text.contains(
        QStringLiteral("2 amostras, iniciado em 2026-05-04 22:15:00 UTC-03:00")))
        << offer.text.toStdString();
    EXPECT_EQ(offer.buttons, QStringList({QStringLiteral("Salvar"), QStringLiteral("Descartar")}));
    // Esc stands for Salvar, index 0, so a stray key leads to the save dialog and can't discard
    // the samples.
    EXPECT_EQ(offer.escapeButton, 0);
    // Asked before the board is even looked for.
    EXPECT_NE(shown<InitializationScreen>(), nullptr);
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    // The unreadable one is kept aside and named; the one without samples is gone.
    EXPECT_EQ(startupConsole
                  .filter(QStringLiteral("Unreadable recording journal kept as ") + broken +
                          QStringLiteral(".ilegivel ("))
                  .size(),
              1)
        << startupConsole.join('\n').toStdString();
    EXPECT_EQ(fileBytes(broken + QStringLiteral(".ilegivel")), "Placa;Tempo\r\nlixo\r\n");
    EXPECT_FALSE(QFileInfo::exists(empty));

    answer(QStringLiteral("Salvar"));
    ASSERT_EQ(pendingSaves.size(), 1U);
    pendingSaves.back()(QString());  // cancelled: asked whether to discard
    answer(QStringLiteral("Voltar"));
    ASSERT_EQ(pendingSaves.size(), 2U);
    EXPECT_EQ(shown<HomePage>(), nullptr) << "the home page came before the record was settled";
    // The notice, the offer and the question about discarding. Going back from the last one led to
    // a new save dialog and not to the offer again.
    EXPECT_EQ(questions.size(), 3U);

    const QString saved = output("recuperado");
    {
        const QuietConsole quiet;
        pendingSaves.back()(saved);
        processEventsUntil([this] { return shown<HomePage>() != nullptr; });
    }
    // The rows are parsed and written anew: the quoted name comes out as it went in, and the last
    // row has no line break after it.
    EXPECT_EQ(fileBytes(saved + QStringLiteral(".csv")),
              "Placa,Tempo,Indicacao,Retransmissao\r\n"
              "\"Forno 1, \"\"zona A\"\"\",22:15:1,50.0,12.000\r\n"
              "\"Forno 1, \"\"zona A\"\"\",22:15:2,Fora da faixa,Fora da faixa");
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_NE(shown<HomePage>(), nullptr);
    EXPECT_EQ(questions.size(), 3U);
}

TEST_F(LeftoverJournalTest, DiscardingALeftoverRemovesItAndOneInUseIsLeftAlone) {
    const QString left = QDir(folder()).filePath(QStringLiteral("registro-20260504-221500.csv"));
    writeFile(left, "Placa,Tempo,Indicacao,Retransmissao\r\nQLX,22:15:1,50.0,12.000\r\n");
    // Another instance of the program, recording right now.
    auto inUse = RecordingJournal::create(folder(), QDateTime::currentDateTime());
    ASSERT_NE(inUse, nullptr);
    // `inUse` stays alive to the end of the test, which keeps its journal in use. Were that file
    // taken for a leftover, there would be two to offer and the list would open instead of the
    // single question.
    inUse->append({"QLX", "1:2:3", "1.0", "4.000"});

    startWithLeftovers();
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_TRUE(questions.back().question.text.contains(QStringLiteral("1 amostra,")));
    answer(QStringLiteral("Descartar"));
    {
        const QuietConsole quiet;
        processEventsUntil([this] { return shown<HomePage>() != nullptr; });
    }
    EXPECT_NE(shown<HomePage>(), nullptr);
    EXPECT_EQ(questions.size(), 1U);
    EXPECT_TRUE(pendingSaves.empty());
    EXPECT_EQ(journals(), QStringList{inUse->path()});
}

// Left journals, one for each minute from 10:00 on 04/05/2026, with 1 to 3 samples; the one of
// `damagedMinute` ends with a row of five fields.
struct LeftJournals {
    // Both lists are indexed by the minute: tables[n] holds what a save of paths[n] must contain.
    QStringList paths;
    std::vector<CsvTable> tables;
};

LeftJournals writeLeftJournals(const QString& folder, int count, int damagedMinute) {
    LeftJournals left;
    for (int minute = 0; minute < count; ++minute) {
        // Minute 7 gives 20260504-100700 and minute 59 gives 20260504-105900; the padding to two
        // digits keeps the names in order of time, so `paths` can be compared directly with the
        // program's sorted list.
        const QString stamp = QStringLiteral("20260504-%1%2")
                                  .arg(10 + minute / 60)
                                  .arg(minute % 60, 2, 10, QLatin1Char('0')) +
                              QStringLiteral("00");
        CsvTable table{csvHeaderRow()};
        // Sample counts run 1, 2, 3, 1, 2, 3 and so on with the minute, so neighbouring rows of
        // the list can't be swapped unnoticed.
        for (int sample = 0; sample <= minute % 3; ++sample) {
            table.append({QStringLiteral("Forno %1").arg(minute),
                          QStringLiteral("10:%1:%2").arg(minute).arg(sample), "50.0", "12.000"});
        }
        QByteArray bytes = csvText(table) + "\r\n";
        if (minute == damagedMinute) {
            // The first extra row has five fields and is damaged. The second is well formed but
            // comes after it, and is given up too, which is why the program reports two damaged
            // lines. Neither is added to `table`, the expected result.
            bytes += "Forno,10:0:9,50.0,12.000,x\r\nForno,10:0:10,50.0,12.000\r\n";
        }
        const QString path = QDir(folder).filePath(QStringLiteral("registro-%1.csv").arg(stamp));
        writeFile(path, bytes);
        left.paths.append(path);
        left.tables.push_back(table);
    }
    return left;
}

// The name proposed when all are saved in one folder: the stamp is kept and the prefix replaced,
// so registro-20260504-100700.csv becomes Registro_Gráfico_20260504-100700.csv.
QString savedName(const QString& journal) {
    return QStringLiteral("Registro_Gráfico_") +
           QFileInfo(journal).completeBaseName().mid(QStringLiteral("registro-").size()) +
           QStringLiteral(".csv");
}

TEST_F(LeftoverJournalTest, ManyLeftoversAreOfferedInOneListAndSavedAllInOneFolder) {
    const ScopedTimeZone saoPaulo("America/Sao_Paulo");
    constexpr int kLeft = 50;
    constexpr int kDamaged = 7;
    const LeftJournals left = writeLeftJournals(folder(), kLeft, kDamaged);
    const QString saved = output("salvos");
    // Created beforehand, because a folder that does not exist is refused, as the failed attempt
    // further down shows.
    ASSERT_TRUE(QDir().mkpath(saved));
    // A file of the same name already there is not replaced.
    writeFile(QDir(saved).filePath(savedName(left.paths[0])), "meu arquivo");

    startWithLeftovers();
    EXPECT_TRUE(questions.empty()) << "asked one by one";
    QDialog* box = listBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_NE(shown<InitializationScreen>(), nullptr);
    auto* table = box->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), kLeft);
    // The first three rows cover the three sample counts, then come the damaged row and the last.
    // Row 49 must show 10:49:00 and 49 % 3 + 1 = 2 samples.
    for (int row : {0, 1, 2, kDamaged, kLeft - 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table->item(row, 0)->text(), QStringLiteral("2026-05-04 %1:%2:00 UTC-03:00")
                                                   .arg(10 + row / 60)
                                                   .arg(row % 60, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(table->item(row, 1)->text(), QString::number(row % 3 + 1));
        EXPECT_EQ(table->item(row, 2)->text(),
                  row == kDamaged ? QStringLiteral("2 linhas danificadas descartadas")
                                  : QStringLiteral("completo"));
    }

    // A folder that is gone: nothing is written, nothing deleted, and the list comes back.
    answerList(QStringLiteral("Salvar todos"));
    ASSERT_EQ(pendingFolders.size(), 1U);
    // This folder was never created. All 50 writes fail for the same reason, and the user gets one
    // message with the number of records instead of 50 messages.
    consoleLinesOf([&] { pendingFolders.back()(output("sumiu")); });
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_TRUE(questions.back().question.warning);
    EXPECT_TRUE(questions.back().question.text.contains(QStringLiteral("50 registros")))
        << questions.back().question.text.toStdString();
    EXPECT_TRUE(questions.back().question.text.contains(QStringLiteral("a pasta não existe")));
    // The full list, in the same order: a failed save must not have removed or renamed a single
    // journal.
    EXPECT_EQ(journals(), left.paths);
    answer(QStringLiteral("OK"));
    ASSERT_NE(listBox(), nullptr);
    EXPECT_EQ(listBox()->findChild<QTableWidget*>()->rowCount(), kLeft);

    // Cancelling the folder dialog goes back to the list too.
    answerList(QStringLiteral("Salvar todos"));
    ASSERT_EQ(pendingFolders.size(), 2U);
    pendingFolders.back()(QString());
    ASSERT_NE(listBox(), nullptr);

    answerList(QStringLiteral("Salvar todos"));
    ASSERT_EQ(pendingFolders.size(), 3U);
    pendingFolders.back()(saved);
    EXPECT_TRUE(homePageShows());
    // Still the one failure message from before: neither the damaged journal nor the name already
    // taken raises a question when all are saved together.
    EXPECT_EQ(questions.size(), 1U);
    EXPECT_TRUE(pendingSaves.empty());
    EXPECT_TRUE(journals().isEmpty());
    const auto* notice = app->window()->findChild<PassingNotice*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->fullText(), QStringLiteral("50 registros salvos em: ") + saved);

    const QDir savedDir(saved);
    EXPECT_EQ(fileBytes(savedDir.filePath(savedName(left.paths[0]))), "meu arquivo");
    EXPECT_EQ(
        fileBytes(savedDir.filePath(
            savedName(left.paths[0]).replace(QStringLiteral(".csv"), QStringLiteral("_2.csv")))),
        csvText(left.tables[0]));
    // Starts at 1 because the first record went to the name with _2 and was checked above. The
    // damaged one is included here: its file holds the rows before the damage.
    for (int n = 1; n < kLeft; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(fileBytes(savedDir.filePath(savedName(left.paths[n]))), csvText(left.tables[n]));
    }
    // The damaged one's file is kept for whoever wants to look at it.
    EXPECT_TRUE(QFileInfo::exists(left.paths[kDamaged] + QStringLiteral(".ilegivel")));
    // Saved files are documents like any other: the user's umask decides who may read them.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(
        ::stat(QFile::encodeName(savedDir.filePath(savedName(left.paths[1]))).constData(), &info),
        0);
    // The umask can be read only by setting it, hence the pair of calls above. With a mask of 022
    // the expected mode is 0644; a file left with the narrower mode of a temporary one would fail
    // here.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(LeftoverJournalTest, TheListCanDiscardAllOrAskOneByOne) {
    const ScopedTimeZone saoPaulo("America/Sao_Paulo");
    struct Choice {
        const char* name;
        QString button;  // empty: the box is closed
        bool askedOneByOne;
    };
    const Choice choices[] = {
        {"discard all", QStringLiteral("Descartar todos"), false},
        {"one by one", QStringLiteral("Um por um"), true},
        {"box closed", QString(), true},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.name);
        // The program goes first, so that it no longer uses the journals when their folder is
        // removed. Emptying the folder also clears the .ilegivel file of the round before, which
        // would otherwise satisfy this round's check by itself.
        app.reset();
        flushDeletions();
        questions.clear();
        QDir(folder()).removeRecursively();
        QFile::remove(output("danificado.csv"));  // saved by the run before; no overwrite question
        const LeftJournals left = writeLeftJournals(folder(), 3, 1);

        startWithLeftovers();
        ASSERT_NE(listBox(), nullptr);
        if (choice.button.isEmpty()) {
            // Closing the box without choosing must not count as discarding: it leads to the same
            // questions as "Um por um".
            listBox()->close();
            flushDeletions();
        } else {
            answerList(choice.button);
        }
        if (!choice.askedOneByOne) {
            EXPECT_TRUE(homePageShows());
            EXPECT_TRUE(questions.empty());
            EXPECT_TRUE(journals().isEmpty());
            // Discarded, yet the damaged one's file is kept, never deleted unread.
            EXPECT_TRUE(QFileInfo::exists(left.paths[1] + QStringLiteral(".ilegivel")));
            continue;
        }
        // The leftovers come one at a time, oldest first: minute 0 with one sample, the damaged
        // minute 1, then minute 2. Each question appears when the one before has been settled.
        ASSERT_EQ(questions.size(), 1U);
        EXPECT_TRUE(questions.back().question.text.contains(
            QStringLiteral("1 amostra, iniciado em 2026-05-04 10:00:00 UTC-03:00")))
            << questions.back().question.text.toStdString();
        answer(QStringLiteral("Descartar"));
        ASSERT_EQ(questions.size(), 2U);
        // The damaged one says what was left out.
        EXPECT_TRUE(questions.back().question.text.contains(
            QStringLiteral("2 linhas danificadas não puderam ser lidas")))
            << questions.back().question.text.toStdString();
        answer(QStringLiteral("Salvar"));
        // The last entry is the right one: `pendingSaves` is not cleared between rounds, so the
        // front may belong to an earlier run.
        pendingSaves.back()(output("danificado"));
        EXPECT_EQ(fileBytes(output("danificado.csv")), csvText(left.tables[1]));
        EXPECT_TRUE(QFileInfo::exists(left.paths[1] + QStringLiteral(".ilegivel")));
        // Saving the damaged record brings up the third question, so a file set aside does not
        // stop the sequence.
        ASSERT_EQ(questions.size(), 3U);
        answer(QStringLiteral("Descartar"));
        EXPECT_TRUE(homePageShows());
        EXPECT_TRUE(journals().isEmpty());
    }
}

// Calls the function directly, without a window. The path settles the first two cases, a folder
// and a missing parent; in the others the parent exists and the system's error text makes the
// difference.
TEST(SaveFailureReason, NamesTheCauseInWordsForTheUser) {
    QTemporaryDir folder;
    const struct {
        const char* name;
        QString path;
        QString systemError;
        QString reason;
    } cases[] = {
        {"folder", folder.path(), "Is a directory", "o caminho escolhido é uma pasta"},
        {"vanished folder", folder.filePath("sumiu/x.csv"), "No such file or directory",
         "a pasta não existe"},
        {"disk full", folder.filePath("x.csv"), qt_error_string(ENOSPC),
         "não há espaço livre no disco"},
        {"no permission", folder.filePath("x.csv"), qt_error_string(EACCES),
         "sem permissão para gravar nesse local"},
        {"read-only", folder.filePath("x.csv"), qt_error_string(EROFS),
         "sem permissão para gravar nesse local"},
        {"input/output", folder.filePath("x.csv"), "Input/output error",
         "erro de gravação: falha de entrada e saída no dispositivo (Input/output error)"},
        {"not a folder", folder.filePath("x.csv"), qt_error_string(ENOTDIR),
         "erro de gravação: uma parte do caminho não é uma pasta (" + qt_error_string(ENOTDIR) +
             ")"},
        {"unknown", folder.filePath("x.csv"), "Something odd", "erro de gravação (Something odd)"},
    };
    for (const auto& c : cases) {
        // The known causes are put in plain words alone. The less common ones keep the system's
        // text in brackets, and an unknown text such as "Something odd" is passed on there without
        // an explanation.
        EXPECT_EQ(saveFailureReason(c.path, c.systemError), c.reason) << c.name;
    }
}

}  // namespace
}  // namespace qlx::ui::shell_testing
