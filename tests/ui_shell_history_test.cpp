// The desktop tool's history: a save is recorded, with its profile when one was opened,
// "Histórico" shows and exports this board's writes, and a past configuration as found is
// written back as a profile is applied and verified.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <optional>
#include <thread>

#include "board_config_page.h"
#include "board_report.h"
#include "config_profile.h"
#include "device_config_state.h"
#include "history_dialog.h"
#include "history_service.h"
#include "history_texts.h"
#include "stalled_server.h"
#include "throwaway_postgres.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// Opens the history box and waits for its first page.
HistoryDialog* loadedHistory(HomePage* page) {
    // The read starts here and runs while events are processed, so the table must not be looked at
    // before loading() turns false. A wait that runs out is only a non-fatal failure: the caller
    // still gets the dialog, with whatever it holds by then.
    HistoryDialog* dialog = page->showHistory();
    EXPECT_TRUE(processEventsUntil([dialog] { return !dialog->loading(); }));
    return dialog;
}

// Saves go through the configuration page as a user's would, and keptWrites() then reads the
// history file through a History of its own, so a test can compare what the box shows with what
// was really stored.
class HistoryShellTest : public ShellTest {
  protected:
    // Returns null, with a failure recorded, when start-up ended on another page; each test
    // asserts on the result before using it. EXPECT is used because gtest's ASSERT macros return
    // without a value and so need a void function.
    HomePage* home() {
        start();
        auto* page = shown<HomePage>();
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            // Takes out the pause belonging to a send, so that the tests wait only for the
            // simulated board's replies.
            page->configPage()->setSendDelay(std::chrono::milliseconds(0));
        }
        return page;
    }

    // Puts `values` into the configuration page's edits and saves them, and waits for the board.
    static void save(HomePage* page, const FieldValues& values) {
        // A failed ASSERT in this helper leaves the helper only; the calling test goes on, which
        // is why the tests check the device state or the stored writes afterwards.
        const QuietConsole quiet;
        // The two empty members stand for "no profile file": a write saved this way is stored with
        // an empty profile name and hash.
        ASSERT_TRUE(page->configPage()->applyAndSave(ConfigProfile{values, {}, {}}, true));
        ASSERT_TRUE(processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); }));
    }

    // The writes the history file holds, newest first.
    [[nodiscard]] QList<history::StoredWrite> keptWrites() const {
        // The empty server URL keeps this reader local. It opens the same file the running
        // application uses, and an empty filter asks for the writes of every board.
        history::History history({historyPath(), QString(), {}, {}});
        QString problem;
        QList<history::StoredWrite> writes = history.writes({}, &problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return writes;
    }
};

// One save changes two fields, its restore is first cancelled and then confirmed, and the
// resulting two writes are checked in the file, in the box and in the exported CSV. The order
// matters: the later row and line counts build on exactly these two writes.
TEST_F(HistoryShellTest, ASaveIsRecordedShownNewestFirstExportedAndItsAsFoundRestored) {
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    // Copied before anything is saved: it is the "as found" state that the question must propose
    // and that the board must hold again at the end.
    const FieldValues original = state::boardConfiguration(deviceState());
    FieldValues changed = original;
    changed[BoardField::offset] = 3.5;
    changed[BoardField::name] = QStringLiteral("Estufa");
    save(page, changed);
    EXPECT_EQ(deviceState().offsetPLACA, 3.5);

    HistoryDialog* dialog = loadedHistory(page);
    // The table has a row for each field of a write, not for each write: one save of offset and
    // name gives two rows. Column 1 is the field, column 2 the value before and column 3 the value
    // sent.
    ASSERT_EQ(dialog->table()->rowCount(), 2);
    EXPECT_EQ(dialog->table()->item(0, 1)->text(), QStringLiteral("Offset"));
    EXPECT_EQ(dialog->table()->item(0, 3)->text(), QStringLiteral("3.5"));
    EXPECT_EQ(dialog->table()->item(1, 3)->text(), QStringLiteral("Estufa"));
    auto* restore = dialog->findChild<QPushButton*>(QStringLiteral("historyRestoreButton"));
    EXPECT_FALSE(restore->isEnabled());
    // Selecting one row picks the whole write it belongs to: the row is the offset's, yet the
    // question below lists the name as well.
    dialog->table()->selectRow(0);
    ASSERT_TRUE(restore->isEnabled());
    // Forgets the frames of the first save, so that the check after "Cancelar" sees only what the
    // restore itself might have sent.
    board->clearReceivedFrames();
    restore->click();
    // Nothing goes to the board before the changes were seen, field by field.
    ASSERT_EQ(listQuestions.size(), 1U);
    // A reference into listQuestions. It ends when the vector is exchanged below, so all checks on
    // the question come before the answer.
    const ListQuestion& asked = listQuestions.front().question;
    // Each row reads field, value now, value to be written back: for the offset, 3.5 and then the
    // original's text.
    EXPECT_EQ(
        asked.rows,
        (QList<QStringList>{{QStringLiteral("Offset"), QStringLiteral("3.5"),
                             history::shownText(BoardField::offset, original[BoardField::offset])},
                            {fieldLabel(BoardField::name), QStringLiteral("Estufa"),
                             original.get<QString>(BoardField::name)}}));
    EXPECT_EQ(asked.buttons,
              (QStringList{QStringLiteral("Restaurar"), QStringLiteral("Cancelar")}));
    // Gives a send that was merely queued the chance to start; without this pass the next check
    // could succeed too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->configPage()->envioEmAndamento());
    // "Cancelar" writes nothing and leaves the box open to choose again.
    std::exchange(listQuestions, {}).front().answer(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->configPage()->envioEmAndamento());
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_EQ(deviceState().offsetPLACA, 3.5);
    ASSERT_TRUE(dialog->isVisible());
    restore->click();
    // The first question was taken out by std::exchange, so a count of one here means that the
    // second click asked anew.
    ASSERT_EQ(listQuestions.size(), 1U);
    {
        const QuietConsole quiet;
        // Answers are indexes into the question's buttons: 0 is "Restaurar", 1 was "Cancelar". The
        // list is emptied before the callback runs, so a question asked from inside it would land
        // in a fresh vector.
        std::exchange(listQuestions, {}).front().answer(0);
        ASSERT_TRUE(processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); }));
    }
    EXPECT_EQ(deviceState().offsetPLACA, original.get<double>(BoardField::offset));
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), original.get<QString>(BoardField::name));
    // Written back as a profile named after the write it undoes, and verified.
    const QList<history::StoredWrite> writes = keptWrites();
    // The save and the confirmed restore; the cancelled attempt left no entry. Newest first, so
    // first() is the restore and last() the save it undoes.
    ASSERT_EQ(writes.size(), 2);
    const history::WriteRecord& restored = writes.first().record;
    EXPECT_EQ(restored.profileName,
              QStringLiteral("como-encontrado-%1.json").arg(writes.last().uuid));
    // A SHA-256 written in hexadecimal has 64 characters. The restore carries one although the
    // test never opened a profile file.
    EXPECT_EQ(restored.profileSha256.size(), 64);
    EXPECT_TRUE(writes.last().record.profileName.isEmpty());
    ASSERT_EQ(restored.fields.size(), 2);
    for (const history::FieldWrite& field : restored.fields) {
        EXPECT_TRUE(field.acknowledged && field.verified) << fieldIndex(field.field);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(field.readBack.has_value());
        EXPECT_EQ(*field.readBack, field.sent);
    }
    // Closes the circle over the whole configuration, not just the two changed fields: what the
    // restore left equals what the first save had found.
    EXPECT_EQ(restored.asLeft, writes.last().record.asFound);

    flushDeletions();
    dialog = loadedHistory(page);
    // Two writes of two fields each. The 3.5 that stood in column 3 as the value sent is now in
    // column 2 of the top row, as the value the restore replaced.
    ASSERT_EQ(dialog->table()->rowCount(), 4);
    EXPECT_EQ(dialog->table()->item(0, 2)->text(), QStringLiteral("3.5")) << "newest first";
    // The recorded dialogs pile up over a test, so they are emptied to make the counts below speak
    // of the export alone.
    pendingSaves.clear();
    proposedSaves.clear();
    dialog->findChild<QPushButton*>(QStringLiteral("historyExportButton"))->click();
    ASSERT_EQ(pendingSaves.size(), 1U);
    ASSERT_EQ(proposedSaves.size(), 1U);
    const QString serial = QString::fromLatin1(board->config().serialNumber);
    EXPECT_EQ(proposedSaves.back().title,
              QStringLiteral("Exportar o histórico da placa %1 (CSV)").arg(serial));
    EXPECT_EQ(proposedSaves.back().proposedName,
              QStringLiteral("Historico_%1_%2.csv")
                  .arg(serial, QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    // Plays the user choosing a name without a suffix; the file is then expected under the same
    // name with .csv. It is read straight away, so the export has to be finished when the callback
    // returns.
    pendingSaves.front()(dataFolder.filePath(QStringLiteral("historico")));
    QFile csv(dataFolder.filePath(QStringLiteral("historico.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // The header and one line for each of the four table rows. A line break at the end of the file
    // would make split() return a sixth, empty piece.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).startsWith("Hora (UTC),"));
    EXPECT_TRUE(lines.at(1).contains(",Offset,3.5,"));
}

// The board's own digits, though they look the same rounded: an offset of 1.25 on a sensor
// shown with one decimal is 1.3 on the page. Saving 1.3 sends it, the history keeps 1.25 as
// found, and restoring that writes 1.25 back.
TEST_F(HistoryShellTest, ARestoreWritesBackTheBoardsOwnDigits) {
    // Set before the application starts, so that its first reading of the board already meets
    // 1.25.
    BoardConfig config;
    config.offset = 1.25F;
    board->setConfig(config);
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(deviceState().offsetPLACA, 1.3);
    FieldValues changed = state::boardConfiguration(deviceState());
    // The same number the page already shows. A comparison of rounded values would find nothing to
    // send; the save goes out because the board's own digits differ.
    changed[BoardField::offset] = 1.3;
    board->clearReceivedFrames();
    save(page, changed);
    ASSERT_FALSE(board->receivedFrames().isEmpty());
    // The frame carries the bits of the 32-bit float in hexadecimal: 1.3F is 3FA66666, while the
    // board's 1.25F is 3FA00000.
    EXPECT_EQ(board->receivedFrames().first(), QByteArray("(D3FA66666)"));
    EXPECT_EQ(board->config().offset, 1.3F);
    const QList<history::StoredWrite> saved = keptWrites();
    ASSERT_EQ(saved.size(), 1);
    // A value is kept as a pair, exact digits and shown text. The text alone would say 1.3 both
    // before and after this save; the digits are what allow 1.25 to be restored.
    EXPECT_EQ(saved.first().record.asFound.at(fieldIndex(BoardField::offset)),
              (history::ValueTexts{QStringLiteral("3FA00000"), QStringLiteral("1.3")}));

    HistoryDialog* dialog = loadedHistory(page);
    dialog->table()->selectRow(0);
    // Needed for first() below to be the restore's frame and not the one from the save.
    board->clearReceivedFrames();
    {
        const QuietConsole quiet;
        dialog->findChild<QPushButton*>(QStringLiteral("historyRestoreButton"))->click();
        // The page shows 1.3 either way; the question names the digits that go out.
        ASSERT_EQ(listQuestions.size(), 1U);
        EXPECT_EQ(listQuestions.front().question.rows,
                  (QList<QStringList>{
                      {QStringLiteral("Offset"), QStringLiteral("1.3"), QStringLiteral("1.25")}}));
        std::exchange(listQuestions, {}).front().answer(0);
        ASSERT_TRUE(processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); }));
    }
    ASSERT_FALSE(board->receivedFrames().isEmpty());
    EXPECT_EQ(board->receivedFrames().first(), QByteArray("(D3FA00000)"));
    // Exact comparison is sound here: 1.25 has an exact binary form and the board received its
    // very bits.
    EXPECT_EQ(board->config().offset, 1.25F);
}

// Two saves in a row, the first from an opened profile file and the second from typed values, show
// that the file's name and hash go with its own save and do not stick to the next.
TEST_F(HistoryShellTest, AnOpenedProfilesSaveIsRecordedWithItsFileNameAndSha256) {
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    FieldValues values = state::boardConfiguration(deviceState());
    // The only value in the profile that differs from the board, which is why a single field is
    // expected in the stored write further down.
    values[BoardField::rangeMaximum] = 80.0;
    // The bytes are kept in a variable because the expected hash is taken over the file exactly as
    // written, indentation included, and not over the values it holds.
    const QByteArray document =
        QJsonDocument(profileJson(values, ProfileInformation{})).toJson(QJsonDocument::Indented);
    const QString path = dataFolder.filePath(QStringLiteral("estufa.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
    // Closing flushes QFile's buffer; the page opens the path by itself and must find the complete
    // document.
    file.close();
    MenuParteIndicacao* configuration = page->configPage();
    configuration->openProfile(path);
    {
        const QuietConsole quiet;
        // Saved through the button, since openProfile() only fills the edits and applyAndSave()
        // would hand over a profile without its file.
        configuration->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
        ASSERT_TRUE(
            processEventsUntil([configuration] { return !configuration->envioEmAndamento(); }));
    }
    EXPECT_EQ(deviceState().faixaMaximaPLACA, 80.0);
    FieldValues typed = state::boardConfiguration(deviceState());
    typed[BoardField::offset] = 2.0;
    save(page, typed);  // the next save is typed values: no profile

    const QList<history::StoredWrite> writes = keptWrites();
    ASSERT_EQ(writes.size(), 2);
    // Newest first, so the profile's save, made before the typed one, is the last.
    const history::WriteRecord& applied = writes.last().record;
    EXPECT_EQ(applied.profileName, QStringLiteral("estufa.json"));
    EXPECT_EQ(applied.profileSha256,
              QString::fromLatin1(
                  QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex()));
    ASSERT_EQ(applied.fields.size(), 1);
    EXPECT_EQ(applied.fields.first().field, BoardField::rangeMaximum);
    EXPECT_TRUE(applied.fields.first().verified);
    EXPECT_TRUE(writes.first().record.profileName.isEmpty());
    EXPECT_TRUE(writes.first().record.profileSha256.isEmpty());
}

TEST_F(HistoryShellTest, ASaveTheHistoryCannotKeepStillReachesTheBoardAndSaysSo) {
    // The history lives in a subfolder that does not exist yet, and QFile::open() creates no
    // folders.
    QDir().mkpath(QFileInfo(historyPath()).absolutePath());
    QFile file(historyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An SQLite file begins with a fixed header text, so 4096 times 'x' cannot be opened as a
    // database. It has to be in place before home(), because the application opens the history
    // itself.
    file.write(QByteArray(4096, 'x'));
    file.close();
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    auto* notice = page->configPage()->findChild<QLabel*>(QStringLiteral("configNotice"));
    FieldValues changed = state::boardConfiguration(deviceState());
    changed[BoardField::offset] = 4.0;
    save(page, changed);
    // The board comes first: a history that cannot be written neither stops nor undoes the save.
    EXPECT_EQ(deviceState().offsetPLACA, 4.0);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("não entrou no histórico agora")))
        << notice->text().toStdString();
    // The notice must name the file that takes the entry meanwhile: the history's path with
    // .pendentes added.
    EXPECT_TRUE(notice->text().contains(historyPath() + QStringLiteral(".pendentes")))
        << notice->text().toStdString();
}

// A board changed after the save the history keeps: "Relatório…" reads it again, shows what it
// holds beside what the save left, names each change and does not call it verified.
TEST_F(HistoryShellTest, TheReportShowsWhatTheBoardHoldsNowAndWhatChangedSinceTheLastSave) {
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    FieldValues values = state::boardConfiguration(deviceState());
    values[BoardField::offset] = 5.0;
    save(page, values);
    // Copied after the save, so it already holds the offset of 5.0. Handing it back with two other
    // values changes the board behind the application's back, and only a fresh reading can notice.
    BoardConfig changed = board->config();
    changed.offset = 7.0F;
    changed.rangeMaximum = 400.0F;
    board->setConfig(changed);

    page->setStateMenu(1);
    auto* button = page->findChild<QPushButton*>(QStringLiteral("reportButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(pendingReports.size(), 1U);
    // Each report its own file: the board and the time in the proposed name.
    const QString serial = QString::fromLatin1(board->config().serialNumber);
    ASSERT_EQ(proposedSaves.size(), 1U);
    EXPECT_EQ(proposedSaves.back().title,
              QStringLiteral("Salvar o relatório da placa %1 (PDF)").arg(serial));
    // Matched as a pattern because the clock moves on: eight digits of date, a hyphen and six
    // digits of time after the serial number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Relatorio_%1_\\d{8}-\\d{6}\\.pdf$").arg(serial))
                    .match(proposedSaves.back().proposedName)
                    .hasMatch())
        << proposedSaves.back().proposedName.toStdString();
    const QString pdf = dataFolder.filePath(QStringLiteral("placa.pdf"));
    pendingReports.front()(pdf);
    auto* notice = page->findChild<QLabel*>(QStringLiteral("deviceNotice"));
    ASSERT_NE(notice, nullptr);
    // The board is read again before the report is written, so the notice stays empty for a while.
    // Waiting for just any text lets a failure message end the wait too; the check after it tells
    // the two apart.
    ASSERT_TRUE(processEventsUntil([notice] { return !notice->text().isEmpty(); }));
    ASSERT_TRUE(notice->text().startsWith(QStringLiteral("Relatório gravado em")))
        << notice->text().toStdString();

    QProcess pdftotext;
    // "-layout" keeps the columns of one table row on one line, and the final "-" sends the text
    // to standard output.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForStarted() || !pdftotext.waitForFinished(30000)) {
        // A developer's machine without the tool skips the rest, but the build server must not
        // pass without having looked into the PDF.
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            FAIL() << "CI=true and no pdftotext (poppler-utils)";
        }
        GTEST_SKIP() << "no pdftotext (poppler-utils)";
    }
    // simplified() turns each run of blanks and line breaks into one space, so the expected
    // strings need not know the column widths.
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Como deixada Lida agora"))) << text.toStdString();
    // As found, as left by the save, read now: 0.0 before the save, 5.0 saved, 7.0 put on the
    // board since.
    EXPECT_TRUE(text.contains(QStringLiteral("Offset 0.0 5.0 7.0"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Faixa máxima: alterado desde a última gravação registrada "
                                     "(deixado 100.0, lido agora 400.0)")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Aprovada"))) << text.toStdString();
    // The page's own values and edits are left as they were.
    EXPECT_EQ(deviceState().offsetPLACA, 5.0);
}

// Closing the window ends the desktop tool within 2 s whatever the server does: the sender's
// call is interrupted, or left to end by itself. The save reached the board before, and its entry
// waits in the local file until a later run delivers it once.
TEST_F(HistoryShellTest, ClosingTheWindowEndsTheToolWithin2sWhileTheServerStalls) {
    enum class Stall { silentListener, tableLock };
    const struct {
        const char* name;
        Stall stall;
    } cases[] = {{"a listener that never answers", Stall::silentListener},
                 {"a table lock held elsewhere", Stall::tableLock}};
    QLX_START_POSTGRES(server);
    {
        // In a scope of its own so that this connection is closed before the cases begin; opening
        // the server's database is what creates the tables.
        history::HistoryDatabase schema;  // the tables the lock is held on
        ASSERT_EQ(schema.openServer(*history::parseServerUrl(server->url()).address), QString());
    }
    // Goes up by one in each case, giving 7.0 and then 8.0. The board is shared by both cases, so
    // a repeated value would be no change and would leave no entry to deliver.
    double offset = 6.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop and destroyed at its end, after the application is gone: the
        // stall therefore lasts through the whole close, and the lock is free again before the
        // final delivery.
        std::optional<SilentListener> silent;
        std::optional<HeldTableLock> lock;
        if (c.stall == Stall::silentListener) {
            silent.emplace();
        } else {
            lock.emplace(*server);
            ASSERT_TRUE(lock->held()) << lock->problem().toStdString();
        }
        AppConfig stalled = config();
        // Both cases use the same local history file; only the server differs. The entry made
        // against the silent listener can thus be delivered to the real server later.
        stalled.historyServerUrl = silent ? silent->url() : server->url();
        app = std::make_unique<MyApp>(stalled);
        {
            const QuietConsole quiet;
            app->show();
            processEventsUntil(
                [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
        }
        auto* page = shown<HomePage>();
        ASSERT_NE(page, nullptr);
        page->configPage()->setSendDelay(std::chrono::milliseconds(0));
        FieldValues changed = state::boardConfiguration(deviceState());
        offset += 1.0;
        changed[BoardField::offset] = offset;
        save(page, changed);
        EXPECT_EQ(deviceState().offsetPLACA, offset);
        // The sender is held by the stall when the window closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QElapsedTimer closing;
        closing.start();
        {
            const QuietConsole quiet;
            EXPECT_TRUE(app->window()->close());
            // Destroying the application belongs to the measured time, since a sender still busy
            // could hold it up here as well as in close().
            app.reset();
        }
        EXPECT_LT(closing.elapsed(), 2000);
    }
    // Stands for the next run of the tool: the same local file, now with a server that answers,
    // and a wait of 50 ms so that the test need not sit through a longer one.
    history::History later({historyPath(), server->url(), std::chrono::milliseconds(50), {}});
    QElapsedTimer timer;
    timer.start();
    // Sleeping is enough, without processing events, as the sender works on its own thread. The 20
    // s limit turns a delivery that never comes into a failure and not a hang.
    while (later.waitingEntries() != 0 && timer.elapsed() < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(later.waitingEntries(), 0);
    // Total and distinct entries, one from each case. An entry sent again after an interrupted
    // call would show as a larger first number, such as 3|2.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                         "history_entries"))
                  .toStdString(),
              "2|2");
}

}  // namespace
}  // namespace qlx::ui::shell_testing

namespace qlx::ui::shell_testing {
namespace {

TEST_F(ShellTest, TheReportButtonSavesAPdfWhereChosen) {
    start();
    auto* page = shown<HomePage>();
    ASSERT_NE(page, nullptr);
    page->setStateMenu(1);
    auto* button = page->findChild<QPushButton*>(QStringLiteral("reportButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Relatório…"));
    button->click();
    ASSERT_EQ(pendingReports.size(), 1U);
    // Chosen without a suffix; the file is looked for as placa.pdf below.
    pendingReports.front()(dataFolder.filePath(QStringLiteral("placa")));
    auto* notice = page->findChild<QLabel*>(QStringLiteral("deviceNotice"));
    ASSERT_NE(notice, nullptr);
    // Written once the board has been read afresh.
    ASSERT_TRUE(processEventsUntil([notice] { return !notice->text().isEmpty(); }));
    QFile pdf(dataFolder.filePath(QStringLiteral("placa.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Relatório gravado em")));
}

}  // namespace
}  // namespace qlx::ui::shell_testing

namespace qlx::ui::shell_testing {
namespace {

// A server that cannot be reached: the save still goes through, its entry waits in the local
// file, and the configuration page says so once.
TEST_F(ShellTest, TheWindowSaysOnceThatTheHistoryWaitsForTheServer) {
    AppConfig unreachable = config();
    unreachable.historyServerUrl = QStringLiteral("postgresql://bancada@127.0.0.1:1/historico");
    // Built by hand because start() takes config() unchanged and has no place for a server URL.
    app = std::make_unique<MyApp>(unreachable);
    {
        const QuietConsole quiet;
        app->show();
        processEventsUntil(
            [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
    }
    auto* page = shown<HomePage>();
    ASSERT_NE(page, nullptr);
    MenuParteIndicacao* configuration = page->configPage();
    configuration->setSendDelay(std::chrono::milliseconds(0));
    auto* notice = configuration->findChild<QLabel*>(QStringLiteral("configNotice"));
    ASSERT_NE(notice, nullptr);
    FieldValues changed = state::boardConfiguration(deviceState());
    changed[BoardField::offset] = 6.0;
    {
        const QuietConsole quiet;
        ASSERT_TRUE(configuration->applyAndSave(ConfigProfile{changed, {}, {}}, true));
        ASSERT_TRUE(
            processEventsUntil([configuration] { return !configuration->envioEmAndamento(); }));
    }
    // Checked before the notice: the save completes whether or not the server can be reached.
    EXPECT_EQ(deviceState().offsetPLACA, 6.0);
    // The sender's pass after the save finds the server away.
    ASSERT_TRUE(processEventsUntil([notice] {
        // isVisibleTo() asks whether the label would show along with its window, so text set on a
        // label that is still hidden does not count.
        return notice->isVisibleTo(notice->window()) &&
               notice->text().contains(QStringLiteral("esperando o servidor"));
    })) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(
        QStringLiteral("1 entrada aguarda neste computador e será enviada")));
}

// The configuration page names a mistyped URL without its password, and says once that the
// history travels to another computer without verified encryption when the URL lowers it.
TEST_F(ShellTest, TheWindowMasksAPasswordAndSaysWhenTheHistoryTravelsUnverified) {
    struct Case {
        const char* url;
        const char* noticePart;
    };
    // The first URL lacks the colon after the scheme, the second is in the key=value form; the
    // password must be masked in both spellings. The third is well formed, but sslmode=disable
    // gives up encryption.
    const std::vector<Case> cases{
        {"postgresql//bancada:S3cr3t@db/historico", "bancada:***@db"},
        {"host=db user=bancada password=S3cr3t", "password=***"},
        {"postgresql://bancada@127.0.0.2:1/historico?sslmode=disable",
         "sem criptografia verificada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        AppConfig configured = config();
        configured.historyServerUrl = QString::fromUtf8(c.url);
        // The new application is constructed before the assignment destroys the previous case's
        // one.
        app = std::make_unique<MyApp>(configured);
        {
            const QuietConsole quiet;
            app->show();
            processEventsUntil(
                [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
        }
        auto* page = shown<HomePage>();
        ASSERT_NE(page, nullptr);
        auto* notice = page->configPage()->findChild<QLabel*>(QStringLiteral("configNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->text().contains(QString::fromUtf8(c.noticePart)))
            << notice->text().toStdString();
        EXPECT_FALSE(notice->text().contains(QStringLiteral("S3cr3t")));
        const bool unverified =
            QString::fromUtf8(c.noticePart).contains(QStringLiteral("criptografia"));
        // Counting, not just searching, is what proves "once": exactly 1 for the third case and 0
        // for the two mistyped ones.
        EXPECT_EQ(notice->text().count(QStringLiteral("sem criptografia")), unverified ? 1 : 0);
        // The history box tells the same as long as it shows the server's state.
        HistoryDialog* dialog = loadedHistory(page);
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("historyStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text().contains(QStringLiteral("sem criptografia verificada")),
                  unverified)
            << status->text().toStdString();
        dialog->close();
    }
}

}  // namespace
}  // namespace qlx::ui::shell_testing

namespace qlx::ui::shell_testing {
namespace {

// --demo: a simulated board's save goes to the demonstration history beside historico.sqlite,
// the configured server gets nothing (the window says so once, and nothing waits for it), and
// the history box and the report say "simulada".
TEST_F(ShellTest, ASimulatedBoardsSaveStaysInTheDemonstrationHistoryMarkedSimulada) {
    AppConfig demo = config();
    demo.simulatedBoard = true;
    // A server is configured on purpose: were the simulated save queued for it, the entry would be
    // counted as waiting in the box's status below.
    demo.historyServerUrl = QStringLiteral("postgresql://bancada@127.0.0.1:1/historico");
    app = std::make_unique<MyApp>(demo);
    {
        const QuietConsole quiet;
        app->show();
        processEventsUntil(
            [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
    }
    auto* page = shown<HomePage>();
    ASSERT_NE(page, nullptr);
    MenuParteIndicacao* configuration = page->configPage();
    configuration->setSendDelay(std::chrono::milliseconds(0));
    auto* notice = configuration->findChild<QLabel*>(QStringLiteral("configNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(
        notice->text().startsWith(QStringLiteral("placa simulada: suas gravações ficam "
                                                 "só neste computador")))
        << notice->text().toStdString();
    FieldValues changed = state::boardConfiguration(deviceState());
    changed[BoardField::offset] = 6.0;
    {
        const QuietConsole quiet;
        ASSERT_TRUE(configuration->applyAndSave(ConfigProfile{changed, {}, {}}, true));
        ASSERT_TRUE(
            processEventsUntil([configuration] { return !configuration->envioEmAndamento(); }));
    }
    EXPECT_EQ(deviceState().offsetPLACA, 6.0);
    EXPECT_FALSE(QFile::exists(historyPath())) << "the real history is not touched";
    // Given the same path as the real history; the last argument, true, makes it use the
    // demonstration file beside it, which the next check confirms before the writes are counted.
    history::History demonstration({historyPath(), QString(), {}, {}, true});
    ASSERT_EQ(
        demonstration.databasePath(),
        QFileInfo(historyPath()).dir().filePath(QStringLiteral("historico-demonstracao.sqlite")));
    ASSERT_EQ(demonstration.writes({}, nullptr).size(), 1);
    // The mark comes from the stored history alone, so a report made later without the board still
    // says that it was simulated.
    EXPECT_TRUE(report::reportFromHistory(QStringLiteral("KV420012345678"), &demonstration,
                                          QStringLiteral("qlx4200-toolkit"))
                    .simulated);

    HistoryDialog* dialog = loadedHistory(page);
    EXPECT_EQ(dialog->windowTitle(),
              QStringLiteral("Histórico da placa KV420012345678 (simulada)"));
    ASSERT_EQ(dialog->table()->rowCount(), 1);
    const QString status = dialog->findChild<QLabel*>(QStringLiteral("historyStatus"))->text();
    EXPECT_TRUE(status.contains(QStringLiteral("Placa simulada"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("aguardam o servidor"))) << status.toStdString();
}

}  // namespace
}  // namespace qlx::ui::shell_testing

namespace qlx::ui {
namespace {

// The statuses are handed in directly, so the rule is tested without a server, a sender or any
// waiting.
TEST(HistoryServiceTest, TheWaitingNoticeIsGivenOnceUntilTheServerIsReachedAgain) {
    const QTemporaryDir folder;
    HistoryService service(
        {folder.filePath(QStringLiteral("historico.sqlite")), QString(), {}, {}});
    // Reached or not, entries waiting, and the reason.
    const history::SenderStatus away{false, 3, QStringLiteral("recusada")};
    const history::SenderStatus back{true, 0, QString()};
    // With nothing waiting there is nothing to tell, and the one notice is not used up: the next
    // call still gives it.
    EXPECT_EQ(service.waitingNoticeOnce({false, 0, QStringLiteral("recusada")}), QString());
    EXPECT_TRUE(service.waitingNoticeOnce(away).contains(QStringLiteral("3 entradas aguardam")));
    EXPECT_EQ(service.waitingNoticeOnce(away), QString());
    // Reaching the server is silent too, but it arms the notice again, so the next outage is
    // announced.
    EXPECT_EQ(service.waitingNoticeOnce(back), QString());
    EXPECT_FALSE(service.waitingNoticeOnce(away).isEmpty());
}

}  // namespace
}  // namespace qlx::ui
