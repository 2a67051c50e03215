// Tests the chart series: samples entering, leaving, error samples and bad texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chart_series.h"
#include "global_variables.h"
#include "sensor_ranges.h"
#include "test_helpers.h"

namespace qlx {
namespace {

// Drives the chart's two series, indication and retransmission, through atualizaValoresGrafico and
// checks the points and sample kinds it leaves in the device state. A pair of texts enters at the
// right end and the older values move one place left, while the x positions stay fixed. Error
// words are placed by the output type, error signal and range held in the same state, so tests set
// those before adding a sample. The fixture resets the state before each test, because samples
// would otherwise carry over.
class ChartSeriesTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
    DeviceState& s = deviceState();

    // The x values are the fixed positions 1 to 60 and only y moves along. The size is asserted
    // first because the loop indexes up to kChartPointCount; a failed ASSERT leaves this helper
    // only, not the calling test.
    static void expectPositionsIntact(const QList<QPointF>& series) {
        ASSERT_EQ(series.size(), kChartPointCount);
        for (int i = 0; i < kChartPointCount; ++i) {
            EXPECT_EQ(series[i].x(), i + 1.0);
        }
    }
};

TEST_F(ChartSeriesTest, NewSampleEntersAtTheRightEnd) {
    atualizaValoresGrafico(QStringLiteral("25.0"), QStringLiteral("12.000"));
    for (const auto* series : {&s.chartSpotsIndication, &s.chartSpotsRetransmission}) {
        expectPositionsIntact(*series);
        // Index 58 is the right end's neighbour: still zero, it shows that a single sample fills a
        // single place.
        EXPECT_EQ((*series)[0].y(), 0.0);
        EXPECT_EQ((*series)[58].y(), 0.0);
    }
    EXPECT_EQ(s.chartSpotsIndication[59], QPointF(60, 25.0));
    EXPECT_EQ(s.chartSpotsRetransmission[59], QPointF(60, 12.0));
}

// With 61 samples for 60 places, sample 1 has dropped out: index 0 holds sample 2 and index 59
// holds sample 61. The retransmission texts run from "-1.500" to "-61.500", which also covers
// negative decimals.
TEST_F(ChartSeriesTest, OldestSampleLeavesAfterSixtyMore) {
    for (int n = 1; n <= 61; ++n) {
        atualizaValoresGrafico(QString::number(n), QString::number(-n) + QStringLiteral(".500"));
    }
    expectPositionsIntact(s.chartSpotsIndication);
    expectPositionsIntact(s.chartSpotsRetransmission);
    EXPECT_EQ(s.chartSpotsIndication[0].y(), 2.0);
    EXPECT_EQ(s.chartSpotsIndication[59].y(), 61.0);
    EXPECT_EQ(s.chartSpotsRetransmission[0].y(), -2.5);
    EXPECT_EQ(s.chartSpotsRetransmission[59].y(), -61.5);
}

struct ErrorPlacementCase {
    integer output;
    integer errorSignal;
    const char* word;
    double indication;
    double retransmission;
};

TEST_F(ChartSeriesTest, ErrorSamplesAreDrawnBeyondTheEndTheOutputGoesTo) {
    // Signal 0 puts both points below the lower end and signal 1 above the upper one. For 4…20 mA
    // with signal 0 the retransmission lands at 4 - 0.5 = 3.5, and with signal 1 at 20 + 0.5 =
    // 20.5. A falling output such as 20…4 mA gives the same places, since the ends are compared by
    // size and not by order.
    const ErrorPlacementCase cases[] = {
        {0, 0, "Erro Sensor", -2.5, 3.5},  // 4…20 mA, error at the minimum
        {0, 1, "Erro Sensor", 102.5, 20.5},
        {1, 1, "Fora da faixa", 102.5, 20.5},  // 20…4 mA: negative interval, larger end
        {1, 0, "Fora da faixa", -2.5, 3.5},
        {6, 0, "Erro Sensor", -2.0, -0.5},   // 0…10 V
        {7, 1, "Erro Sensor", 102.0, 10.5},  // 10…0 V
        {4, 0, "Fora da faixa", -5.0, 0.5},  // 1…5 V
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.output) + " " + std::to_string(c.errorSignal));
        // SetUp runs once per test, not per case, so the loop resets the state itself. The
        // reference s stays valid because the state is reset in place.
        resetDeviceState();
        s.tipoDeSaidaPLACA = c.output;
        s.sinalDeErroPLACA = c.errorSignal;
        s.faixaMinimaPLACA = 0.0;
        s.faixaMaximaPLACA = 100.0;
        // Both updates follow the output type and range set above and precede the sample, so that
        // it is placed by this case's ends and not by those of the reset state.
        updateRetransmissionOutputMaxMin();
        updateIntervaloGraficoRetransmissao();
        const QString word = QString::fromLatin1(c.word);
        atualizaValoresGrafico(word, word);
        EXPECT_DOUBLE_EQ(s.chartSpotsIndication[59].y(), c.indication);
        EXPECT_DOUBLE_EQ(s.chartSpotsRetransmission[59].y(), c.retransmission);
    }
}

TEST_F(ChartSeriesTest, TextsTheToolWritesAreReadAsNumbers) {
    const std::pair<const char*, double> cases[] = {
        {"12.500", 12.5}, {"-3", -3.0}, {"-350.0", -350.0}, {"0.000", 0.0}, {"150000", 150000.0},
    };
    for (const auto& [text, value] : cases) {
        atualizaValoresGrafico(QString::fromLatin1(text), QString::fromLatin1(text));
        EXPECT_EQ(s.chartSpotsIndication[59].y(), value) << text;
        EXPECT_EQ(s.chartSpotsRetransmission[59].y(), value) << text;
    }
    atualizaValoresGrafico(QStringLiteral("NaN"), QStringLiteral("NaN"));
    // NaN compares unequal even to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(s.chartSpotsIndication[59].y()));
    EXPECT_TRUE(std::isnan(s.chartSpotsRetransmission[59].y()));
}

TEST_F(ChartSeriesTest, UnreadableTextLeavesBothSeriesAndLogsOnce) {
    // One bad text is enough to refuse the pair, whichever side it is on. Decimal commas, leading
    // spaces, exponents and empty texts are refused, and the error words are case-sensitive: "erro
    // sensor" fails beside a valid "Erro Sensor".
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "12.000"},  {"12.5", "x"}, {"12,5", "1.000"},
        {" 12.5", "1.000"}, {"", "1.000"}, {"erro sensor", "Erro Sensor"},
        {"1e3", "1.000"},
    };
    // A non-zero sample goes in first, because an unwanted shift of series holding only zeros
    // would not show.
    atualizaValoresGrafico(QStringLiteral("7.0"), QStringLiteral("8.000"));
    const QList<QPointF> indicationBefore = s.chartSpotsIndication;
    const QList<QPointF> retransmissionBefore = s.chartSpotsRetransmission;
    for (const auto& [indication, retransmission] : cases) {
        SCOPED_TRACE(indication);
        EXPECT_EQ(
            consoleTextOf([&] {
                atualizaValoresGrafico(QString::fromLatin1(indication),
                                       QString::fromLatin1(retransmission));
            }),
            std::string("Failed to add new spot: ") + indication + ", " + retransmission + "\n");
        EXPECT_EQ(s.chartSpotsIndication, indicationBefore);
        EXPECT_EQ(s.chartSpotsRetransmission, retransmissionBefore);
    }
}

TEST_F(ChartSeriesTest, TheKindShownGivesTheReadOutsTheirDecimalsAndUnit) {
    s.unidadeIndicacao = QStringLiteral("°C");
    s.unidadeRetransmissao = QStringLiteral("mA");
    struct Case {
        integer graficoSelecionado;
        integer casasDecimais;
        ValueFormat format;
    };
    // The first row's casasDecimais of 1 is ignored in favour of 3, and a negative count is raised
    // to 0.
    const Case cases[] = {
        {1, 1, {3, QStringLiteral("mA")}},  // the retransmission: always 3
        {0, 2, {2, QStringLiteral("°C")}},
        {5, 0, {0, QStringLiteral("°C")}},  // any other number shows the indication
        {0, -1, {0, QStringLiteral("°C")}},
    };
    for (const Case& c : cases) {
        s.graficoSelecionado = c.graficoSelecionado;
        s.casasDecimais = c.casasDecimais;
        EXPECT_EQ(shownChartFormat(), c.format) << c.graficoSelecionado << ", " << c.casasDecimais;
    }
}

TEST_F(ChartSeriesTest, EachPointCarriesWhatItsSampleWas) {
    struct Case {
        QString indication;
        QString retransmission;
        SampleKind indicationKind;
        SampleKind retransmissionKind;
    };
    // The two texts are classified separately: in the last row the indication is an error word
    // while "20.500" is still a plain reading.
    const Case cases[] = {
        {QStringLiteral("25.0"), QStringLiteral("8.000"), SampleKind::reading, SampleKind::reading},
        {QStringLiteral("Fora da faixa"), QStringLiteral("Fora da faixa"), SampleKind::outOfRange,
         SampleKind::outOfRange},
        {QStringLiteral("Erro Sensor"), QStringLiteral("Erro Sensor"), SampleKind::sensorError,
         SampleKind::sensorError},
        {QStringLiteral("Fora da faixa"), QStringLiteral("20.500"), SampleKind::outOfRange,
         SampleKind::reading},
    };
    for (const Case& c : cases) {
        atualizaValoresGrafico(c.indication, c.retransmission);
        EXPECT_EQ(s.chartKindsIndication.last(), c.indicationKind) << c.indication.toStdString();
        EXPECT_EQ(s.chartKindsRetransmission.last(), c.retransmissionKind)
            << c.retransmission.toStdString();
        EXPECT_EQ(s.chartKindsIndication.size(), kChartPointCount);
    }
    // The earlier kinds moved on with their points.
    EXPECT_EQ(s.chartKindsIndication[kChartPointCount - 4], SampleKind::reading);
    // After four samples the last four places hold them in order, so size - 3 is the second one,
    // "Fora da faixa".
    EXPECT_EQ(s.chartKindsIndication[kChartPointCount - 3], SampleKind::outOfRange);
    cleanChartSpots();
    EXPECT_EQ(s.chartKindsIndication, QList<SampleKind>(kChartPointCount));
}

TEST_F(ChartSeriesTest, CleaningStartsBothSeriesAgainFromZero) {
    atualizaValoresGrafico(QStringLiteral("7.0"), QStringLiteral("8.000"));
    cleanChartSpots();
    EXPECT_EQ(s.chartSpotsIndication, geradorDePontosParaGrafico());
    EXPECT_EQ(s.chartSpotsRetransmission, geradorDePontosParaGrafico());
    // Equal series must still be separate data: a write to one may not show in the other.
    s.chartSpotsIndication[0].setY(5.0);
    EXPECT_EQ(s.chartSpotsRetransmission[0].y(), 0.0);
}

}  // namespace
}  // namespace qlx
