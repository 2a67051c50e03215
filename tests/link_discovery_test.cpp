// Tests finding the board's port, opening and closing it, and its device name.
#include <cerrno>

#include "link_fixture.h"

namespace qlx {
namespace {

// Builds a listed USB port with no board behind it, hence the null pointer. The ids are printed in
// decimal by the search: 0x1A86 shows as 6790 and 0x7523 as 29987.
FakePort usbPort(const QString& name, const QByteArray& manufacturer) {
    return FakePort{name, manufacturer, QByteArray("Conversor"), 0x1A86, 0x7523, nullptr, {}};
}

class DiscoveryTest : public ::testing::Test {
  protected:
    // The device state is shared by the whole process, so it is reset before a test runs, or
    // values left by an earlier test would leak in.
    void SetUp() override { resetDeviceState(); }
};

// Near misses must be rejected: a trailing space and a lower-case spelling both fail the match.
// The split literal "F\xE1" "brica" is needed because b is a hex digit and would otherwise be read
// as part of the escape.
TEST_F(DiscoveryTest, OnlyTheExactManufacturerStringIsTheBoard) {
    const auto board = std::make_shared<SimulatedBoard>();
    const auto second = std::make_shared<SimulatedBoard>();
    SerialManagement link(makeInProcessBackend({
                              usbPort(QStringLiteral("/dev/ttyUSB0"), "KORVAN - KVQLX4200 "),
                              boardPort(board, {QStringLiteral("/dev/ttyACM1")}),
                              usbPort(QStringLiteral("/dev/ttyUSB1"), "korvan - kvqlx4200"),
                              FakePort{QStringLiteral("/dev/ttyS0"), {}, {}, {}, {}, nullptr, {}},
                              usbPort(QStringLiteral("/dev/ttyUSB2"),
                                      "F\xE1"
                                      "brica"),
                              boardPort(second, {QStringLiteral("/dev/ttyACM0")}),
                          }),
                          kTestReplyTimeoutMs);

    QStringList found;
    const QStringList lines = consoleLinesOf([&] { found = link.searchPorts(); });

    // The result keeps the order in which the backend lists the ports, so ttyACM1 stays ahead of
    // ttyACM0; nothing is sorted.
    EXPECT_EQ(found, (QStringList{"/dev/ttyACM1", "/dev/ttyACM0"}));
    // The four rejected ports print four lines apiece, 16 in total, and the two boards print none.
    // Absent descriptors show as null, and the byte E1 is decoded as Latin-1 to á.
    EXPECT_EQ(lines, (QStringList{
                         "Manufacturer: KORVAN - KVQLX4200 ",
                         "Vendor Id: 6790",
                         "Product Name: Conversor",
                         "Product ID: 29987",
                         "Manufacturer: korvan - kvqlx4200",
                         "Vendor Id: 6790",
                         "Product Name: Conversor",
                         "Product ID: 29987",
                         "Manufacturer: null",
                         "Vendor Id: null",
                         "Product Name: null",
                         "Product ID: null",
                         "Manufacturer: Fábrica",
                         "Vendor Id: 6790",
                         "Product Name: Conversor",
                         "Product ID: 29987",
                     }));
}

TEST_F(DiscoveryTest, NoPortsGiveAnEmptyListAndNoLines) {
    SerialManagement link(makeInProcessBackend(QList<FakePort>{}), kTestReplyTimeoutMs);
    // Starts non-empty, so the emptiness checked below can come only from the search result.
    QStringList found{"not cleared"};
    EXPECT_TRUE(consoleLinesOf([&] { found = link.searchPorts(); }).isEmpty());
    EXPECT_TRUE(found.isEmpty());
}

TEST_F(DiscoveryTest, AnUnpluggedBoardIsNotListed) {
    const auto board = std::make_shared<SimulatedBoard>();
    SerialManagement link(makeInProcessBackend(board), kTestReplyTimeoutMs);
    // The same link searches before and after the re-plug, which shows that the ports are listed
    // afresh instead of being remembered.
    board->setPluggedIn(false);
    EXPECT_TRUE(link.searchPorts().isEmpty());
    board->setPluggedIn(true);
    EXPECT_EQ(link.searchPorts(), QStringList{"/dev/ttyACM0"});
}

TEST_F(DiscoveryTest, OpenFailureIsLoggedAndRemembered) {
    FakePort denied = boardPort(std::make_shared<SimulatedBoard>());
    // The third value is the permissionDenied flag read back below. EACCES is 13, the code
    // expected in the console line.
    denied.openError = PortError{QStringLiteral("Permission denied"), EACCES, true};
    SerialManagement link(makeInProcessBackend({denied}), kTestReplyTimeoutMs);

    link.setPort(QStringLiteral("/dev/ttyACM0"));
    const QStringList lines = consoleLinesOf([&] { link.openPort(); });

    EXPECT_EQ(lines, QStringList{"Failed opening the port: Permission denied (code 13)"});
    ASSERT_TRUE(link.lastOpenError().has_value());
    EXPECT_TRUE(link.lastOpenError()->permissionDenied);
    // A failed open leaves no usable port, so a later command returns the error text instead of a
    // reply.
    EXPECT_EQ(link.sendCommand(ComandosUART::requisitaTipoDeEntrada), "ERROR");
}

TEST_F(LinkTest, AGoodOpenClearsTheRememberedError) {
    // The backend has no port of this name, so the open fails with code -1, which is not an OS
    // error number.
    link.setPort(QStringLiteral("/dev/ttyACM9"));
    EXPECT_EQ(consoleLinesOf([&] { link.openPort(); }),
              QStringList{"Failed opening the port: Device not found (code -1)"});
    EXPECT_TRUE(link.lastOpenError().has_value());

    // Reuses the link that has just failed: a successful open must drop the old error, or callers
    // would keep seeing a failure on a working port.
    connect();
    EXPECT_FALSE(link.lastOpenError().has_value());
    EXPECT_EQ(link.portNameStr(), "/dev/ttyACM0");
    EXPECT_EQ(link.sendCommand(ComandosUART::requisitaTipoDeEntrada), "D");
}

TEST_F(LinkTest, ClosingEmptiesTheNameAndLaterCommandsFail) {
    connect();
    link.closePort();
    // Closing a port that is already closed must be harmless.
    link.closePort();
    EXPECT_TRUE(link.portNameStr().isEmpty());

    QString reply;
    const QStringList lines =
        consoleLinesOf([&] { reply = link.sendCommand(ComandosUART::requisitaTipoDeEntrada); });
    EXPECT_EQ(reply, "ERROR");
    // One line for each of the three attempts. The lines are counted, not compared as a whole,
    // because the command prints others too.
    EXPECT_EQ(lines.count("Error catched: no port is set (code 0)"), 3);
    EXPECT_TRUE(board->receivedFrames().isEmpty());
}

// The input query before the frame sees the device gone: the frame is not sent.
TEST_F(LinkTest, AnUnpluggedBoardMakesTheReadFail) {
    // The port must be open before the unplug; otherwise the command would fail for want of a port
    // and not because the device is gone.
    connect();
    board->setPluggedIn(false);
    QString reply;
    const QStringList lines =
        consoleLinesOf([&] { reply = link.receiveText(4, QStringLiteral("(a)")); });
    EXPECT_EQ(reply, "ERROR");
    // Comparing the whole list proves that there was a single attempt: a device that is gone is
    // not retried, unlike the command without a port, which logs its error three times.
    EXPECT_EQ(lines, (QStringList{"Error catched: Input/output error (code 5)"}));
    EXPECT_EQ(link.lastCommandFailure(), CommandFailure::portGone);
}

TEST_F(LinkTest, DeviceNameIsTheUsbProductOrPlacaSemNome) {
    EXPECT_EQ(link.getDeviceName(), "Placa sem nome");
    connect();
    EXPECT_EQ(link.getDeviceName(), "QLX-4200");

    // This port has a board behind it but no USB descriptors, so the name falls back to the
    // default. Setting the port is enough here; the name is asked for without opening it.
    SerialManagement bare(
        makeInProcessBackend({FakePort{QStringLiteral("/dev/ttyS0"), {}, {}, {}, {}, board, {}}}),
        kTestReplyTimeoutMs);
    bare.setPort(QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(bare.getDeviceName(), "Placa sem nome");
}

TEST_F(LinkTest, TextGoesOutOneBytePerCharacter) {
    connect();
    link.sendText(QStringLiteral("(H") + QChar(0x00E9) + QChar(0x0141) + QStringLiteral(")"));
    // An assertion that ends the test, because first() on an empty list is undefined.
    ASSERT_EQ(board->receivedFrames().size(), 1);
    // A character keeps just its low byte: U+00E9 goes out as E9, while U+0141 loses its high byte
    // and goes out as 41, the letter A.
    EXPECT_EQ(board->receivedFrames().first(), QByteArray("(H\xE9\x41)"));
}

}  // namespace
}  // namespace qlx
