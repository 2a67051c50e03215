// Tests the device state: initial values, listeners, reset and the catalogues.
#include <gtest/gtest.h>

#include "global_variables.h"

namespace qlx {
namespace {

// Pins the start values of the one shared DeviceState, the way an Observable calls its listeners,
// what resetDeviceState puts back, and the fixed lists and enumeration texts. A listener stays
// registered through the Subscription that listen returns, and is called when a new value differs
// from the old one. The reset writes into the same object, so references to the state stay good
// while its listeners are dropped. Each test therefore starts from a reset.
class DeviceStateTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
};

// Board and edited values start out equal where both are checked, so an unread page shows no
// change there. An unread text is a single space and not an empty string, which code that tests
// for "nothing yet" has to respect.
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

TEST_F(DeviceStateTest, ObservableNotifiesOncePerRealChange) {
    DeviceState& s = deviceState();
    int calls = 0;
    // The Subscription has to be kept for as long as the calls are counted, because it holds the
    // registration.
    Subscription subscription = s.receivedData.listen([&] { ++calls; });
    s.receivedData.set(QStringLiteral(" "));  // equal to the initial blank
    EXPECT_EQ(calls, 0);
    s.receivedData.set(QStringLiteral("25.0"));
    EXPECT_EQ(calls, 1);
    s.receivedData.set(QString::fromLatin1("25.0"));  // same content, other instance
    EXPECT_EQ(calls, 1);
    s.receivedData.set(QStringLiteral("Erro Sensor"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(s.receivedData.value(), QStringLiteral("Erro Sensor"));

    // Ending the subscription unregisters the listener, so the change that follows isn't counted.
    subscription.reset();
    s.receivedData.set(QStringLiteral("1.0"));
    EXPECT_EQ(calls, 2);
}

TEST_F(DeviceStateTest, ListenerAddedDuringNotificationWaitsForTheNextChange) {
    Observable<bool> flag{false};
    int inner = 0;
    // Declared outside the listener so that the inner registration outlives the call that makes
    // it.
    Subscription late;
    const Subscription first = flag.listen([&] {
        // The second notification must not register again: assigning to late would replace the
        // registration whose call is being counted.
        if (!flag.value()) {
            return;
        }
        late = flag.listen([&] { ++inner; });
    });
    // The listener added during this call waits, so inner stays 0. The change back to false then
    // reaches it once.
    flag.set(true);
    EXPECT_EQ(inner, 0);
    flag.set(false);
    EXPECT_EQ(inner, 1);
}

TEST_F(DeviceStateTest, ResetRestoresValuesDropsListenersAndKeepsReferences) {
    DeviceState& s = deviceState();
    int calls = 0;
    // Kept alive past the reset on purpose: when calls stays 0 at the end, it was the reset that
    // dropped the listener and not the end of the subscription.
    const Subscription subscription = s.registroEmAndamento.listen([&] { ++calls; });
    s.tipoDeEntradaPLACA = 7;
    s.casasDecimais = 3;
    s.nomeAmigavelPLACA.set(QStringLiteral("X"));
    // Index 59 is the last of the 60 chart points.
    s.chartSpotsIndication[59].setY(9.0);
    s.tabelaCSV.append({QStringLiteral("a")});

    resetDeviceState();

    // Code may hold on to a DeviceState reference across a reset, as the test fixtures do.
    EXPECT_EQ(&deviceState(), &s);
    EXPECT_EQ(s.tipoDeEntradaPLACA, 0);
    EXPECT_EQ(s.casasDecimais, 1);
    EXPECT_EQ(s.nomeAmigavelPLACA.value(), QStringLiteral(" "));
    EXPECT_EQ(s.chartSpotsIndication, geradorDePontosParaGrafico());
    EXPECT_TRUE(s.tabelaCSV.isEmpty());
    s.registroEmAndamento.set(true);
    EXPECT_EQ(calls, 0);
}

TEST_F(DeviceStateTest, ChartPointGeneratorGivesSixtyZeroPointsInANewListEachCall) {
    QList<QPointF> first = geradorDePontosParaGrafico();
    const QList<QPointF> second = geradorDePontosParaGrafico();
    ASSERT_EQ(first.size(), 60);
    EXPECT_EQ(first.front(), QPointF(1.0, 0.0));
    EXPECT_EQ(first.back(), QPointF(60.0, 0.0));
    for (int i = 0; i < 60; ++i) {
        // The x values count from 1 and not from 0, so index i lies at x = i + 1.
        EXPECT_EQ(first[i], QPointF(i + 1.0, 0.0));
    }
    // QList shares its data between copies until one is written to. Writing to one list must not
    // show in the other, nor may one chart of the state change the other.
    first[0].setY(3.0);
    EXPECT_EQ(second[0].y(), 0.0);

    DeviceState& s = deviceState();
    s.chartSpotsIndication[10].setY(4.0);
    EXPECT_EQ(s.chartSpotsRetransmission[10].y(), 0.0);
}

// The order of these lists matters, because an enumeration value is the index of its text: ohms is
// 18 and sensors[18] is the resistance entry, v10_0 is 7 and outputs[7] is the 10 to 0 V entry.
TEST_F(DeviceStateTest, CataloguesHoldOneDisplayTextPerValue) {
    const QStringList& sensors = listaNomesDeSensores();
    ASSERT_EQ(sensors.size(), 19);
    EXPECT_EQ(sensors[0], QStringLiteral("Termopar tipo B"));
    EXPECT_EQ(sensors[8], QStringLiteral("Termorresistência PT-100"));
    EXPECT_EQ(sensors[12], QStringLiteral("Termorresistência Cu-10"));
    EXPECT_EQ(sensors[13], QStringLiteral("Tensão (mV)"));
    EXPECT_EQ(sensors[16], QStringLiteral("NTC 10K B3380"));
    EXPECT_EQ(sensors[18], QStringLiteral("Resistência (Ω)"));

    const QStringList& outputs = listaNomesDeSaidas();
    ASSERT_EQ(outputs.size(), 8);
    EXPECT_EQ(outputs[0], QStringLiteral("Corrente (4...20 mA)"));
    EXPECT_EQ(outputs[5], QStringLiteral("Tensão (5...1 V)"));
    EXPECT_EQ(outputs[7], QStringLiteral("Tensão (10...0 V)"));

    EXPECT_EQ(listaNomesDeSinalDeErro(),
              (QStringList{QStringLiteral("Valor Mínimo"), QStringLiteral("Valor Máximo")}));
    EXPECT_EQ(listaGraficoMenu(),
              (QStringList{QStringLiteral("Indicação"), QStringLiteral("Retransmissão")}));
}

// The text form is the type's name, a point and the member's name.
TEST_F(DeviceStateTest, EnumerationTextForms) {
    EXPECT_EQ(enumText(ListaIndicesDeEntrada::tipoB), "ListaIndicesDeEntrada.tipoB");
    EXPECT_EQ(enumText(ListaIndicesDeEntrada::ntc_3950), "ListaIndicesDeEntrada.ntc_3950");
    EXPECT_EQ(enumText(ListaIndicesDeEntrada::ohms), "ListaIndicesDeEntrada.ohms");
    EXPECT_EQ(enumText(ListaIndicesDeSaida::ma4_20), "ListaIndicesDeSaida.ma4_20");
    EXPECT_EQ(enumText(ListaIndicesDeSaida::v10_0), "ListaIndicesDeSaida.v10_0");
    EXPECT_EQ(enumText(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima),
              "ListaIndicesDeSinalDeErro.erroComoFaixaMaxima");
    EXPECT_EQ(enumText(ListaIndiceTiposDeGrafico::graficoRetransmissao),
              "ListaIndiceTiposDeGrafico.graficoRetransmissao");
    EXPECT_EQ(enumText(TextFieldOptions::maxRng), "TextFieldOptions.maxRng");
    // The last values pin the numbering: 18 closes the list of 19 sensors and 7 the list of 8
    // outputs. A member inserted in between would shift them.
    EXPECT_EQ(static_cast<int>(ListaIndicesDeEntrada::ohms), 18);
    EXPECT_EQ(static_cast<int>(ListaIndicesDeSaida::v10_0), 7);
}

}  // namespace
}  // namespace qlx
