// Who works and for which work order: the question a barcode scanner answers, asked once a
// session before the first save and at bench mode's start, shown in the app bar, asked again by
// "Trocar operador"; "Motivo" kept with a save, and a restore's proposed reason.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

#include "bench_band.h"
#include "bench_mode.h"
#include "board_config_page.h"
#include "default_app_bar.h"
#include "device_config_state.h"
#include "history.h"
#include "history_dialog.h"
#include "label_markup.h"
#include "operator_question.h"
#include "person_time.h"
#include "restore_question.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// Every write handed to the history, kept in memory on its way to the real one.
class SeenWrites : public history::WriteRecorder {
  public:
    // Only a reference is kept, so `next` must outlive this object.
    explicit SeenWrites(history::WriteRecorder& next) : next_(next) {}
    // The write is added to the list before it is passed on, so the list holds it even if `next_`
    // fails to record it. The caller gets the result of `next_` unchanged and can't tell that it
    // was watched.
    history::RecordResult record(const history::WriteRecord& write) override {
        writes.append(write);
        return next_.record(write);
    }
    QList<history::WriteRecord> writes;

  private:
    history::WriteRecorder& next_;
};

// The question box itself, typed into as a scanner does: its text, then Enter.
struct ScannerCase {
    const char* name;
    // What the fields hold when the box opens; `{}` opens it with both empty.
    OnDuty proposed;
    QString operatorKeys;  // typed into "Operador", over what was proposed
    QString workOrderKeys;
    bool escape;  // Esc in the second field instead of Enter
    // `std::nullopt` stands for a cancelled box, while `OnDuty{}` is a real answer with both
    // fields left empty. The two must not be mixed up: the first stops a save, the second lets it
    // go on.
    std::optional<OnDuty> answer;
};

// Each ScannerCase runs as a test of its own, with a new window and a new box.
class OperatorBoxTest : public ::testing::TestWithParam<ScannerCase> {};

// Opens the real box, checks what it proposes, then types with key events alone, so that focus,
// selection and Enter are handled by the widgets themselves. The answer arrives through the
// callback and is compared last.
TEST_P(OperatorBoxTest, EnterMovesOnThenAcceptsAndEscCancels) {
    const ScannerCase& scan = GetParam();
    QWidget window;
    window.show();
    // The outer optional tells whether the callback has run, the inner one what it was given.
    // After Esc the outer one has a value and the inner one is empty, so a cancel can still be
    // told from no answer yet.
    std::optional<std::optional<OnDuty>> answered;
    operatorDialogAsker(&window, scan.proposed,
                        [&answered](std::optional<OnDuty> answer) { answered = answer; });
    // The box is found by its object name below `window`, so it has to be created as a descendant
    // of the parent it is given.
    auto* box = window.findChild<QDialog*>(kOperatorQuestionName);
    ASSERT_NE(box, nullptr);
    auto* operatorField = box->findChild<QLineEdit*>(kOperatorFieldName);
    auto* workOrderField = box->findChild<QLineEdit*>(kWorkOrderFieldName);
    ASSERT_TRUE(operatorField != nullptr && workOrderField != nullptr);
    // Checked before any key is sent, because typing replaces the proposed texts.
    EXPECT_EQ(operatorField->text(), scan.proposed.operatorName);
    EXPECT_EQ(workOrderField->text(), scan.proposed.workOrder);

    // An empty text sends no keys, so in "bothLeftEmpty" the field gets only Enter.
    QTest::keyClicks(operatorField, scan.operatorKeys);
    QTest::keyClick(operatorField, Qt::Key_Return);
    // Enter in the first field never answers the box: it moves on to the order.
    EXPECT_FALSE(answered.has_value());
    EXPECT_TRUE(box->isVisible());
    // A scanner sends its second code to whatever has the focus, so the focus must already be on
    // the order when the first Enter has been handled.
    EXPECT_EQ(box->focusWidget(), workOrderField);
    QTest::keyClicks(workOrderField, scan.workOrderKeys);
    QTest::keyClick(workOrderField, scan.escape ? Qt::Key_Escape : Qt::Key_Return);
    // The answer may come only once events have run, so the test waits for it and doesn't expect
    // it straight after the key.
    ASSERT_TRUE(processEventsUntil([&answered] { return answered.has_value(); }));
    EXPECT_EQ(*answered, scan.answer);
}

// The lambda at the end names each test after its case, so `name` must be unique and made of
// letters, digits or underscores. In "proposedReplaced" the field opens with "Ana" and gets
// "Bruno": the answer must be "Bruno", where text typed without the selection would give
// "AnaBruno".
INSTANTIATE_TEST_SUITE_P(
    Scans, OperatorBoxTest,
    ::testing::Values(ScannerCase{"bothScanned",
                                  {},
                                  QStringLiteral("Ana Souza"),
                                  QStringLiteral("4711"),
                                  false,
                                  OnDuty{QStringLiteral("Ana Souza"), QStringLiteral("4711")}},
                      ScannerCase{"bothLeftEmpty", {}, {}, {}, false, OnDuty{}},
                      // What was proposed is selected: a scan replaces it.
                      ScannerCase{"proposedReplaced",
                                  {QStringLiteral("Ana"), QStringLiteral("4711")},
                                  QStringLiteral("Bruno"),
                                  QStringLiteral("4712"),
                                  false,
                                  OnDuty{QStringLiteral("Bruno"), QStringLiteral("4712")}},
                      ScannerCase{"spacesTrimmed",
                                  {},
                                  QStringLiteral("  Ana  "),
                                  QStringLiteral(" 4711 "),
                                  false,
                                  OnDuty{QStringLiteral("Ana"), QStringLiteral("4711")}},
                      ScannerCase{
                          "escapeCancels", {}, QStringLiteral("Ana"), {}, true, std::nullopt}),
    [](const ::testing::TestParamInfo<ScannerCase>& info) { return info.param.name; });

// Runs the whole shell against the fixture's board. Questions gather in `operatorQuestions`: with
// `onDutyAnswer` set they are answered as they come, and after a `reset()` they wait until the
// test calls `answer` itself.
class OperatorShellTest : public ShellTest {
  protected:
    // Starts the program and puts `seen` between the configuration page and its history. It
    // returns null when no home page is shown, so each test checks the pointer before using it.
    HomePage* home() {
        start();
        auto* page = shown<HomePage>();
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            page->configPage()->setSendDelay(std::chrono::milliseconds(0));
            // The recorder wraps the page's own history, so writes still reach the file that a
            // test can read back. The page is handed a plain pointer, and the fixture keeps the
            // ownership.
            seen = std::make_unique<SeenWrites>(page->historyService()->history());
            page->configPage()->setHistory(seen.get());
        }
        return page;
    }

    // Edits the offset to `offset` and presses "Salvar"; waits for the board when a save
    // started.
    static void saveOffset(HomePage* page, double offset) {
        // Starting from the board's own values means that only the offset differs in the save.
        FieldValues values = state::boardConfiguration(deviceState());
        values[BoardField::offset] = offset;
        const QuietConsole quiet;
        page->configPage()->applyAndSave(ConfigProfile{values, {}, {}}, true);
        // When a question is still open no sending has begun, so this ends at once and the test
        // can look at the waiting question.
        processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); });
    }

    static QLineEdit* reasonField(HomePage* page) {
        return page->configPage()->findChild<QLineEdit*>(QStringLiteral("reasonField"));
    }

    // Null until `home()` has run.
    std::unique_ptr<SeenWrites> seen;
};

// Follows one answer to each place it must reach: the app bar, the write handed to the history and
// the history file. A second save then shows that the name lasts for the session while the reason
// does not.
TEST_F(OperatorShellTest, TheFirstSaveAsksOnceAndEveryWriteNamesWhoAndWhy) {
    onDutyAnswer = OnDuty{QStringLiteral("Ana"), QStringLiteral("4711")};
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(operatorQuestions.empty()) << "nothing asked before a save";
    EXPECT_EQ(page->appBar()->shownOnDuty(), QString());

    reasonField(page)->setText(QStringLiteral("Troca do sensor"));
    saveOffset(page, 2.5);
    ASSERT_EQ(operatorQuestions.size(), 1U);
    // The session has no answer yet, so there is nothing to propose.
    EXPECT_EQ(operatorQuestions.front().proposed, OnDuty{});
    EXPECT_EQ(page->appBar()->shownOnDuty(), QStringLiteral("Operador: Ana · OS 4711"));
    ASSERT_EQ(seen->writes.size(), 1);
    EXPECT_EQ(seen->writes.at(0).operatorName, QStringLiteral("Ana"));
    EXPECT_EQ(seen->writes.at(0).workOrder, QStringLiteral("4711"));
    EXPECT_EQ(seen->writes.at(0).reason, QStringLiteral("Troca do sensor"));
    // Kept with that verified save and no later one.
    EXPECT_EQ(reasonField(page)->text(), QString());

    // And so in the history file, read back.
    {
        // A second History opens the same file, so these checks don't rest on what the first one
        // holds in memory. The block ends it before the next save writes.
        history::History kept({historyPath(), QString(), {}, {}});
        QString problem;
        const QList<history::StoredWrite> writes = kept.writes({}, &problem);
        ASSERT_EQ(writes.size(), 1) << problem.toStdString();
        EXPECT_EQ(writes.first().record.operatorName, QStringLiteral("Ana"));
        EXPECT_EQ(writes.first().record.workOrder, QStringLiteral("4711"));
        EXPECT_EQ(writes.first().record.reason, QStringLiteral("Troca do sensor"));
    }

    saveOffset(page, 3.5);
    EXPECT_EQ(operatorQuestions.size(), 1U) << "asked once a session";
    ASSERT_EQ(seen->writes.size(), 2);
    // The name comes from the session's answer, but the reason field was emptied by the first
    // save, so this write has none.
    EXPECT_EQ(seen->writes.at(1).operatorName, QStringLiteral("Ana"));
    EXPECT_EQ(seen->writes.at(1).reason, QString());
}

// Presses the button three times: a full answer, one without a work order, and a cancel. The save
// at the end shows which of them the session kept.
TEST_F(OperatorShellTest, TrocarOperadorAsksAgainWithTheSessionsAnswerProposed) {
    onDutyAnswer = OnDuty{QStringLiteral("Ana"), QStringLiteral("4711")};
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    QPushButton* change = page->appBar()->changeOperatorButton();
    ASSERT_NE(change, nullptr);
    // The focus policy is a set of flags, so the Tab bit is tested by itself and other bits may be
    // set too.
    EXPECT_NE(change->focusPolicy() & Qt::TabFocus, 0) << "reached by the keyboard";
    change->click();
    ASSERT_EQ(operatorQuestions.size(), 1U);
    EXPECT_EQ(page->appBar()->shownOnDuty(), QStringLiteral("Operador: Ana · OS 4711"));

    onDutyAnswer = OnDuty{QStringLiteral("Bruno"), QString()};
    change->click();
    ASSERT_EQ(operatorQuestions.size(), 2U);
    EXPECT_EQ(operatorQuestions.back().proposed,
              (OnDuty{QStringLiteral("Ana"), QStringLiteral("4711")}));
    // Without a work order the " · OS" part is left out altogether.
    EXPECT_EQ(page->appBar()->shownOnDuty(), QStringLiteral("Operador: Bruno"));

    // Cancelled: the session's answer stays.
    onDutyAnswer.reset();
    change->click();
    // `std::exchange` empties the list before the answer runs, so a question asked by that answer
    // would land in a fresh list. The old list lives until the end of the statement, which keeps
    // the callback alive while it runs.
    std::exchange(operatorQuestions, {}).back().answer(std::nullopt);
    EXPECT_EQ(page->appBar()->shownOnDuty(), QStringLiteral("Operador: Bruno"));

    // Answered already: the first save does not ask.
    saveOffset(page, 2.5);
    EXPECT_TRUE(operatorQuestions.empty());
    ASSERT_EQ(seen->writes.size(), 1);
    EXPECT_EQ(seen->writes.at(0).operatorName, QStringLiteral("Bruno"));
    // Bruno's empty order is recorded as empty; Ana's 4711 is not carried over.
    EXPECT_EQ(seen->writes.at(0).workOrder, QString());
}

// A cancel is not an answer: it stops this save and leaves the session without one, so the next
// save must ask again. The second question is then answered with both fields empty, which does
// count.
TEST_F(OperatorShellTest, EscAtTheFirstSaveSendsNothingAndTheNextSaveAsksAgain) {
    onDutyAnswer.reset();
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    // Drops the frames of the start, so that an empty list later proves that the save itself sent
    // nothing.
    board->clearReceivedFrames();
    saveOffset(page, 2.5);
    ASSERT_EQ(operatorQuestions.size(), 1U);
    EXPECT_FALSE(page->configPage()->envioEmAndamento());
    std::exchange(operatorQuestions, {}).front().answer(std::nullopt);
    // Gives work queued by the cancel a chance to run, so a send started late would still be
    // caught below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->configPage()->envioEmAndamento());
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_TRUE(seen->writes.isEmpty());

    saveOffset(page, 2.5);
    ASSERT_EQ(operatorQuestions.size(), 1U);
    {
        const QuietConsole quiet;
        // An empty OnDuty accepts the question, so the save that was waiting goes on without being
        // pressed again.
        std::exchange(operatorQuestions, {}).front().answer(OnDuty{});
        processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); });
    }
    ASSERT_EQ(seen->writes.size(), 1);
    EXPECT_EQ(seen->writes.at(0).operatorName, QString()) << "left empty: não informado";
    EXPECT_EQ(deviceState().offsetPLACA, 2.5);
    // Both empty: nothing to show, and nobody asks again.
    EXPECT_EQ(page->appBar()->shownOnDuty(), QString());
    saveOffset(page, 3.5);
    EXPECT_TRUE(operatorQuestions.empty());
}

// "Salvar na placa" when closing meets the question too: Esc there keeps the window open with
// nothing sent, and a later save is only a save, never the closing one.
TEST_F(OperatorShellTest, EscAtTheClosingSaveKeepsTheWindowAndALaterSaveDoesNotCloseIt) {
    onDutyAnswer.reset();
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    // An edit that is not on the board is what makes closing ask its question.
    state::setEditedValue(deviceState(), BoardField::offset, 3.5);
    page->configPage()->showEditedValues();
    board->clearReceivedFrames();
    // `close()` returns false because the window refuses to close while its question is open.
    EXPECT_FALSE(app->window()->close());
    ASSERT_EQ(listQuestions.size(), 1U);
    // The button is looked up by its text, so the test doesn't depend on the order of the buttons.
    const int saveButton = static_cast<int>(
        listQuestions.front().question.buttons.indexOf(QStringLiteral("Salvar na placa")));
    std::exchange(listQuestions, {}).front().answer(saveButton);
    ASSERT_EQ(operatorQuestions.size(), 1U);
    std::exchange(operatorQuestions, {}).front().answer(std::nullopt);
    flushDeletions();
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_TRUE(board->receivedFrames().isEmpty());

    // From here a question is answered at once, so the save below runs through without stopping.
    onDutyAnswer = OnDuty{};
    {
        const QuietConsole quiet;
        // The edit outlived the cancel, so this sends the same 3.5 without it being typed again.
        ASSERT_TRUE(page->configPage()->saveEdits());
        ASSERT_TRUE(processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); }));
    }
    flushDeletions();
    EXPECT_EQ(deviceState().offsetPLACA, 3.5);
    EXPECT_TRUE(app->window()->isVisible()) << "the cancelled closing save closed it later";
}

TEST_F(OperatorShellTest, TheAppBarShowsWhatWasTypedAsPlainText) {
    // Tags that a label would draw as bold text and an image if it took them for rich text.
    const QString typed = QStringLiteral("<b>Ana</b> <img src=x.png>");
    onDutyAnswer = OnDuty{typed, QStringLiteral("<i>47</i>")};
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    page->appBar()->changeOperatorButton()->click();
    auto* shown = page->appBar()->findChild<QLabel*>(QStringLiteral("appBarOnDuty"));
    ASSERT_NE(shown, nullptr);
    // Asks whether the label would be seen if `page` were, so the result doesn't depend on the
    // window itself being on screen.
    EXPECT_TRUE(shown->isVisibleTo(page));
    EXPECT_FALSE(showsMarkup(shown));
    EXPECT_EQ(page->appBar()->shownOnDuty(),
              QStringLiteral("Operador: ") + typed + QStringLiteral(" · OS <i>47</i>"));
    // Shortened to fit, never wider than its room.
    EXPECT_LE(shown->width(), 320);
}

// Each round restores the first configuration, once with the reason field empty and once with a
// typed reason. The reason must be the same in the question and in the recorded write.
TEST_F(OperatorShellTest, ARestoreProposesItsReasonAndATypedOneStands) {
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    // Read before the first save, since this is the value each restore has to bring back.
    const double original = deviceState().offsetPLACA;
    saveOffset(page, 3.5);
    ASSERT_EQ(seen->writes.size(), 1);
    // The proposed reason names the time of this write, so the expected text is built from it.
    const QDateTime found = seen->writes.at(0).time;

    struct Case {
        QString typed;
        QString kept;
    };
    const QString proposed = QStringLiteral("Restaurado como encontrado em ") + personTime(found);
    const Case cases[] = {
        {QString(), proposed},
        {QStringLiteral("Pedido do cliente"), QStringLiteral("Pedido do cliente")}};
    for (const Case& restore : cases) {
        SCOPED_TRACE(restore.typed.toStdString());
        reasonField(page)->setText(restore.typed);
        HistoryDialog* dialog = page->showHistory();
        // The rows are loaded after the dialog opens, so none can be selected before this.
        ASSERT_TRUE(processEventsUntil([dialog] { return !dialog->loading(); }));
        // The oldest write found the original configuration.
        dialog->table()->selectRow(dialog->table()->rowCount() - 1);
        dialog->findChild<QPushButton*>(QStringLiteral("historyRestoreButton"))->click();
        ASSERT_EQ(listQuestions.size(), 1U);
        // The line break is part of the comparison, so nothing may follow the reason on its line.
        EXPECT_TRUE(listQuestions.front().question.text.startsWith(QStringLiteral("Motivo: ") +
                                                                   restore.kept + "\n"))
            << listQuestions.front().question.text.toStdString();
        // Counted anew in each round, as each adds two writes: the restore takes the count from 1
        // to 2 and the save after it to 3, so the second round starts from 3.
        const qsizetype before = seen->writes.size();
        {
            const QuietConsole quiet;
            std::exchange(listQuestions, {}).front().answer(0);
            ASSERT_TRUE(
                processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); }));
        }
        ASSERT_EQ(seen->writes.size(), before + 1);
        EXPECT_EQ(seen->writes.last().reason, restore.kept);
        EXPECT_EQ(deviceState().offsetPLACA, original);
        EXPECT_EQ(reasonField(page)->text(), QString()) << "cleared after the verified save";
        saveOffset(page, 3.5);  // something to restore again
        flushDeletions();
    }
}

// Bench mode's start: after its profile question, who and for which order; Esc leaves bench mode
// with nothing written, an answer starts the boards' turns and shows in the app bar.
TEST_F(OperatorShellTest, BenchModeAsksWhoAfterItsProfileQuestionAndEscLeavesIt) {
    onDutyAnswer.reset();
    ConfigProfile profile;
    FieldValues& values = profile.values;
    values[BoardField::input] = enumIndex(ListaIndicesDeEntrada::tipoJ);
    values[BoardField::output] = enumIndex(ListaIndicesDeSaida::v0_10);
    values[BoardField::offset] = 1.25;
    values[BoardField::rangeMinimum] = 0.0;
    values[BoardField::rangeMaximum] = 100.0;
    values[BoardField::errorSignal] = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
    values[BoardField::name] = QStringLiteral("Perfil");
    values[BoardField::samplingTime] = integer{5};
    profile.origin = {QStringLiteral("bancada.json"), QStringLiteral("5ha256")};
    // The Esc round comes first and clears up after itself, so the answered round starts from a
    // new program and a reset device state.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "answered");
        app = std::make_unique<MyApp>(config());
        // Called before `show()`, so the program goes into bench mode from its start.
        app->pageFlow().startBench(profile, false);
        {
            const QuietConsole quiet;
            app->show();
            ASSERT_TRUE(processEventsUntil([this] { return !listQuestions.empty(); }));
        }
        EXPECT_TRUE(operatorQuestions.empty()) << "the profile's question comes first";
        // Drops the frames sent so far, so the Esc round can show that nothing was sent after the
        // profile's question.
        board->clearReceivedFrames();
        std::exchange(listQuestions, {}).front().answer(0);
        ASSERT_EQ(operatorQuestions.size(), 1U);
        if (escape) {
            std::exchange(operatorQuestions, {}).front().answer(std::nullopt);
            QCoreApplication::processEvents();
            EXPECT_EQ(app->pageFlow().benchMode(), nullptr) << "Esc leaves bench mode";
            EXPECT_TRUE(board->receivedFrames().isEmpty());
            // The program goes first, then what it left to be deleted, and only then is the shared
            // device state reset, when no page is left to react to it.
            app.reset();
            flushDeletions();
            resetDeviceState();
            continue;
        }
        {
            const QuietConsole quiet;
            std::exchange(operatorQuestions, {})
                .front()
                .answer(OnDuty{QStringLiteral("Ana"), QStringLiteral("4711")});
            // A finished turn alone is not enough: the checks below also need the home page, which
            // holds the app bar.
            ASSERT_TRUE(processEventsUntil([this] {
                return app->pageFlow().benchMode() != nullptr &&
                       app->pageFlow().benchMode()->turnsDone() == 1 &&
                       shown<HomePage>() != nullptr;
            }));
        }
        EXPECT_EQ(deviceState().offsetPLACA, 1.25);
        EXPECT_EQ(shown<HomePage>()->appBar()->shownOnDuty(),
                  QStringLiteral("Operador: Ana · OS 4711"));
        // The shift's summary names them beside the board's turn.
        const QList<BoardResult>& results = app->pageFlow().benchMode()->results();
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().operatorName, QStringLiteral("Ana"));
        EXPECT_EQ(results.first().workOrder, QStringLiteral("4711"));
    }
}

TEST(RestoreReasonTest, NamesTheConfigurationsLocalDateAndTime) {
    const QDateTime found(QDate(2026, 3, 2), QTime(9, 30, 15), QTimeZone::utc());
    // The time goes through `personTime` here too and is not spelled out, so the test doesn't
    // depend on the time zone of the machine.
    EXPECT_EQ(restoreReason(found),
              QStringLiteral("Restaurado como encontrado em ") + personTime(found));
}

}  // namespace
}  // namespace qlx::ui::shell_testing
