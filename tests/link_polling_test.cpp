// Tests the polling tick: sampling time, panel, recording, lost board and recovery.
#include "config_session.h"
#include "link_fixture.h"
#include "polling_session.h"

namespace qlx {
namespace {

class PollingTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        connect();
        bool read = false;
        consoleLinesOf([&] { read = receiveConfigFromDevice(link); });
        ASSERT_TRUE(read);  // K thermocouple, 0...100, 4...20 mA
        board->clearReceivedFrames();
        board->setLiveValue(50.0);
    }

    TickOutcome tick() {
        TickOutcome outcome = TickOutcome::dropped;
        consoleLinesOf([&] { outcome = runPollingTick(link, at9h05m07s); });
        return outcome;
    }

    DeviceState& state = deviceState();
    const QDateTime at9h05m07s{QDate(2026, 3, 1), QTime(9, 5, 7)};
};

TEST_F(PollingTest, OnlyEverySamplingTimeThReplyIsProcessed) {
    state.tempoDeAmostragemPLACA = 5;
    state.contadorDeAmostragem = 0;
    for (int tick = 1; tick <= 10; ++tick) {
        board->setLiveValue(tick);
        const TickOutcome outcome = this->tick();
        const bool due = tick % 5 == 0;
        EXPECT_EQ(outcome, due ? TickOutcome::processed : TickOutcome::dropped) << tick;
        if (due) {
            EXPECT_EQ(state.receivedData.value(), QString::number(tick) + ".0") << tick;
            EXPECT_EQ(state.chartSpotsIndication.last().y(), tick) << tick;
        }
    }
    EXPECT_EQ(board->receivedFrames().size(), 10);  // the board is asked at every tick
}

TEST_F(PollingTest, ACounterAboveTheLimitProcessesAtOnce) {
    state.tempoDeAmostragemPLACA = 5;
    state.contadorDeAmostragem = 12;
    EXPECT_EQ(tick(), TickOutcome::processed);
    EXPECT_EQ(state.contadorDeAmostragem, 0);
}

TEST_F(PollingTest, AProcessedSampleUpdatesThePanelAndRecordsARow) {
    state.registroEmAndamento.set(true);
    state.tabelaCSV = {{"Placa", "Tempo", "Indicacao", "Retransmissao"}};
    ASSERT_EQ(tick(), TickOutcome::processed);
    EXPECT_EQ(state.receivedData.value(), "50.0");
    EXPECT_EQ(state.transmissionData.value(), "12.000");
    ASSERT_EQ(state.tabelaCSV.size(), 2);
    EXPECT_EQ(state.tabelaCSV.last(), (QStringList{"QLX Demo", "9:5:7", "50.0", "12.000"}));
}

TEST_F(PollingTest, NoRowIsRecordedWhileNotRecording) {
    ASSERT_EQ(tick(), TickOutcome::processed);
    EXPECT_TRUE(state.tabelaCSV.isEmpty());
}

TEST_F(PollingTest, ALostBoardClosesThePortAndLeavesTheRecordingAlone) {
    state.registroEmAndamento.set(true);
    const QList<QStringList> table = {{"Placa", "Tempo", "Indicacao", "Retransmissao"},
                                      {"QLX Demo", "9:5:6", "49.0", "11.840"}};
    state.tabelaCSV = table;
    state.tempoDeAmostragemPLACA = 5;  // also a tick whose reply would be dropped
    board->setFault('i', Fault::silent);

    EXPECT_EQ(tick(), TickOutcome::connectionLost);
    EXPECT_TRUE(link.portNameStr().isEmpty());
    EXPECT_TRUE(state.registroEmAndamento.value());
    EXPECT_EQ(state.tabelaCSV, table);
    EXPECT_EQ(state.receivedData.value(), " ");
}

// Board and link recovering by themselves: the board's live value counts the live-value frames,
// so a decoded value shows which request it answers, and the clock moves on a second per tick as
// under the polling timer.
class PollingRecoveryTest : public PollingTest {
  protected:
    void SetUp() override {
        PollingTest::SetUp();
        board->setLiveCounter(true);
    }

    // One tick a second after the last; its console lines.
    QStringList tickAfterASecond(TickOutcome& outcome) {
        board->advanceSeconds(1.0);
        return consoleLinesOf([&] { outcome = runPollingTick(link, at9h05m07s); });
    }

    // The value the board sent for its latest live-value frame, as the panel shows it.
    [[nodiscard]] QString latestSent() const {
        return QString::number(board->liveRequestCount()) + QStringLiteral(".0");
    }
};

// Live replies come later than the timeout for four frames: each tick's retry reads the late
// reply to its first frame, and the reply to the retry is on its way. Once the board answers
// promptly, that reply is dropped before the next frame goes out, and every tick shows the
// value sent for it.
TEST_F(PollingRecoveryTest, AfterLateRepliesEveryPromptTickShowsItsOwnValue) {
    board->setFault('i', Fault::late, 4, kTestReplyTimeoutMs * 3 / 2);
    int promptTicks = 0;
    for (int tickNumber = 1; tickNumber <= 8; ++tickNumber) {
        const bool late = board->faultPending('i');
        TickOutcome outcome = TickOutcome::dropped;
        const QStringList lines = tickAfterASecond(outcome);
        ASSERT_EQ(outcome, TickOutcome::processed) << tickNumber;
        if (late) {
            EXPECT_EQ(state.receivedData.value(),
                      QString::number(board->liveRequestCount() - 1) + ".0")
                << tickNumber;
            continue;
        }
        EXPECT_EQ(state.receivedData.value(), latestSent()) << tickNumber;
        EXPECT_EQ(state.chartSpotsIndication.last().y(), board->liveRequestCount()) << tickNumber;
        if (promptTicks++ == 0) {  // the fifth frame: 5.0
            EXPECT_EQ(lines, (QStringList{"Discarded bytes waiting on the port: 11",
                                          "command: (i) | Received: (i40A00000)"}));
        } else {
            EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        }
    }
    EXPECT_EQ(promptTicks, 6);
}

// Stray bytes before three replies in a row: the tick fails and the port is closed. The
// reconnection (search, open, configuration read) and the polling after it work, although the
// end of the last shifted reply was still waiting in the line.
TEST_F(PollingRecoveryTest, AfterStrayBytesAReconnectionReadsTheConfigurationAndPolls) {
    board->setFault('i', Fault::stray, 3);
    TickOutcome outcome = TickOutcome::dropped;
    tickAfterASecond(outcome);
    ASSERT_EQ(outcome, TickOutcome::connectionLost);
    EXPECT_TRUE(link.portNameStr().isEmpty());

    board->advanceSeconds(1.0);
    bool configRead = false;
    const QStringList lines = consoleLinesOf([&] {
        const QStringList ports = link.searchPorts();
        ASSERT_EQ(ports, QStringList{"/dev/ttyACM0"});
        link.setPort(ports.front());
        link.openPort();
        configRead = receiveConfigFromDevice(link);
    });
    ASSERT_TRUE(configRead) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.front(), "Discarded bytes waiting on the port: 2");
    EXPECT_EQ(state.tipoDeEntradaPLACA, 3);
    EXPECT_EQ(state.faixaMaximaPLACA, 100.0);
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "QLX Demo");

    for (int tickNumber = 1; tickNumber <= 3; ++tickNumber) {
        tickAfterASecond(outcome);
        ASSERT_EQ(outcome, TickOutcome::processed) << tickNumber;
        EXPECT_EQ(state.receivedData.value(), latestSent()) << tickNumber;
    }
}

}  // namespace
}  // namespace qlx
