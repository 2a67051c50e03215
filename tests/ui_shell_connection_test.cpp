// Start-up, the connection pages and where their buttons lead.
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include "chart.h"
#include "fitted_widgets.h"
#include "live_value_panel.h"
#include "read_gate.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// Runs the application against a board whose condition the test sets, then checks which page ends
// on top, how deep the navigator is and what the chart data holds. The parameterised cases cover
// start-up and the retry button, while the single tests cover a running attempt, its cancelling, a
// board lost during polling and a refused port. Where the condition matters it is set before the
// attempt begins, because the attempt runs from the event loop and meets the board as it then is.
enum class Page { home, failure, disconnected };

// Whatever fails both casts is reported as disconnected, and the expectation inside makes the test
// fail if the widget is not that page either.
Page pageKind(QWidget* page) {
    if (qobject_cast<HomePage*>(page) != nullptr) {
        return Page::home;
    }
    if (qobject_cast<PaginaDeFalhaNaConexao*>(page) != nullptr) {
        return Page::failure;
    }
    EXPECT_NE(qobject_cast<PaginaDePlacaDesconectada*>(page), nullptr);
    return Page::disconnected;
}

// The length is checked too, because all_of alone would accept an empty list as cleared. Only y
// counts: (60, 0) passes and (60, 7) does not.
bool allZero(const QList<QPointF>& spots) {
    return spots.size() == kChartPointCount &&
           std::all_of(spots.begin(), spots.end(), [](const QPointF& p) { return p.y() == 0.0; });
}

struct StartCase {
    BoardCondition board;
    Page page;
    qint64 estadoDaConexao;
};

class StartUpTest : public ShellTest, public ::testing::WithParamInterface<StartCase> {};

// The connection state is checked beside the page, so the right page with a wrong stored outcome
// still fails: 2 goes with home, 1 with failure and 0 with disconnected.
TEST_P(StartUpTest, FirstAttemptChoosesThePage) {
    setBoard(GetParam().board);
    start();
    EXPECT_EQ(pageKind(top()), GetParam().page);
    EXPECT_EQ(deviceState().estadoDaConexao, GetParam().estadoDaConexao);
    // The start-up screen gave its place away: there is nothing to go back to.
    EXPECT_EQ(app->navigator()->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(ShellStartUp, StartUpTest,
                         ::testing::Values(StartCase{BoardCondition::answering, Page::home, 2},
                                           StartCase{BoardCondition::silent, Page::failure, 1},
                                           StartCase{BoardCondition::absent, Page::disconnected,
                                                     0}));

TEST_F(ShellTest, StartUpScreenIsShownBeforeTheBoardIsAsked) {
    // Built by hand instead of through start(), so that the test can look at the window between
    // show() and the first turn of the event loop.
    app = std::make_unique<MyApp>(config());
    EXPECT_EQ(app->window()->windowTitle(), QStringLiteral("QLX-4200 Toolkit V1.2.3"));
    EXPECT_EQ(app->window()->minimumSize(), QSize(1024, 768));

    app->show();
    // The attempt waits for the event loop, so the screen can be painted first.
    EXPECT_NE(shown<InitializationScreen>(), nullptr);
    EXPECT_TRUE(board->receivedFrames().isEmpty());

    {
        const QuietConsole quiet;
        processEventsUntil([this] { return shown<HomePage>() != nullptr; });
    }
    EXPECT_NE(shown<HomePage>(), nullptr);
}

// Calls pageFor directly, since the start-up cases only produce 0, 1 and 2; values outside that
// range must fall through to the disconnected page.
TEST_F(ShellTest, OutcomesOtherThanOneAndTwoCountAsNoBoard) {
    auto services = makeAppServices(config());
    Navigator navigator;
    PageFlow flow(navigator);
    for (const qint64 outcome : {0, 3, -1, 99}) {
        std::unique_ptr<QWidget> page(flow.pageFor(outcome, services));
        EXPECT_NE(qobject_cast<PaginaDePlacaDesconectada*>(page.get()), nullptr) << outcome;
    }
}

// The condition at the start decides which page holds the button, and the condition at the press
// decides where it leads.
struct RetryCase {
    BoardCondition atStart;  // silent: the failure page; absent: the disconnected page
    BoardCondition atPress;
    Page leadsTo;
};

class RetryTest : public ShellTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryTest, ButtonLeadsWhereTheAttemptSays) {
    const RetryCase& c = GetParam();
    setBoard(c.atStart);
    start();
    // The cast to the common ConnectionPage type lets one test body serve both start pages. Null
    // means the start led elsewhere, so the test stops before using it.
    auto* page = qobject_cast<ConnectionPage*>(top());
    ASSERT_NE(page, nullptr);
    // Taken before the press, which may replace the page; afterwards the old pointer is used only
    // in cases that expect to stay.
    const Page startPage = pageKind(page);
    // Plants a non-zero y, so that the last check can tell a cleared chart from one that was zero
    // all along.
    deviceState().chartSpotsIndication[59] = QPointF(60, 7.0);

    setBoard(c.atPress);
    press(page);

    EXPECT_EQ(pageKind(top()), c.leadsTo);
    EXPECT_EQ(app->navigator()->count(), 1);
    if (c.leadsTo == startPage) {
        // Stayed: the button is back to its idle label.
        EXPECT_EQ(page->button()->text(), startPage == Page::failure ? QStringLiteral("Reconectar")
                                                                     : QStringLiteral("Conectar"));
        EXPECT_EQ(page->button()->property("backgroundColour").toString(),
                  QStringLiteral("#2196F3"));
    }
    // Only a successful read clears the charts.
    EXPECT_EQ(allZero(deviceState().chartSpotsIndication), c.leadsTo == Page::home);
}

INSTANTIATE_TEST_SUITE_P(
    ShellReconnection, RetryTest,
    ::testing::Values(RetryCase{BoardCondition::absent, BoardCondition::absent, Page::disconnected},
                      RetryCase{BoardCondition::absent, BoardCondition::silent, Page::failure},
                      RetryCase{BoardCondition::absent, BoardCondition::answering, Page::home},
                      RetryCase{BoardCondition::silent, BoardCondition::absent, Page::disconnected},
                      RetryCase{BoardCondition::silent, BoardCondition::silent, Page::failure},
                      RetryCase{BoardCondition::silent, BoardCondition::answering, Page::home}));

TEST_F(ShellTest, ButtonShowsAguardeOnOrangeWhileTryingAndIgnoresASecondPress) {
    setBoard(BoardCondition::silent);
    start();
    auto* page = shown<PaginaDeFalhaNaConexao>();
    ASSERT_NE(page, nullptr);

    // One attempt alone, to know how many frames it sends.
    board->clearReceivedFrames();
    press(page);
    const auto framesOfOneAttempt = board->receivedFrames().size();
    // With a count of zero the comparison at the end would also hold if no attempt ran at all.
    ASSERT_GT(framesOfOneAttempt, 0);
    board->clearReceivedFrames();

    // A bare click() leaves the attempt running, so the busy label and colour can be read before
    // any events are processed.
    page->button()->click();
    EXPECT_EQ(page->button()->text(), QStringLiteral("Aguarde"));
    EXPECT_EQ(page->button()->property("backgroundColour").toString(), QStringLiteral("orange"));
    // If this press started another attempt, the final count would exceed the one measured for a
    // single attempt.
    page->button()->click();
    {
        const QuietConsole quiet;
        processEventsUntil([&] { return !page->conexaoEmAndamento(); });
    }
    EXPECT_EQ(board->receivedFrames().size(), framesOfOneAttempt);
}

TEST_F(ShellTest, ASilentAttemptShowsWhereItIsAndCancelarEndsItOnTheSamePage) {
    setBoard(BoardCondition::silent);
    const auto gate = std::make_shared<testing_support::ReadGate>();
    AppConfig gated = config();
    // The argument is evaluated before the assignment, so the wrapper receives the original
    // backend and then takes its place in the configuration.
    gated.backend = std::make_shared<testing_support::GatedBackend>(gated.backend, gate);
    app = std::make_unique<MyApp>(gated);
    {
        const QuietConsole quiet;
        app->show();
        processEventsUntil(
            [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
    }
    auto* page = shown<PaginaDeFalhaNaConexao>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->cancelButton()->isVisible());
    board->clearReceivedFrames();

    const QuietConsole quiet;
    // Closed only after the start-up attempt has finished, which needed its reads to go through,
    // and before the click, so that the first read of the new attempt is held.
    gate->close();
    page->button()->click();
    EXPECT_TRUE(page->cancelButton()->isVisible());
    EXPECT_EQ(page->cancelButton()->text(), QStringLiteral("Cancelar"));
    // The first command's first answer is awaited (and held back here).
    ASSERT_TRUE(processEventsUntil([&] { return gate->held() > 0; }));
    // The text is awaited separately, as a held read does not prove that the page has already
    // shown the progress.
    ASSERT_TRUE(processEventsUntil([&] {
        return page->attemptStatus()->text() == QStringLiteral("Comando 1 de 11, tentativa 1 de 3");
    })) << page->attemptStatus()->text().toStdString();

    // Cancelling comes before the gate opens, so the held read cannot end the attempt first. No
    // events are processed before the checks below, so the page must be idle as soon as the click
    // returns.
    page->cancelButton()->click();
    gate->open();
    EXPECT_EQ(top(), page);  // back where the attempt started
    EXPECT_FALSE(page->conexaoEmAndamento());
    EXPECT_EQ(page->button()->text(), QStringLiteral("Reconectar"));
    EXPECT_FALSE(page->cancelButton()->isVisible());
    EXPECT_FALSE(page->attemptStatus()->isVisible());

    // The link drops the attempt at its next read: far fewer frames than its 33.
    QTest::qWait(200);
    const auto framesSent = board->receivedFrames().size();
    // The one frame is the first command, sent before its read was held; a second would mean the
    // link went on after the cancel.
    EXPECT_EQ(framesSent, 1);
    QTest::qWait(100);
    EXPECT_EQ(board->receivedFrames().size(), framesSent);
    EXPECT_EQ(top(), page);

    // The next press runs a whole attempt again, with every command and attempt.
    board->clearReceivedFrames();
    press(page);
    // A silent board makes every command use up its attempts: 11 commands with 3 attempts each
    // give 33 frames.
    EXPECT_EQ(board->receivedFrames().size(), 33);
}

TEST_F(ShellTest, SilentBoardWhilePollingLeadsToFailurePageAndBackToTheLastTab) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->timerFunction()->timerActive());
    home->setStateMenu(2);
    // One good tick puts a non-zero sample in the chart data, without which the later check for
    // zeros would prove nothing.
    ASSERT_EQ(tick(), TickOutcome::processed);
    ASSERT_FALSE(allZero(deviceState().chartSpotsIndication));

    board->goAwayAfter(0);
    EXPECT_EQ(tick(), TickOutcome::connectionLost);
    auto* failure = shown<PaginaDeFalhaNaConexao>();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(app->navigator()->count(), 1);

    board->comeBack();
    press(failure);
    auto* again = shown<HomePage>();
    ASSERT_NE(again, nullptr);
    // The tab chosen on the earlier home page must survive the failure page in between.
    EXPECT_EQ(again->pages()->currentIndex(), 2);
    EXPECT_TRUE(allZero(deviceState().chartSpotsIndication));
    EXPECT_TRUE(allZero(deviceState().chartSpotsRetransmission));
    // The stored lists are cleared to full-length zeros, whereas the chart must have no spots at
    // all until a new sample arrives.
    EXPECT_TRUE(again->timerFunction()->chart()->spots().isEmpty()) << "no sample since";
}

// Stray bytes before three live replies in a row: the failure page, then "Reconectar" reads the
// configuration and the home page polls the value sent for each tick.
TEST_F(ShellTest, AfterStrayBytesReconectarLeadsBackToCurrentValues) {
    board->setLiveCounter(true);
    start();
    ASSERT_NE(shown<HomePage>(), nullptr);
    board->setFault('i', Fault::stray, 3);
    EXPECT_EQ(tick(), TickOutcome::connectionLost);
    auto* failure = shown<PaginaDeFalhaNaConexao>();
    ASSERT_NE(failure, nullptr);

    press(failure);
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    for (int tickNumber = 1; tickNumber <= 2; ++tickNumber) {
        ASSERT_EQ(tick(), TickOutcome::processed) << tickNumber;
        // Compared with the board's own count, not tickNumber, because live requests were made
        // before this loop. A count of 5 must read 5.0°C; a reply left over from an earlier
        // request would show a smaller number.
        EXPECT_EQ(home->liveValuePanel()->indication()->text(),
                  QString::number(board->liveRequestCount()) + QStringLiteral(".0°C"))
            << tickNumber;
    }
}

// The board's port, listed with its USB descriptors, that the OS refuses to open.
class DeniedHandle : public SerialPortHandle {
  public:
    UsbDescriptors usbDescriptors() override {
        return UsbDescriptors{kBoardManufacturer.toUtf8(), {}, {}, {}};
    }
    bool open() override { return false; }
    bool configure115200_8N1() override { return false; }
    int nonblockingWrite(const QByteArray& /*bytes*/) override { return -1; }
    int blockingRead(QByteArray& /*into*/, int /*count*/, int /*timeoutMs*/) override { return -1; }
    int discardInput() override { return -1; }
    void close() override {}
};

// Offers a single port and returns a new refusing handle, owned by the caller, whatever name is
// asked for.
class DeniedBackend : public SerialPortBackend {
  public:
    std::optional<QStringList> listPortNames() override {
        return QStringList{QStringLiteral("/dev/qlx-denied")};
    }
    std::unique_ptr<SerialPortHandle> portByName(const QString& /*name*/) override {
        return std::make_unique<DeniedHandle>();
    }
    // Gives the same refusal on each call, so the result does not depend on when the error is
    // fetched.
    PortError lastError() override {
        return PortError{QStringLiteral("Permission denied"), 13, true};
    }
};

TEST_F(ShellTest, FailurePageNamesTheFixWhenThePortWasRefused) {
    auto services = makeAppServices(config());
    // With no refused open behind it, a page has no hint, so the text checked further down must
    // come from the refusal.
    PaginaDeFalhaNaConexao plain(services);
    EXPECT_TRUE(plain.permissionHint().isEmpty());

    AppConfig denied = config();
    denied.backend = std::make_shared<DeniedBackend>();
    app = std::make_unique<MyApp>(denied);
    {
        const QuietConsole quiet;
        app->show();
        processEventsUntil([this] { return shown<InitializationScreen>() == nullptr; });
    }
    auto* page = shown<PaginaDeFalhaNaConexao>();
    ASSERT_NE(page, nullptr);
    // A node whose owner cannot be read: the udev rule, never a group to join.
    EXPECT_TRUE(page->permissionHint().contains(QStringLiteral("70-qlx4200.rules")))
        << page->permissionHint().toStdString();
    EXPECT_FALSE(page->permissionHint().contains(QStringLiteral("usermod")));
}

}  // namespace
}  // namespace qlx::ui::shell_testing
