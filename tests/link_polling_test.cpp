#include "link_fixture.h"
#include "measurement_polling.h"

namespace qlx {
namespace {

class PollingTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        connect();
        bool read = false;
        consoleLinesOf([&] { read = link.receiveConfigFromDevice(); });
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

}  // namespace
}  // namespace qlx
