#include <gtest/gtest.h>

#include "global_variables.h"

namespace qlx {
namespace {

class DeviceStateTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
};

TEST_F(DeviceStateTest, InitialValuesBeforeAnyRead) {
    const DeviceState& s = deviceState();
    EXPECT_EQ(s.tipoDeEntradaPLACA, 0);
    EXPECT_EQ(s.tempoDeAmostragemPLACA, 1);
    EXPECT_EQ(s.tempoDeAmostragemEditado, 1);
    EXPECT_EQ(s.unidadeIndicacao, QStringLiteral("°C"));
    EXPECT_EQ(s.casasDecimais, 1);
    EXPECT_EQ(s.unidadeRetransmissao, QStringLiteral("mA"));
    EXPECT_EQ(s.saidaMinimaRetransmissao, 4.0);
    EXPECT_EQ(s.saidaMaximaRetransmissao, 20.0);
    EXPECT_EQ(s.faixaMinimaPossivelPLACA, -1000);
    EXPECT_EQ(s.faixaMaximaPossivelPLACA, 3000);
    EXPECT_EQ(s.faixaMinimaPossivel, -1000);
    EXPECT_EQ(s.faixaMaximaPossivel, 3000);
    EXPECT_EQ(s.nomeAmigavelPLACA.value(), QStringLiteral(" "));
    EXPECT_EQ(s.nomeAmigavelEditado, QStringLiteral(" "));
    EXPECT_EQ(s.numeroSerialPLACA, QStringLiteral(" "));
    EXPECT_EQ(s.versaoDeHardwarePLACA, QStringLiteral(" "));
    EXPECT_EQ(s.versaoDeFirmwarePLACA, QStringLiteral(" "));
    EXPECT_EQ(s.receivedData.value(), QStringLiteral(" "));
    EXPECT_EQ(s.transmissionData.value(), QStringLiteral(" "));
    EXPECT_FALSE(s.registroEmAndamento.value());
    EXPECT_TRUE(s.offsetValido && s.faixaMinimaValida && s.faixaMaximaValida &&
                s.tempoDeAmostragemValido);
    EXPECT_FALSE(s.falhaNoEnvio);
    EXPECT_TRUE(s.tabelaCSV.isEmpty());
    EXPECT_EQ(s.intervaloGraficoRetransmissao, 0.0);
}

}  // namespace
}  // namespace qlx
