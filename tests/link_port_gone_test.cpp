// Tests that a command on a port whose device is gone ends at once, and that a silent board
// still gets its three attempts.
#include <gtest/gtest.h>

#include <cerrno>

#include "config_transfer.h"
#include "link_fixture.h"
#include "serial_management.h"
#include "unplug_after_frame.h"

namespace qlx {
namespace {

// A port whose input query or write fails with a given OS error; reads never wait and only
// count, so a test sees how often and how long the link would have waited.
struct ScriptedPortLog {
    int writes = 0;
    int reads = 0;
    int readWaitMs = 0;
};

struct PortFailure {
    bool onInputQuery = false;
    bool onWrite = false;
    int osError = 0;
    bool onRead = false;  // the read, while it waits, sees the error
};

PortError errorFor(int osError) {
    return PortError{QStringLiteral("os error"), osError, false, isDeviceGoneError(osError)};
}

class ScriptedPort final : public SerialPortHandle {
  public:
    ScriptedPort(PortFailure failure, std::shared_ptr<ScriptedPortLog> log)
        : failure_(failure), log_(std::move(log)) {}
    UsbDescriptors usbDescriptors() override { return {}; }
    bool open() override { return true; }
    bool configure115200_8N1() override { return true; }
    int nonblockingWrite(const QByteArray& bytes) override {
        ++log_->writes;
        return failure_.onWrite ? -1 : static_cast<int>(bytes.size());
    }
    int blockingRead(QByteArray& into, int /*count*/, int timeoutMs) override {
        ++log_->reads;
        log_->readWaitMs += timeoutMs;
        into.clear();
        return failure_.onRead ? -1 : 0;  // or silence
    }
    int discardInput() override { return failure_.onInputQuery ? -1 : 0; }
    void close() override {}

  private:
    PortFailure failure_;
    std::shared_ptr<ScriptedPortLog> log_;
};

class ScriptedBackend final : public SerialPortBackend {
  public:
    ScriptedBackend(PortFailure failure, std::shared_ptr<ScriptedPortLog> log)
        : failure_(failure), log_(std::move(log)) {}
    std::optional<QStringList> listPortNames() override { return QStringList{}; }
    std::unique_ptr<SerialPortHandle> portByName(const QString& /*name*/) override {
        return std::make_unique<ScriptedPort>(failure_, log_);
    }
    PortError lastError() override { return errorFor(failure_.osError); }

  private:
    PortFailure failure_;
    std::shared_ptr<ScriptedPortLog> log_;
};

struct GoneCase {
    const char* name;
    PortFailure failure;
    int writes;
    int reads;
    CommandFailure result;
    bool written;  // the frame went out in some attempt
};

class PortGoneTest : public ::testing::TestWithParam<GoneCase> {};

TEST_P(PortGoneTest, AttemptsAndWaits) {
    const GoneCase& c = GetParam();
    auto log = std::make_shared<ScriptedPortLog>();
    SerialManagement link(std::make_shared<ScriptedBackend>(c.failure, log), kTestReplyTimeoutMs);
    link.setPort(QStringLiteral("/dev/ttyACM0"));
    link.openPort();
    QString reply;
    consoleLinesOf([&] { reply = link.sendCommand(ComandosUART::requsitaValorDaSaida); });
    EXPECT_EQ(reply, kCommandError);
    EXPECT_EQ(link.lastCommandFailure(), c.result);
    EXPECT_EQ(log->writes, c.writes);
    EXPECT_EQ(log->reads, c.reads);
    EXPECT_EQ(log->readWaitMs, c.reads * kTestReplyTimeoutMs);
    EXPECT_EQ(link.lastCommandWritten(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, PortGoneTest,
    ::testing::Values(
        // The device gone: the write or the input query says so, and nothing is read.
        GoneCase{"writeEIO", {false, true, EIO}, 1, 0, CommandFailure::portGone, false},
        GoneCase{"writeENXIO", {false, true, ENXIO}, 1, 0, CommandFailure::portGone, false},
        GoneCase{"writeENODEV", {false, true, ENODEV}, 1, 0, CommandFailure::portGone, false},
        GoneCase{"inputQueryEIO", {true, false, EIO}, 0, 0, CommandFailure::portGone, false},
        GoneCase{"inputQueryENXIO", {true, false, ENXIO}, 0, 0, CommandFailure::portGone, false},
        GoneCase{"inputQueryENODEV", {true, false, ENODEV}, 0, 0, CommandFailure::portGone, false},
        GoneCase{"readEIO", {false, false, EIO, true}, 1, 1, CommandFailure::portGone, true},
        // A read error that says nothing of the device: retried, as any failed attempt.
        GoneCase{"readEINVAL", {false, false, EINVAL, true}, 3, 3, CommandFailure::portError, true},
        // Other failures say nothing of the device: the three attempts as before.
        GoneCase{"writeEAGAIN", {false, true, EAGAIN}, 3, 3, CommandFailure::noAnswer, false},
        GoneCase{"inputQueryEINTR", {true, false, EINTR}, 3, 3, CommandFailure::noAnswer, true},
        // A board that is present but silent: three attempts of the whole timeout.
        GoneCase{"silentBoard", {false, false, 0}, 3, 3, CommandFailure::noAnswer, true}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

// The simulated board unplugged while its port is open: the first command fails at once, on the
// board's clock too, and the board gets no frame.
TEST_F(LinkTest, AnUnpluggedBoardEndsTheCommandWithoutWaiting) {
    connect();
    board->setPluggedIn(false);
    const std::int64_t before = board->clockMicroseconds();
    QStringList lines;
    QString reply;
    lines = consoleLinesOf([&] { reply = link.sendCommand(ComandosUART::requsitaValorDaSaida); });
    EXPECT_EQ(reply, kCommandError);
    EXPECT_EQ(link.lastCommandFailure(), CommandFailure::portGone);
    EXPECT_EQ(board->clockMicroseconds(), before);
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Error catched: Input/output error (code 5)"),
                                  QStringLiteral("command: (i) | Received: ERROR"),
                                  QStringLiteral("Error String: ERROR")}));
}

// Plugged in again, the port opened before stays dead, as a real one does; a new open works.
TEST_F(LinkTest, APortOpenedBeforeARePlugStaysGone) {
    connect();
    board->setPluggedIn(false);
    board->setPluggedIn(true);
    consoleLinesOf([&] {
        EXPECT_EQ(link.sendCommand(ComandosUART::requisitaTipoDeEntrada), kCommandError);
        EXPECT_EQ(link.lastCommandFailure(), CommandFailure::portGone);
        connect();
        EXPECT_EQ(link.sendCommand(ComandosUART::requisitaTipoDeEntrada), QStringLiteral("D"));
    });
}

// Unplugged during a save of three fields: a field counts as sent only when its frame went out.
// The one whose reply was awaited may be on the board; the later ones never left.
TEST(PortGoneDuringASaveTest, TheFieldsAfterTheUnplugAreNotSent) {
    struct Case {
        const char* name;
        bool whileWaiting;  // unplugged after the minimum's frame went out, or the offset's
        WriteAck minimum;
        QStringList framesReceived;
    };
    const Case cases[] = {
        {"whileTheSecondWaits", true, WriteAck::notAcknowledged, {"(D40000000)", "(EC0A00000)"}},
        {"whileTheFirstWaits", false, WriteAck::notSent, {"(D40000000)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = std::make_shared<SimulatedBoard>();
        SerialManagement link(
            std::make_shared<UnplugAfterFrame>(
                makeInProcessBackend(board), board,
                c.whileWaiting ? QByteArray("(EC0A00000)") : QByteArray("(D40000000)")),
            kTestReplyTimeoutMs);
        link.setPort(QStringLiteral("/dev/ttyACM0"));
        link.openPort();
        ConfigSendPlan plan;
        plan.of(BoardField::offset) = 2.0;
        plan.of(BoardField::rangeMinimum) = -5.0;
        plan.of(BoardField::name) = QStringLiteral("Linha 4");
        ConfigSendAcks acks;
        consoleLinesOf([&] { acks = wire::sendConfigPlan(link, plan); });
        QStringList frames;
        for (const QByteArray& frame : board->receivedFrames()) {
            frames.append(QString::fromLatin1(frame));
        }
        EXPECT_EQ(frames, c.framesReceived);
        EXPECT_TRUE(acks.portGone);
        EXPECT_EQ(acks.of(BoardField::offset),
                  c.whileWaiting ? WriteAck::acknowledged : WriteAck::notAcknowledged);
        EXPECT_EQ(acks.of(BoardField::rangeMinimum), c.minimum);
        EXPECT_EQ(acks.of(BoardField::name), WriteAck::notSent);
        EXPECT_TRUE(acks.payloads.at(fieldIndex(BoardField::name)).isEmpty());
    }
}

}  // namespace
}  // namespace qlx
