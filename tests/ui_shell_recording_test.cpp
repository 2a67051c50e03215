// Stopping a recording: the question for a path and the file written there.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "held_tiny_disk.h"
#include "passing_notice.h"
#include "question_box.h"
#include "recording_journal.h"
#include "save_record.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// Follows a recording from the record button to the CSV file on disk. The shell tests stop a
// recording, call the callback queued in `pendingSaves` with a path as if the user had chosen it,
// answer whatever lands in `questions` by button index, and compare the bytes written. The
// ShellSaveTest cases skip the shell and call writeChartRecord, the real file dialogs or the
// message box directly. fileBytes gives an empty array both for an empty file and for one that
// cannot be opened, so the tests compare with known content.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ShellTest, StoppingWritesTheRecordedTableToTheChosenPathEvenAfterANewStart) {
    // The comma and the quotes force CSV quoting: Forno, "A" has to be written as "Forno, ""A""",
    // with the field quoted and the inner quotes doubled.
    BoardConfig named;
    named.name = "Forno, \"A\"";
    board->setConfig(named);
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    QPushButton* record = home->topMenu()->recordButton();

    // This click starts the recording; the two ticks then add one row each, so the table has 3
    // rows with its header.
    record->click();
    board->setLiveValue(50.0);
    tick();
    board->setLiveValue(101.0);
    tick();
    // Taken before the stop, because the next start replaces the table in deviceState() and the
    // expected times could no longer be read from it.
    const CsvTable recorded = deviceState().tabelaCSV.rows();
    ASSERT_EQ(recorded.size(), 3);
    record->click();
    ASSERT_EQ(pendingSaves.size(), 1U);
    EXPECT_EQ(record->text(), QStringLiteral("Iniciar Registro"));

    // A new recording while the question is open must not change what gets saved.
    record->click();
    // One tick into the second recording gives 2 rows, the header and one sample. The first save
    // must still write its own 3 rows.
    tick();
    EXPECT_EQ(deviceState().tabelaCSV.size(), 2);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The path has no extension; the save adds ".csv", which is why the file is read back as
    // dados.csv.
    pendingSaves.front()(folder.filePath(QStringLiteral("dados")));
    // Lines are parted by CRLF with none after the last. The times come from the recorded rows
    // since they depend on the clock. The last column follows 4 + 16 × value / 100: 50.0 gives
    // 12.000 and 101.0 gives 20.160, so a value above 100 is not clamped.
    const QByteArray expected =
        "Placa,Tempo,Indicacao,Retransmissao\r\n"
        "\"Forno, \"\"A\"\"\"," +
        recorded[1][1].toUtf8() +
        ",50.0,12.000\r\n"
        "\"Forno, \"\"A\"\"\"," +
        recorded[2][1].toUtf8() + ",101.0,20.160";
    EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("dados.csv"))), expected);
    // Where it went is said over the window, which stays free to use.
    const auto* notice = app->window()->findChild<PassingNotice*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->fullText(),
              QStringLiteral("Registro salvo em: ") + folder.filePath(QStringLiteral("dados.csv")));
    // Mouse events pass through the notice to the widgets under it; without this attribute it
    // would block whatever it covers while it is up.
    EXPECT_TRUE(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A long path is elided in the middle so the line fits the window; the notice goes by itself.
TEST(PassingNoticeTest, FitsTheWindowAndGoesByItself) {
    QWidget window;
    window.resize(1024, 768);
    PassingNotice notice(&window, 10);
    // 300 characters are far wider than the 1024 pixel window, so the text has to be shortened to
    // fit.
    const QString path = QStringLiteral("/home/tecnico/") + QString(300, QLatin1Char('x'));
    notice.showText(QStringLiteral("Registro salvo em: ") + path);
    // The window is never shown, so isVisible() would be false whatever the notice does.
    // isVisibleTo() asks whether it would appear if its parent did.
    EXPECT_TRUE(notice.isVisibleTo(&window));
    EXPECT_LE(notice.width(), 1024);
    // U+2026 is the ellipsis put where text was cut; the whole path stays readable in the tooltip.
    EXPECT_TRUE(notice.text().contains(QChar(0x2026))) << notice.text().toStdString();
    EXPECT_EQ(notice.toolTip(), notice.fullText());
    // qWaitFor runs the event loop while it waits, which the notice needs in order to hide without
    // another call from the test.
    EXPECT_TRUE(QTest::qWaitFor([&notice] { return !notice.isVisibleTo(notice.parentWidget()); }));
}

// Started and stopped with no tick between, the table holds its header row alone. That is still
// offered for saving and is written as one line without a line end.
TEST_F(ShellTest, StoppingBeforeAnyTickSavesTheHeaderAlone) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    home->topMenu()->recordButton()->click();
    ASSERT_EQ(pendingSaves.size(), 1U);
    QTemporaryDir folder;
    // The extension check minds upper and lower case: "r.CSV" does not count as ending in ".csv"
    // and becomes "r.CSV.csv".
    pendingSaves.front()(folder.filePath(QStringLiteral("r.CSV")));
    EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("r.CSV.csv"))),
              QByteArray("Placa,Tempo,Indicacao,Retransmissao"));
}

// The name typed is checked only once ".csv" is added: "dados" must not silently replace
// "dados.csv". "Voltar" brings the dialog back; only "Substituir" replaces the file.
TEST_F(ShellTest, ANameThatBecomesAnExistingFileAsksBeforeReplacingIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("dados.csv"));
    {
        // The inner scope closes the file, so its bytes are on disk before the shell looks for it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("registro anterior");
    }
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    tick();
    const CsvTable recorded = deviceState().tabelaCSV.rows();
    home->topMenu()->recordButton()->click();
    ASSERT_EQ(pendingSaves.size(), 1U);

    // "dados" turns into the existing dados.csv, so the callback must stop at a question and write
    // nothing yet.
    pendingSaves.back()(folder.filePath(QStringLiteral("dados")));
    ASSERT_EQ(questions.size(), 1U);
    const Question& overwrite = questions.back().question;
    EXPECT_EQ(overwrite.buttons,
              (QStringList{QStringLiteral("Substituir"), QStringLiteral("Voltar")}));
    // Buttons are numbered in the order of `buttons`: 0 is "Substituir", 1 is "Voltar". Both Enter
    // and Escape therefore lead to the answer that keeps the old file.
    EXPECT_EQ(overwrite.defaultButton, 1);
    EXPECT_EQ(overwrite.escapeButton, 1);
    EXPECT_TRUE(overwrite.text.contains(existing)) << overwrite.text.toStdString();
    EXPECT_EQ(fileBytes(existing), QByteArray("registro anterior"));

    questions.back().answer(1);  // Voltar
    // Going back queues a second request for a path instead of dropping the recording, which by
    // now is in no file.
    ASSERT_EQ(pendingSaves.size(), 2U) << "the save dialog did not come back";
    EXPECT_EQ(fileBytes(existing), QByteArray("registro anterior"));

    // The full name is given this time, and the question still comes: the shell does not count on
    // the file dialog having asked.
    pendingSaves.back()(existing);
    ASSERT_EQ(questions.size(), 2U);
    questions.back().answer(0);  // Substituir
    EXPECT_EQ(fileBytes(existing), csvText(recorded));
    // The count stays at 2, since a save that succeeds must not open the dialog a third time.
    EXPECT_EQ(pendingSaves.size(), 2U);
}

TEST(ShellSaveTest, FailedWriteIsReportedAndLeavesTheOldFile) {
    QTemporaryDir folder;
    const CsvTable table{{"Placa", "Tempo", "Indicacao", "Retransmissao"}};
    // Starts as true so that the check below fails if the call never reports its failure.
    bool written = true;
    const QStringList lines = consoleLinesOf([&] {
        // The folder "missing" does not exist, so the file cannot be created there.
        written = writeChartRecord(folder.filePath(QStringLiteral("missing/dados.csv")), table);
    });
    EXPECT_FALSE(written);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Failed to save the record to ")))
        << lines[0].toStdString();

    // A write that succeeds replaces the file whole.
    const QString path = folder.filePath(QStringLiteral("old.csv"));
    // The old text is longer than the new header line; a write that did not truncate or replace
    // the file would leave its tail behind.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a much longer old content that must not survive");
    old.close();
    EXPECT_TRUE(writeChartRecord(path, table));
    EXPECT_EQ(fileBytes(path), QByteArray("Placa,Tempo,Indicacao,Retransmissao"));
}

// Run in the tiny disk's child: a record there before the disk is made full or read-only.
void prepareOldRecord(const std::string& folder) {
    FILE* old = std::fopen((folder + "/dados.csv").c_str(), "w");
    // A failure here is not reported by itself. It shows later, when a test compares dados.csv
    // with "registro anterior".
    if (old != nullptr) {
        std::fputs("registro anterior", old);
        std::fclose(old);
    }
}

CsvTable tableOf(int samples) {
    // The header comes on top of the samples, so tableOf(2) has 3 rows. The sample rows are all
    // alike because only the size of the table matters.
    CsvTable table{csvHeaderRow()};
    for (int i = 0; i < samples; ++i) {
        table.append({QStringLiteral("QLX Demo"), QStringLiteral("14:30:5"), QStringLiteral("50.0"),
                      QStringLiteral("12.000")});
    }
    return table;
}

// Two samples make a file of under 100 bytes, which can stay in a write buffer until it is flushed
// or closed. 3000 samples at 30 bytes a line come to about 90 kB, too much to wait that long. The
// failure has to be noticed in both cases, with the same reason.
TEST(ShellSaveTest, AFullOrReadOnlyDiskFailsWithItsReasonWhateverTheTablesSize) {
    const struct {
        const char* name;
        TinyDiskState state;
        int samples;
        QString reason;
    } cases[] = {
        {"full, short recording", TinyDiskState::full, 2, "não há espaço livre no disco"},
        {"full, long recording", TinyDiskState::full, 3000, "não há espaço livre no disco"},
        {"read-only, short recording", TinyDiskState::readOnly, 2,
         "sem permissão para gravar nesse local"},
        {"read-only, long recording", TinyDiskState::readOnly, 3000,
         "sem permissão para gravar nesse local"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a disk of its own, holding the old record before it turns full or
        // read-only.
        const HeldTinyDisk disk(c.state, prepareOldRecord);
        QLX_REQUIRE_TINY_DISK(disk.status());
        const QString path = disk.path(QStringLiteral("dados.csv"));
        bool written = true;
        QString reason;
        const QStringList lines =
            consoleLinesOf([&] { written = writeChartRecord(path, tableOf(c.samples), &reason); });
        EXPECT_FALSE(written);
        EXPECT_EQ(reason, c.reason);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Failed to save the record to ") + path))
            << lines[0].toStdString();
        // The old record must survive the failure, which rules out truncating dados.csv before the
        // new content is known to be written.
        EXPECT_EQ(fileBytes(path), QByteArray("registro anterior"));
    }
}

TEST_F(ShellTest, AShortRecordingSavedToAFullDiskBringsTheDialogBackAndKeepsItsJournal) {
    const HeldTinyDisk disk(TinyDiskState::full, prepareOldRecord);
    QLX_REQUIRE_TINY_DISK(disk.status());
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    tick();
    tick();
    home->topMenu()->recordButton()->click();
    const QString journalFolder = dataFolder.filePath(QStringLiteral("qlx4200-toolkit"));
    const QStringList journals = RecordingJournal::journalsIn(journalFolder);
    ASSERT_EQ(journals.size(), 1);
    // Read from the journal on disk and not from memory: the header and the two ticks make 3 rows.
    // Every later save is compared with this table.
    const CsvTable recorded = readRecordingJournalFile(journals.front()).table;
    ASSERT_EQ(recorded.size(), 3);

    ASSERT_EQ(pendingSaves.size(), 1U);
    // The disk already has a dados.csv, so the replace question comes first and the write is tried
    // only after its answer.
    pendingSaves.back()(disk.path(QStringLiteral("dados")));
    ASSERT_EQ(questions.size(), 1U);
    ASSERT_EQ(questions.back().question.title, QStringLiteral("Substituir arquivo"));
    // The write fails inside this call. consoleLinesOf takes the line it prints, which another
    // test checks.
    consoleLinesOf([&] { questions.back().answer(0); });  // Substituir
    ASSERT_EQ(questions.size(), 2U);
    const Question& message = questions.back().question;
    EXPECT_TRUE(message.warning);
    EXPECT_TRUE(message.text.contains(QStringLiteral("não há espaço livre no disco")))
        << message.text.toStdString();
    EXPECT_EQ(fileBytes(disk.path(QStringLiteral("dados.csv"))), QByteArray("registro anterior"));
    questions.back().answer(0);  // OK
    ASSERT_EQ(pendingSaves.size(), 2U) << "the save dialog did not come back";
    // No file holds the table yet, so its journal must stay until a save succeeds.
    EXPECT_EQ(RecordingJournal::journalsIn(journalFolder), journals);

    // Saved elsewhere, the same table is written and its journal goes.
    QTemporaryDir elsewhere;
    pendingSaves.back()(elsewhere.filePath(QStringLiteral("dados")));
    EXPECT_EQ(fileBytes(elsewhere.filePath(QStringLiteral("dados.csv"))), csvText(recorded));
    // The journal may go a little after the save returns, so the event loop runs until the folder
    // is empty instead of being checked at once.
    EXPECT_TRUE(
        processEventsUntil([&] { return RecordingJournal::journalsIn(journalFolder).isEmpty(); }));
}

TEST(ShellSaveTest, DialogAsksWithoutLockingTheWindow) {
    QWidget window;
    window.show();
    QStringList answers;
    fileDialogPathChooser(&window, [&](const QString& path) { answers.append(path); });
    // The dialog is found as a child of the window, and this works right after the call because
    // the chooser returns without waiting for an answer.
    QFileDialog* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(),
              QStringLiteral("Por favor, selecione ou crie um arquivo de saída:"));
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Qt's own overwrite check is off because it would see the name as typed, before ".csv" is
    // added. The shell asks its own question once the final name is known.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->nameFilters().size(), 1);
    EXPECT_TRUE(dialog->nameFilters().constFirst().contains(QStringLiteral("*.csv")));
    EXPECT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(
        dialog->selectedFiles().constFirst().endsWith(QStringLiteral("Registro_Gráfico.csv")));

    // Cancelling answers once, with no path.
    dialog->reject();
    // Removes the dismissed dialog now; otherwise the next findChild could return it instead of
    // the new one.
    flushDeletions();
    EXPECT_EQ(answers, QStringList{QString()});

    QTemporaryDir folder;
    answers.clear();
    fileDialogPathChooser(&window, [&](const QString& path) { answers.append(path); });
    dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(folder.filePath(QStringLiteral("saida.csv")));
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. It is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(answers, QStringList{folder.filePath(QStringLiteral("saida.csv"))});
    flushDeletions();
}

// The history's export and the report propose the board's own name, the report with its time so
// that a second report on a bench is a new file; the real dialog shows both texts.
TEST(ShellSaveTest, ExportAndReportDialogsProposeTheBoardsNamedFiles) {
    // 02:48:05 UTC on 3 March is 23:48:05 on 2 March in São Paulo, so a name built from the UTC
    // date would show 20260303 and fail.
    const QDateTime now(QDate(2026, 3, 3), QTime(2, 48, 5), QTimeZone::utc());
    const QTimeZone saoPaulo("America/Sao_Paulo");
    // A slash cannot be part of a file name: it becomes "_" in the proposed name, while the title
    // keeps the serial number as it is.
    const SaveDialog history = historyExportDialog(QStringLiteral("KV42/01"), now, saoPaulo);
    EXPECT_EQ(history.title, QStringLiteral("Exportar o histórico da placa KV42/01 (CSV)"));
    EXPECT_EQ(history.proposedName, QStringLiteral("Historico_KV42_01_20260302.csv"));
    EXPECT_EQ(history.extension, QStringLiteral("csv"));
    // U+202E reverses the direction of the text after it, which could disguise the name. The title
    // shows U+FFFD in its place and the file name "_", which explains the two underscores before
    // the date.
    const SaveDialog report =
        reportSaveDialog(QStringLiteral("KV420012345678\u202E"), now, saoPaulo);
    EXPECT_EQ(report.title,
              QStringLiteral("Salvar o relatório da placa KV420012345678\uFFFD (PDF)"));
    EXPECT_EQ(report.proposedName, QStringLiteral("Relatorio_KV420012345678__20260302-234805.pdf"));
    EXPECT_EQ(report.extension, QStringLiteral("pdf"));

    QWidget window;
    window.show();
    fileDialogPathChooserFor(&window, report, [](const QString&) {});
    QFileDialog* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), report.title);
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith(report.proposedName));
    dialog->reject();
    flushDeletions();
}

// A label takes its first letter that no other label uses. "Sair" after "Salvar" finds S taken and
// gets the a. Keys already marked count first, even on a later label: "Sim" gives way to "&Salvar"
// and gets the i.
TEST(ShellSaveTest, EveryAnswerButtonGetsAnAltLetterOfItsOwn) {
    const struct {
        QStringList labels;
        QStringList keyed;
    } cases[] = {
        {{"Salvar", "Descartar", "Voltar"}, {"&Salvar", "&Descartar", "&Voltar"}},
        {{"Salvar todos", "Descartar todos", "Um por um"},
         {"&Salvar todos", "&Descartar todos", "&Um por um"}},
        {{"Salvar", "Sair"}, {"&Salvar", "S&air"}},  // the next free letter
        {{"Sim", "&Salvar"}, {"S&im", "&Salvar"}},   // a key already given is kept
        {{"OK"}, {"&OK"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withAccessKeys(c.labels), c.keyed) << c.labels.join(',').toStdString();
    }
}

TEST(ShellSaveTest, MessageBoxQuestionsAnswerWithTheButtonChosenAndEscapeWithTheSafeOne) {
    QWidget window;
    window.show();
    Question question;
    question.title = QStringLiteral("Descartar registro");
    question.text = QStringLiteral("O registro de 2 amostras não foi salvo.");
    question.buttons = {QStringLiteral("Descartar"), QStringLiteral("Voltar")};
    question.defaultButton = 1;
    question.escapeButton = 1;
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        // A list and not a single value, so that a box answering twice, or not at all, fails the
        // comparison below.
        QList<int> answers;
        messageBoxAsker(&window, question, [&](int button) { answers.append(button); });
        auto* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), question.title);
        EXPECT_EQ(box->text(), question.text);
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&Voltar"));
        if (escape) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            // The button is looked up by its label, access key included, because the box may list
            // its buttons in an order other than the question's.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("&Descartar")) {
                    button->click();
                }
            }
        }
        flushDeletions();
        // Escape gives the index of escapeButton, 1, and the click on "&Descartar" gives 0. The
        // box must also be gone by then, or the next pass would find the old one.
        EXPECT_EQ(answers, QList<int>{escape ? 1 : 0});
        EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
    }

    // The question before closing holds the window until it is answered.
    question.locksWindow = true;
    // With locksWindow set the box is window modal: it blocks its parent window, and the call
    // still returns before there is an answer.
    messageBoxAsker(&window, question, [](int /*button*/) {});
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->close();
    flushDeletions();
}

}  // namespace
}  // namespace qlx::ui::shell_testing
