// Moves the indication and retransmission chart series on by one sample; tells which is shown.
#include "chart_series.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <optional>

#include "console.h"
#include "global_variables.h"
#include "live_value.h"
#include "value_codecs.h"

namespace qlx {
namespace {

bool isErrorWord(const QString& text) { return text == kErroSensor || text == kForaDaFaixa; }

bool errorAtRangeMinimum(const DeviceState& s) {
    return s.sinalDeErroPLACA == enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
}

// Where an error sample is drawn: just beyond the range end the board drives the output to.
double indicationErrorValue(const DeviceState& s) {
    // The absolute value keeps the point from falling inside the range when the interval is
    // negative. With a range of 0 to 100 and an interval of 10, an error is drawn at -10 or at
    // 110.
    const double interval = std::fabs(s.intervaloGraficoRetransmissao);
    return errorAtRangeMinimum(s) ? s.faixaMinimaPLACA - interval : s.faixaMaximaPLACA + interval;
}

double retransmissionErrorValue(const DeviceState& s) {
    constexpr double kMargin = 0.5;
    // The two endpoints are sorted first, so a descending output still gets its error point
    // outside. Endpoints 4 and 20, in either order, give 3.5 or 20.5.
    const double low = std::min(s.saidaMinimaRetransmissao, s.saidaMaximaRetransmissao);
    const double high = std::max(s.saidaMinimaRetransmissao, s.saidaMaximaRetransmissao);
    return errorAtRangeMinimum(s) ? low - kMargin : high + kMargin;
}

// Moves the y values one place towards the front, dropping the oldest, while x stays tied to the
// position and runs from 1 to kChartPointCount. The series must already hold kChartPointCount
// points, which atualizaValoresGrafico checks before calling.
void shiftIn(QList<QPointF>& series, double newest) {
    for (int i = 0; i + 1 < kChartPointCount; ++i) {
        series[i] = QPointF(i + 1, series[i + 1].y());
    }
    series[kChartPointCount - 1] = QPointF(kChartPointCount, newest);
}

void shiftIn(QList<SampleKind>& kinds, SampleKind newest) {
    // A list of another length is replaced by default kinds, so that dropping one and appending
    // one always leaves kChartPointCount entries.
    if (kinds.size() != kChartPointCount) {
        kinds = QList<SampleKind>(kChartPointCount);
    }
    kinds.removeFirst();
    kinds.append(newest);
}

}  // namespace

// Text that is neither error word counts as a reading, even when it is no number;
// atualizaValoresGrafico rules such text out through chartValues before it asks for the kind.
SampleKind sampleKindOf(const QString& text) {
    if (text == kForaDaFaixa) {
        return SampleKind::outOfRange;
    }
    return text == kErroSensor ? SampleKind::sensorError : SampleKind::reading;
}

std::optional<QPointF> chartValues(const QString& indicationText,
                                   const QString& retransmissionText) {
    const DeviceState& s = deviceState();
    const std::optional<double> indication =
        isErrorWord(indicationText) ? indicationErrorValue(s) : parseNumberText(indicationText);
    const std::optional<double> retransmission = isErrorWord(retransmissionText)
                                                     ? retransmissionErrorValue(s)
                                                     : parseNumberText(retransmissionText);
    // One unreadable text discards the pair, so the two series stay in step.
    if (!indication || !retransmission) {
        return std::nullopt;
    }
    // The point is just a pair here: x carries the indication and y the retransmission, not a
    // position on a chart.
    return QPointF(*indication, *retransmission);
}

void atualizaValoresGrafico(const QString& indicationText, const QString& retransmissionText) {
    DeviceState& s = deviceState();
    // Both values are found before any point moves, so a failure leaves both series as they were.
    const std::optional<QPointF> values = chartValues(indicationText, retransmissionText);
    // shiftIn indexes the points without checking, so both lengths are tested here. The kinds need
    // no test because their shiftIn rebuilds a list of the wrong length.
    const bool seriesIntact = s.chartSpotsIndication.size() == kChartPointCount &&
                              s.chartSpotsRetransmission.size() == kChartPointCount;
    if (!values || !seriesIntact) {
        consoleLine(QStringLiteral("Failed to add new spot: ") + indicationText +
                    QStringLiteral(", ") + retransmissionText);
        return;
    }
    // Points and kinds move together, so that the kind at an index describes the point at the same
    // index.
    shiftIn(s.chartSpotsIndication, values->x());
    shiftIn(s.chartSpotsRetransmission, values->y());
    shiftIn(s.chartKindsIndication, sampleKindOf(indicationText));
    shiftIn(s.chartKindsRetransmission, sampleKindOf(retransmissionText));
    // The count stops at kChartPointCount, when the zero points put in by cleanChartSpots have all
    // been shifted out.
    s.chartSpotsTaken = std::min<integer>(s.chartSpotsTaken + 1, kChartPointCount);
}

void cleanChartSpots() {
    DeviceState& s = deviceState();
    s.chartSpotsIndication = geradorDePontosParaGrafico();
    s.chartSpotsRetransmission = geradorDePontosParaGrafico();
    s.chartKindsIndication = QList<SampleKind>(kChartPointCount);
    s.chartKindsRetransmission = QList<SampleKind>(kChartPointCount);
    s.chartSpotsTaken = 0;
}

ListaIndiceTiposDeGrafico shownChartKind() {
    return deviceState().graficoSelecionado ==
                   enumIndex(ListaIndiceTiposDeGrafico::graficoRetransmissao)
               ? ListaIndiceTiposDeGrafico::graficoRetransmissao
               : ListaIndiceTiposDeGrafico::graficoIndicacao;
}

ValueFormat shownChartFormat() {
    const DeviceState& s = deviceState();
    if (shownChartKind() == ListaIndiceTiposDeGrafico::graficoRetransmissao) {
        return {3, s.unidadeRetransmissao};
    }
    return {static_cast<int>(std::max<qint64>(0, s.casasDecimais)), s.unidadeIndicacao};
}

}  // namespace qlx
