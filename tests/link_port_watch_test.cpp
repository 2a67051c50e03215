// The link's port watcher: boards that come and go, a re-plug between two looks, and the port
// held open closed when its board goes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

#include "link_fixture.h"
#include "serial_link.h"
#include "test_helpers.h"

namespace qlx {
namespace {

const QString kPort = QStringLiteral("/dev/ttyACM0");
constexpr int kLookMs = 2;  // the watcher's period in these tests

// Lets the watcher look some dozens of times.
void letTheWatcherLook() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 25 * kLookMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kLookMs);
    }
}

class PortWatchTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
    void TearDown() override { link.reset(); }

    // Makes the link once the board is as the test wants it at the first look.
    void startLink(int lookMs = kLookMs) {
        link =
            std::make_unique<SerialLink>(makeInProcessBackend(board), kTestReplyTimeoutMs, lookMs);
        QObject::connect(link.get(), &SerialLink::boardPortAppeared,
                         [this](const QString& port) { appeared.append(port); });
        QObject::connect(link.get(), &SerialLink::boardPortVanished,
                         [this](const QString& port) { vanished.append(port); });
        QObject::connect(link.get(), &SerialLink::openPortLost,
                         [this](const QString& port) { lost.append(port); });
        letTheWatcherLook();  // the first look is taken
    }

    // Opens the board's port on the link's thread, as a connection does.
    void openPort() {
        bool opened = false;
        link->request(
            nullptr,
            [](LinkJob& job) {
                job.link().setPort(kPort);
                job.link().openPort();
                return job.link().sendCommand(ComandosUART::requisitaTipoDeEntrada);
            },
            [&opened](const QString& reply) { opened = reply == QStringLiteral("D"); });
        ASSERT_TRUE(processEventsUntil([&] { return opened; }));
    }

    int argc = 1;
    char name[11] = "link_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    std::unique_ptr<SerialLink> link;
    QStringList appeared;
    QStringList vanished;
    QStringList lost;
};

TEST_F(PortWatchTest, ABoardPluggedInAndOutIsSeenWithItsConsoleLines) {
    board->setPluggedIn(false);
    QStringList lines;
    {
        const ConsoleSinkScope capture([&lines](const QString& line) { lines.append(line); });
        startLink();
        board->setPluggedIn(true);  // gets USB address 8
        ASSERT_TRUE(processEventsUntil([&] { return appeared.size() == 1; }));
        board->setPluggedIn(false);
        ASSERT_TRUE(processEventsUntil([&] { return vanished.size() == 1; }));
    }
    EXPECT_EQ(appeared.at(0), kPort);
    EXPECT_EQ(vanished.at(0), kPort);
    EXPECT_EQ(lines, (QStringList{"Board port appeared: /dev/ttyACM0 (USB 1:8)",
                                  "Board port went away: /dev/ttyACM0 (USB 1:8)"}));
    EXPECT_TRUE(lost.isEmpty());  // nothing was open
}

// A board present at the first look is known, not new: no connection is started for it.
TEST_F(PortWatchTest, TheFirstLookOnlyLearnsThePorts) {
    const QuietConsole quiet;
    startLink();
    openPort();
    const std::optional<int> address = board->usbAddress();
    letTheWatcherLook();
    EXPECT_TRUE(appeared.isEmpty());
    EXPECT_TRUE(vanished.isEmpty());
    EXPECT_TRUE(lost.isEmpty());
    EXPECT_EQ(board->usbAddress(), address);
}

// Unplugged and plugged in again faster than the watcher looks: the same name, a new address,
// so the board counts as new and the port held open (now dead) is closed.
TEST_F(PortWatchTest, ARePlugBetweenTwoLooksIsSeenAndTheOpenPortClosed) {
    const QuietConsole quiet;
    startLink();
    openPort();
    board->setPluggedIn(false);
    board->setPluggedIn(true);
    ASSERT_TRUE(processEventsUntil([&] { return appeared.size() == 1 && lost.size() == 1; }));
    EXPECT_EQ(lost.at(0), kPort);
    EXPECT_EQ(appeared.at(0), kPort);
    EXPECT_TRUE(link->portNameStr().isEmpty());
}

TEST_F(PortWatchTest, TheOpenPortOfAnUnpluggedBoardIsClosedWithoutACommand) {
    QStringList lines;
    startLink();
    {
        const ConsoleSinkScope capture([&lines](const QString& line) { lines.append(line); });
        openPort();
        board->clearReceivedFrames();
        board->setPluggedIn(false);
        ASSERT_TRUE(processEventsUntil([&] { return lost.size() == 1; }));
    }
    EXPECT_EQ(vanished.size(), 1);
    EXPECT_TRUE(link->portNameStr().isEmpty());
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_TRUE(lines.contains("Closing the board's port /dev/ttyACM0: it went away"));
}

TEST_F(PortWatchTest, NoWatcherWithoutAPeriod) {
    const QuietConsole quiet;
    startLink(0);
    board->setPluggedIn(false);
    board->setPluggedIn(true);
    letTheWatcherLook();
    EXPECT_TRUE(appeared.isEmpty());
    EXPECT_TRUE(vanished.isEmpty());
}

}  // namespace
}  // namespace qlx
