// The link through the real libserialport against qlx4200-sim, on a pseudo-terminal that
// run_e2e.sh presents as the USB port /dev/ttyACM0. Run through that script.
#include <gtest/gtest.h>

#include "global_variables.h"
#include "serial_management.h"

namespace qlx {
namespace {

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QLX_E2E_NAMESPACE")) {
            GTEST_SKIP() << "needs the namespace that tests/e2e/run_e2e.sh sets up";
        }
        resetDeviceState();
    }

    // Finds the board by its manufacturer string, opens it and reads its configuration.
    void connectAndRead() {
        const QStringList boards = link.searchPorts();
        ASSERT_EQ(boards, QStringList{"/dev/ttyACM0"});
        link.setPort(boards.first());
        link.openPort();
        ASSERT_FALSE(link.lastOpenError().has_value())
            << link.lastOpenError()->message.toStdString();
        ASSERT_TRUE(link.receiveConfigFromDevice());
    }

    SerialManagement link;  // the real backend with the real 5000 ms timeout
    DeviceState& state = deviceState();
};

// The values match the options run_e2e.sh starts qlx4200-sim with.
TEST_F(EndToEndTest, ReadsTheWholeConfigurationAndSavesAChange) {
    connectAndRead();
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
    link.sendConfigToDevice();
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "Caldeira 2");
    EXPECT_EQ(state.tempoDeAmostragemPLACA, 10);
    EXPECT_EQ(state.faixaMaximaPLACA, 300.0);

    link.closePort();
    EXPECT_TRUE(link.portNameStr().isEmpty());
    resetDeviceState();
    connectAndRead();
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "Caldeira 2");
    EXPECT_EQ(state.tempoDeAmostragemPLACA, 10);
    EXPECT_EQ(state.faixaMaximaPLACA, 300.0);
    EXPECT_EQ(state.faixaMinimaPLACA, -10.0);
}

}  // namespace
}  // namespace qlx
