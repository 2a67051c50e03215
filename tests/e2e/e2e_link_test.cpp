// The link through the real libserialport against qlx4200-sim, on a pseudo-terminal that
// run_e2e.sh presents as the USB port /dev/ttyACM0. Run through that script.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDateTime>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "config_session.h"
#include "global_variables.h"
#include "polling_session.h"
#include "serial_management.h"
#include "test_helpers.h"

namespace qlx {
namespace {

// Finds the board by its manufacturer string, opens it and reads its configuration.
void connectAndRead(SerialManagement& link) {
    const QStringList boards = link.searchPorts();
    ASSERT_EQ(boards, QStringList{"/dev/ttyACM0"});
    link.setPort(boards.first());
    link.openPort();
    ASSERT_FALSE(link.lastOpenError().has_value()) << link.lastOpenError()->message.toStdString();
    ASSERT_TRUE(receiveConfigFromDevice(link));
}

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QLX_E2E_NAMESPACE")) {
            GTEST_SKIP() << "needs the namespace that tests/e2e/run_e2e.sh sets up";
        }
        resetDeviceState();
    }

    SerialManagement link;  // the real backend with the real 5000 ms timeout
    DeviceState& state = deviceState();
};

// The values match the options run_e2e.sh starts qlx4200-sim with.
TEST_F(EndToEndTest, ReadsTheWholeConfigurationAndSavesAChange) {
    connectAndRead(link);
    EXPECT_EQ(link.getDeviceName(), "QLX-4200");
    EXPECT_EQ(state.tipoDeEntradaPLACA, 2);  // J thermocouple
    EXPECT_EQ(state.tipoDeSaidaPLACA, 6);    // 0...10 V
    EXPECT_EQ(state.sinalDeErroPLACA, 1);
    EXPECT_EQ(state.offsetPLACA, 1.5);
    EXPECT_EQ(state.faixaMinimaPLACA, -10.0);
    EXPECT_EQ(state.faixaMaximaPLACA, 250.0);
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "E2E Forno");
    EXPECT_EQ(state.tempoDeAmostragemPLACA, 5);
    EXPECT_EQ(state.numeroSerialPLACA, "KV420099887766");
    EXPECT_EQ(state.versaoDeFirmwarePLACA, "02.10");
    EXPECT_EQ(state.nomeAmigavelEditado, "E2E Forno");
    EXPECT_EQ(link.sendCommand(ComandosUART::requsitaValorDaSaida), "41C80000");  // 25.0

    state.nomeAmigavelEditado = QStringLiteral("Caldeira 2");
    state.tempoDeAmostragemEditado = 10;
    state.faixaMaximaEditada = 300.0;
    sendConfigToDevice(link);
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "Caldeira 2");
    EXPECT_EQ(state.tempoDeAmostragemPLACA, 10);
    EXPECT_EQ(state.faixaMaximaPLACA, 300.0);

    link.closePort();
    EXPECT_TRUE(link.portNameStr().isEmpty());
    resetDeviceState();
    connectAndRead(link);
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "Caldeira 2");
    EXPECT_EQ(state.tempoDeAmostragemPLACA, 10);
    EXPECT_EQ(state.faixaMaximaPLACA, 300.0);
    EXPECT_EQ(state.faixaMinimaPLACA, -10.0);
}

// The real backend, counting the live-value frames that go out: with qlx4200-sim's
// --live-counter, the n-th of them is answered with the value n.
class LiveFrameCounter final : public SerialPortBackend {
  public:
    std::optional<QStringList> listPortNames() override { return real_->listPortNames(); }
    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        std::unique_ptr<SerialPortHandle> handle = real_->portByName(name);
        return handle ? std::make_unique<Handle>(std::move(handle), sent_) : nullptr;
    }
    PortError lastError() override { return real_->lastError(); }
    [[nodiscard]] int sent() const { return *sent_; }

  private:
    class Handle final : public SerialPortHandle {
      public:
        Handle(std::unique_ptr<SerialPortHandle> real, std::shared_ptr<int> sent)
            : real_(std::move(real)), sent_(std::move(sent)) {}
        UsbDescriptors usbDescriptors() override { return real_->usbDescriptors(); }
        bool open() override { return real_->open(); }
        bool configure115200_8N1() override { return real_->configure115200_8N1(); }
        int nonblockingWrite(const QByteArray& bytes) override {
            *sent_ += bytes == "(i)" ? 1 : 0;
            return real_->nonblockingWrite(bytes);
        }
        int blockingRead(QByteArray& into, int count, int timeoutMs) override {
            return real_->blockingRead(into, count, timeoutMs);
        }
        int discardInput() override { return real_->discardInput(); }
        void close() override { real_->close(); }

      private:
        std::unique_ptr<SerialPortHandle> real_;
        std::shared_ptr<int> sent_;
    };

    std::shared_ptr<SerialPortBackend> real_ = makeLibserialportBackend();
    std::shared_ptr<int> sent_ = std::make_shared<int>(0);
};

// Against a misbehaving board whose live value counts its live-value frames (run_e2e.sh starts
// qlx4200-sim with --live-counter and the fault of each test). Times are scaled down from the
// program's: a 300 ms timeout, and a pause between ticks that stands for the one-second timer
// and outlasts any reply still on its way.
constexpr int kScaledTimeoutMs = 300;
constexpr std::chrono::milliseconds kTickPause{500};

class EndToEndRecoveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QLX_E2E_NAMESPACE")) {
            GTEST_SKIP() << "needs the namespace that tests/e2e/run_e2e.sh sets up";
        }
        resetDeviceState();
        consoleLinesOf([this] { connectAndRead(link); });
    }

    // One polling tick after a pause; its console lines.
    QStringList tick(TickOutcome& outcome) {
        std::this_thread::sleep_for(kTickPause);
        return consoleLinesOf(
            [&] { outcome = runPollingTick(link, QDateTime::currentDateTime()); });
    }

    // The value the board sent for the latest live-value frame, as the panel shows it.
    [[nodiscard]] QString latestSent() const {
        return QString::number(frames->sent()) + QStringLiteral(".0");
    }

    std::shared_ptr<LiveFrameCounter> frames = std::make_shared<LiveFrameCounter>();
    SerialManagement link{frames, kScaledTimeoutMs};
    DeviceState& state = deviceState();
};

// --fault i:late:2:450: the first tick's retry reads the late reply to its first frame; the reply
// to the retry comes later still and is dropped before the next tick's frame.
TEST_F(EndToEndRecoveryTest, AfterLateRepliesEveryPromptTickShowsItsOwnValue) {
    TickOutcome outcome = TickOutcome::dropped;
    QStringList lines = tick(outcome);
    ASSERT_EQ(outcome, TickOutcome::processed);
    EXPECT_EQ(frames->sent(), 2);
    EXPECT_EQ(state.receivedData.value(), "1.0");

    for (int tickNumber = 2; tickNumber <= 5; ++tickNumber) {
        lines = tick(outcome);
        ASSERT_EQ(outcome, TickOutcome::processed) << tickNumber;
        EXPECT_EQ(state.receivedData.value(), latestSent()) << tickNumber;
        if (tickNumber == 2) {
            EXPECT_EQ(lines.value(0), "Discarded bytes waiting on the port: 11");
        }
        EXPECT_EQ(lines.size(), tickNumber == 2 ? 2 : 1) << lines.join('\n').toStdString();
    }
}

// --fault i:stray:3: two stray bytes before three replies in a row end the tick; the
// reconnection reads the configuration and the polling after it shows current values.
TEST_F(EndToEndRecoveryTest, AfterStrayBytesAReconnectionReadsTheConfigurationAndPolls) {
    TickOutcome outcome = TickOutcome::dropped;
    const QStringList failing = tick(outcome);
    ASSERT_EQ(outcome, TickOutcome::connectionLost);
    EXPECT_TRUE(link.portNameStr().isEmpty());
    EXPECT_EQ(failing.count("Discarded bytes waiting on the port: 2"), 2)
        << failing.join('\n').toStdString();

    resetDeviceState();
    const QStringList reconnecting = consoleLinesOf([this] { connectAndRead(link); });
    // The end of the last shifted reply was still waiting: dropped at the open, before any frame.
    const qsizetype discarded = reconnecting.indexOf("Discarded bytes waiting on the port: 2");
    EXPECT_GE(discarded, 0) << reconnecting.join('\n').toStdString();
    EXPECT_FALSE(reconnecting.mid(0, discarded).join('\n').contains("command:"));
    EXPECT_FALSE(reconnecting.join('\n').contains("ERROR"));
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "QLX Demo");
    EXPECT_EQ(state.faixaMaximaPLACA, 100.0);

    for (int tickNumber = 1; tickNumber <= 3; ++tickNumber) {
        tick(outcome);
        ASSERT_EQ(outcome, TickOutcome::processed) << tickNumber;
        EXPECT_EQ(state.receivedData.value(), latestSent()) << tickNumber;
    }
}

// The simulator unplugged (SIGUSR2: its terminal hangs up) while the port is open: on the real
// libserialport the command sees the device gone and ends without a retry, where the blocking
// read alone would have waited out three timeouts of 5000 ms.
TEST(EndToEndUnplugTest, AHungUpPortEndsTheCommandAsGone) {
    const QByteArray simPid = qgetenv("QLX_E2E_SIM_PID");
    if (!qEnvironmentVariableIsSet("QLX_E2E_NAMESPACE") || simPid.isEmpty()) {
        GTEST_SKIP() << "needs the namespace and the simulator that tests/e2e/run_e2e.sh sets up";
    }
    resetDeviceState();
    SerialManagement link;
    consoleLinesOf([&link] { connectAndRead(link); });
    ASSERT_EQ(::kill(static_cast<pid_t>(simPid.toInt()), SIGUSR2), 0);
    // Sent before the simulator hangs up (within its 100 ms poll), a command's read notices the
    // hang-up while it waits; sent after, its write does.
    QString reply;
    for (int attempt = 0; attempt < 50; ++attempt) {  // until the hang-up has happened
        consoleLinesOf([&] { reply = link.sendCommand(ComandosUART::requisitaTipoDeEntrada); });
        if (reply == kCommandError) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(reply, kCommandError);
    EXPECT_EQ(link.lastCommandFailure(), CommandFailure::portGone);
}

}  // namespace
}  // namespace qlx
