// Serial work on the link's own thread: the window answers while a command waits, commands never
// overlap, and the wire and the console see exactly what a blocking link would have produced.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <optional>

#include "board_config_page.h"
#include "fitted_widgets.h"
#include "live_value_panel.h"
#include "read_gate.h"
#include "read_progress_bar.h"
#include "test_helpers.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

using testing_support::GatedBackend;
using testing_support::ReadGate;

// The lines of one command that the board never answers.
QStringList unansweredCommandLines(const QString& frame) {
    // A command is tried three times and each try logs an empty reply; the last two lines report
    // the command as failed. One unanswered command thus makes five lines.
    const QString noReply = QStringLiteral("ERROR - String = ''");
    return {noReply, noReply, noReply,
            QStringLiteral("command: ") + frame + QStringLiteral(" | Received: ERROR"),
            QStringLiteral("Error String: ERROR")};
}

// overrideCursor() is null while no override is set, so the pointer is tested before its shape.
bool busyCursorShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::BusyCursor;
}

// Holds a command at a chosen moment. The backend is wrapped so that its reads pass through
// `gate`: a test closes the gate, starts some serial work, waits with commandWaiting() until a
// read is held, checks the window meanwhile, then opens the gate and runs the event loop until the
// work is done. The frames the board received show what was really sent and in which order.
class SerialThreadTest : public ShellTest {
  protected:
    void TearDown() override {
        gate->open();  // a read still held would hold the link's thread
        ShellTest::TearDown();
        // CloseTest turns this application-wide setting off; it is put back here so that later
        // tests do not inherit it.
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    // Runs the event loop until a command stands waiting for its reply at the closed gate.
    bool commandWaiting() {
        processEventsUntil([this] { return gate->held() > 0; });
        // Asked again after the wait, so that the caller learns whether a read is held and not
        // merely that the wait is over.
        return gate->held() > 0;
    }

    [[nodiscard]] AppConfig gatedConfig() {
        AppConfig result = config();
        // The wrapper keeps the fixture's own backend inside and shares the gate, so closing the
        // gate in a test acts on an app that is already running.
        result.backend = std::make_shared<GatedBackend>(result.backend, gate);
        return result;
    }

    // Needs the gate open: a read held during start-up would keep the InitializationScreen on top
    // and the wait could not end as intended.
    void startGated() {
        app = std::make_unique<MyApp>(gatedConfig());
        const QuietConsole quiet;
        app->show();
        processEventsUntil(
            [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
    }

    [[nodiscard]] QStringList framesSent() const {
        QStringList frames;
        for (const QByteArray& frame : board->receivedFrames()) {
            // Latin-1 turns each byte into one character, so a frame with unusual bytes can still
            // be compared exactly.
            frames.append(QString::fromLatin1(frame));
        }
        return frames;
    }

    [[nodiscard]] MenuParteIndicacao* configPage() const {
        // Looked up again on every call because the top page changes. field() and saveButton() use
        // the result unchecked, so call them only while the home page is on top.
        return top()->findChild<MenuParteIndicacao*>();
    }
    [[nodiscard]] QLineEdit* field(const char* name) const {
        return configPage()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    [[nodiscard]] QPushButton* saveButton() const {
        return configPage()->findChild<QPushButton*>(QStringLiteral("saveButton"));
    }
    // Goes through key events as a user would. setText() would not emit textEdited, so code that
    // listens for typing would miss the change.
    void retype(const char* name, const QString& text) const {
        QLineEdit* target = field(name);
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, text);
    }

    // Shared between the fixture and the gated backend, which uses it from the link's side while
    // the test opens and closes it.
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
};

TEST_F(SerialThreadTest, StartUpAgainstASilentBoardSendsTheSameFramesAndLines) {
    setBoard(BoardCondition::silent);
    app = std::make_unique<MyApp>(config());
    // The window is shown inside the capture so that the lines of the very first command are
    // included.
    const QStringList lines = consoleLinesOf([this] {
        app->show();
        processEventsUntil([this] { return shown<PaginaDeFalhaNaConexao>() != nullptr; });
    });

    QStringList frames;
    QStringList expectedLines;
    // The order of the letters is the order of the start-up read: 11 commands, each sent three
    // times, make 33 frames. A silent board does not cut the sequence short.
    for (const char letter : QByteArray("abdefchglj") + 'k') {
        const QString frame = QStringLiteral("(") + QLatin1Char(letter) + QStringLiteral(")");
        frames << frame << frame << frame;
        expectedLines << unansweredCommandLines(frame);
        // The sampling time complaint follows the five lines of (g) directly, before the next
        // command is sent.
        if (letter == 'g') {
            expectedLines << QStringLiteral("Cannot retreive sampling time: ERROR");
        }
    }
    // These two come once all the commands are through, since the values are validated after the
    // whole read.
    expectedLines << QStringLiteral("Could not validate INPUT TYPE - Received: -1")
                  << QStringLiteral("Values not in range!");
    EXPECT_EQ(framesSent(), frames);
    EXPECT_EQ(lines, expectedLines);
    EXPECT_EQ(deviceState().estadoDaConexao, 1);
    EXPECT_FALSE(busyCursorShown());
}

TEST_F(SerialThreadTest, StartUpScreenAnswersAndShowsProgressWhileTheReadWaits) {
    // Closed before the app exists, so that the first command of the start-up read is already
    // held.
    gate->close();
    app = std::make_unique<MyApp>(gatedConfig());
    // Held in an optional so that reset() can end the silence before the test does.
    std::optional<QuietConsole> quiet(std::in_place);
    app->show();
    auto* screen = shown<InitializationScreen>();
    ASSERT_NE(screen, nullptr);
    // Connected before the gate opens; a later spy would miss the first steps.
    QSignalSpy progress(screen->readProgress(), &QProgressBar::valueChanged);
    ASSERT_TRUE(commandWaiting());  // the first command waits for its reply

    // The window is resized and laid out again while the command waits.
    app->window()->resize(1600, 1000);
    // The logo reaches 1200 of the 1600 pixels only if the resize is handled while the read is
    // held, which a blocked window could not do.
    processEventsUntil([screen] { return screen->logo()->width() == 1200; });
    EXPECT_EQ(screen->logo()->width(), 1200);
    EXPECT_TRUE(busyCursorShown());
    EXPECT_EQ(screen->readProgress()->value(), 0);
    EXPECT_FALSE(screen->readProgress()->isTextVisible());

    gate->open();
    processEventsUntil([this] { return shown<HomePage>() != nullptr; });
    quiet.reset();
    ASSERT_NE(shown<HomePage>(), nullptr);
    QList<int> values;
    for (const QList<QVariant>& change : progress) {
        values.append(change.at(0).toInt());
    }
    // One step for each of the 11 start-up commands, in order, none skipped or repeated.
    EXPECT_EQ(values, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_FALSE(busyCursorShown());
}

TEST_F(SerialThreadTest, ALostTickSendsTheSameFramesAndLines) {
    start();
    // The board stops answering from the next command on. The frames of the start-up are then
    // cleared so that only those of the tick are counted.
    board->goAwayAfter(0);
    board->clearReceivedFrames();
    // Empty until the tick ends, which sets "not finished yet" apart from every outcome.
    std::optional<TickOutcome> outcome;
    auto* timer = shown<HomePage>()->timerFunction();
    QObject::connect(timer, &TimerFunction::tickFinished,
                     [&outcome](TickOutcome done) { outcome = done; });
    const QStringList lines = consoleLinesOf([&] {
        // tick() only says whether the tick was started. Its outcome arrives later through
        // tickFinished, so the event loop has to run.
        EXPECT_TRUE(timer->tick());
        processEventsUntil([&] { return outcome.has_value(); });
    });
    EXPECT_EQ(outcome, TickOutcome::connectionLost);
    EXPECT_EQ(framesSent(), (QStringList{"(i)", "(i)", "(i)"}));
    EXPECT_EQ(lines, unansweredCommandLines(QStringLiteral("(i)")));
    flushDeletions();
    EXPECT_NE(shown<PaginaDeFalhaNaConexao>(), nullptr);
}

TEST_F(SerialThreadTest, ASaveWithARefusedCommandSendsTheSameFramesAndLines) {
    start();
    retype("offsetField", QStringLiteral("2"));
    retype("nameField", QStringLiteral("Linha 4"));
    // The board refuses D once, with (D-). A refusal is an answer, so the frame is not repeated as
    // it would be after silence.
    board->setFault('D', Fault::refuse, 1);
    board->clearReceivedFrames();
    const QStringList lines = consoleLinesOf([this] {
        saveButton()->click();
        processEventsUntil([this] { return !configPage()->envioEmAndamento(); });
    });
    // The refusal is checked by reading the configuration back, on the link's thread too.
    EXPECT_EQ(framesSent(), (QStringList{"(D40000000)", "(HLinha 4)", "(a)", "(b)", "(d)", "(e)",
                                         "(f)", "(c)", "(h)", "(g)"}));
    // 2.0 is sent as 40000000, its bits as a 32-bit float in hexadecimal. The name read back is
    // padded with zero characters: 7 for "Linha 4" and 18 zeros make 25.
    EXPECT_EQ(
        lines,
        (QStringList{"initial: 2.0", "final: 40000000", "command: (D40000000) | Received: (D-)",
                     "Error String: (D-)", "command: (HLinha 4) | Received: (H+)",
                     "command: (a) | Received: (aD)", "command: (b) | Received: (bA)",
                     "command: (d) | Received: (d00000000)", "command: (e) | Received: (e00000000)",
                     "command: (f) | Received: (f42C80000)", "command: (c) | Received: (cL)",
                     QStringLiteral("command: (h) | Received: (hLinha 4") +
                         QString(18, QChar(u'\0')) + QLatin1Char(')'),
                     "command: (g) | Received: (g01)"}));
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Erro. Tente Novamente"));
    // After a partly refused save the state follows the board and not the fields: the accepted
    // name is kept, and the offset is the board's 0.0 instead of the 2 typed.
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), QStringLiteral("Linha 4"));
    EXPECT_EQ(deviceState().offsetPLACA, 0.0);
}

// The read that verifies a save.
const QStringList kVerifyingRead{"(a)", "(b)", "(d)", "(e)", "(f)", "(c)", "(h)", "(g)"};

TEST_F(SerialThreadTest, ASavePressedDuringAPollingWaitRunsAfterIt) {
    startGated();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    retype("offsetField", QStringLiteral("2"));
    board->clearReceivedFrames();
    std::optional<QuietConsole> quiet(std::in_place);

    gate->close();
    int ticked = 0;
    QObject::connect(home->timerFunction(), &TimerFunction::tickFinished,
                     [&ticked](TickOutcome) { ++ticked; });
    // The tick takes the link first and is held at its read; the save pressed next has to wait its
    // turn.
    ASSERT_TRUE(home->timerFunction()->tick());
    ASSERT_TRUE(commandWaiting());
    saveButton()->click();
    QTest::qWait(20);  // past the (shortened) wait before the transfer
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Enviando Configs."));
    // Only the tick's frame is out. A (D40000000) here would mean that two commands overlap on the
    // wire.
    EXPECT_EQ(framesSent(), QStringList{"(i)"});
    // The values being sent cannot change under the send, but the window stays usable.
    EXPECT_FALSE(field("offsetField")->isEnabled());
    EXPECT_FALSE(top()->findChild<QWidget*>(QStringLiteral("inputTypeMenu"))->isEnabled());
    EXPECT_TRUE(busyCursorShown());
    // Changes the page and comes back to show that only the configuration is locked while the send
    // waits.
    home->setStateMenu(2);
    EXPECT_EQ(home->pages()->currentIndex(), 2);
    home->setStateMenu(0);

    gate->open();
    processEventsUntil([this] { return !configPage()->envioEmAndamento(); });
    quiet.reset();
    EXPECT_EQ(ticked, 1);
    // The tick's frame, then the save, then the eight frames of the read that verifies it.
    EXPECT_EQ(framesSent(), (QStringList{"(i)", "(D40000000)"} + kVerifyingRead));
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Configurado"));
    EXPECT_TRUE(field("offsetField")->isEnabled());
    EXPECT_FALSE(busyCursorShown());
}

TEST_F(SerialThreadTest, ATickDueDuringASaveIsSkipped) {
    startGated();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    retype("offsetField", QStringLiteral("2"));
    board->clearReceivedFrames();
    std::optional<QuietConsole> quiet(std::in_place);

    gate->close();
    // The order is the reverse of the test before: the save holds the link when the tick comes
    // due, and that tick is dropped, not queued.
    saveButton()->click();
    ASSERT_TRUE(commandWaiting());
    home->topMenu()->recordButton()->click();
    EXPECT_FALSE(home->timerFunction()->tick());
    // Skipped for the board, not for the recording's clock.
    EXPECT_TRUE(home->timerFunction()->recordingTimeText().startsWith(
        QStringLiteral("Tempo de Registro: 00:00:0")))
        << home->timerFunction()->recordingTimeText().toStdString();
    gate->open();
    processEventsUntil([this] { return !configPage()->envioEmAndamento(); });
    // No (i) appears, not even after the save is done, so the skipped tick was not kept for later.
    EXPECT_EQ(framesSent(), QStringList{"(D40000000)"} + kVerifyingRead);

    // The next tick, with the link free again, runs.
    quiet.reset();
    EXPECT_EQ(tick(), TickOutcome::processed);
    EXPECT_EQ(framesSent(), QStringList{"(D40000000)"} + kVerifyingRead + QStringList{"(i)"});
}

// A tick that comes due while the one before still waits for the board marks the panel as old,
// with the time of the last sample; the reply that comes makes it current again. A tick skipped
// for a save marks nothing.
TEST_F(SerialThreadTest, ValuesWaitingForTheBoardAreMarkedOldUntilItAnswers) {
    startGated();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    LiveValuePanel* panel = home->liveValuePanel();
    // The sample's minute is the one before or after the tick, should the clock turn meanwhile.
    const QString minuteBefore = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    ASSERT_EQ(tick(), TickOutcome::processed);
    const QString minuteAfter = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    // Colour and text are kept from the fresh sample, to compare with while the panel is old and
    // once it is current again.
    const QColor shownColour = panel->indication()->colour();
    const QString shownText = panel->indication()->text();
    EXPECT_FALSE(panel->stale());

    std::optional<QuietConsole> quiet(std::in_place);
    int ticked = 0;
    QObject::connect(home->timerFunction(), &TimerFunction::tickFinished,
                     [&ticked](TickOutcome) { ++ticked; });
    gate->close();
    ASSERT_TRUE(home->timerFunction()->tick());
    ASSERT_TRUE(commandWaiting());
    // A tick that waits is normal and marks nothing. Only the next one coming due, refused because
    // the first is still out, makes the values old.
    EXPECT_FALSE(panel->stale());
    EXPECT_FALSE(home->timerFunction()->tick());
    EXPECT_TRUE(panel->stale());
    const QString staleStart = QStringLiteral("Sem resposta da placa: valores de ");
    EXPECT_TRUE(panel->staleText().startsWith(staleStart + minuteBefore) ||
                panel->staleText().startsWith(staleStart + minuteAfter))
        << panel->staleText().toStdString();
    // The last value stays readable; the changed colour alone sets it apart from a current one.
    EXPECT_EQ(panel->indication()->text(), shownText);
    EXPECT_NE(panel->indication()->colour(), shownColour);

    gate->open();
    processEventsUntil([&ticked] { return ticked == 1; });
    EXPECT_FALSE(panel->stale());
    EXPECT_EQ(panel->staleText(), QString());
    EXPECT_EQ(panel->indication()->colour(), shownColour);

    // The link busy with a save is no sign of a silent board.
    retype("offsetField", QStringLiteral("2"));
    gate->close();
    saveButton()->click();
    ASSERT_TRUE(commandWaiting());
    // Refused just like the second tick above, but here a save holds the link and not an
    // unanswered tick, so the panel stays current.
    EXPECT_FALSE(home->timerFunction()->tick());
    EXPECT_FALSE(panel->stale());
    gate->open();
    processEventsUntil([this] { return !configPage()->envioEmAndamento(); });
}

// Names the read during which the window is closed. It decides how the board behaves, when the
// gate closes and what starts the read.
enum class Waiting { startUpRead, reconnectionRead, pollingTick };

class CloseTest : public SerialThreadTest, public ::testing::WithParamInterface<Waiting> {};

TEST_P(CloseTest, ClosingTheWindowDuringAWaitSendsNothingFurther) {
    // Closing the last window would otherwise quit the application, while the test still has to
    // run events afterwards.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The board answers nothing from the waiting command on: a link that went on would send
    // the command's next attempts.
    setBoard(GetParam() == Waiting::pollingTick ? BoardCondition::answering
                                                : BoardCondition::silent);
    // The start-up read begins as soon as the window is shown, so its gate must be closed first.
    // The other two cases need a finished start-up and close it later.
    if (GetParam() == Waiting::startUpRead) {
        gate->close();
    }
    app = std::make_unique<MyApp>(gatedConfig());
    const QuietConsole quiet;
    app->show();
    // Taken while the first screen is still there, and held so that the link can be questioned
    // after the window is closed.
    AppServicesPtr services = shown<InitializationScreen>()->services();
    if (GetParam() != Waiting::startUpRead) {
        processEventsUntil([this] { return shown<InitializationScreen>() == nullptr; });
        board->clearReceivedFrames();
        gate->close();
    }
    if (GetParam() == Waiting::reconnectionRead) {
        ASSERT_NE(shown<PaginaDeFalhaNaConexao>(), nullptr);
        shown<PaginaDeFalhaNaConexao>()->button()->click();
    } else if (GetParam() == Waiting::pollingTick) {
        ASSERT_NE(shown<HomePage>(), nullptr);
        // This board was answering until now, so it has to fall silent here; in the reconnection
        // case it has been silent from the start.
        board->goAwayAfter(0);
        ASSERT_TRUE(shown<HomePage>()->timerFunction()->tick());
    }
    ASSERT_TRUE(commandWaiting());
    const QStringList sentBeforeClose = framesSent();
    // Exactly one attempt is out. An unanswered command is tried three times, so a link that went
    // on after the close would add up to two more frames.
    ASSERT_EQ(sentBeforeClose.size(), 1);

    EXPECT_TRUE(app->window()->close());
    EXPECT_FALSE(app->window()->isVisible());  // at once, the read still waiting
    gate->open();
    // Waits until the released read has returned and the link is idle; only then does an unchanged
    // list of frames prove that no retry followed.
    processEventsUntil([&services] { return !services->link->busy(); });
    EXPECT_FALSE(services->link->busy());
    EXPECT_EQ(framesSent(), sentBeforeClose);

    // The app goes first so that the handle kept in the test is the last one, and the link's
    // thread ends at a known point.
    app.reset();
    services.reset();  // the link's thread ends here, its read long returned
    EXPECT_FALSE(busyCursorShown());
}

INSTANTIATE_TEST_SUITE_P(SerialThread, CloseTest,
                         ::testing::Values(Waiting::startUpRead, Waiting::reconnectionRead,
                                           Waiting::pollingTick));

}  // namespace
}  // namespace qlx::ui::shell_testing
