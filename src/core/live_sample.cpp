// Takes one live-value reply into the panel, the chart series and the recording.
#include "live_sample.h"

#include "chart_series.h"
#include "chart_window.h"
#include "command_reply.h"
#include "global_variables.h"
#include "live_value.h"
#include "recording.h"

namespace qlx {

SampleStep sampleStep(const QString& reply, integer counter, integer samplingTime) {
    // Tested before the counter, so a lost connection is reported on any tick and leaves the
    // counter as it was.
    if (reply == kCommandError) {
        return {TickOutcome::connectionLost, counter};
    }
    // With a samplingTime of 3, counters 0 and 1 are dropped and become 1 and 2; the reply that
    // finds 2 is processed and restarts at 0. A samplingTime of 1 or less processes every reply
    // when the counter is not negative.
    if (counter < samplingTime - 1) {
        return {TickOutcome::dropped, counter + 1};
    }
    return {TickOutcome::processed, 0};
}

QStringList recordedRow(const QString& friendlyName, const QDateTime& now,
                        const QString& indication, const QString& retransmission) {
    return {friendlyName, sampleTimeText(now.time()), indication, retransmission};
}

namespace state {

TickOutcome applyLiveValue(const QString& reply, const QDateTime& now) {
    DeviceState& s = deviceState();
    const SampleStep step = sampleStep(reply, s.contadorDeAmostragem, s.tempoDeAmostragemPLACA);
    // Stored before the early return, because dropped replies must also advance the counter or no
    // later reply would be reached.
    s.contadorDeAmostragem = step.counter;
    if (step.outcome != TickOutcome::processed) {
        return step.outcome;
    }
    const QStringList texts = updateValuesFromStringReceived(reply);
    const QString& indication = texts.at(0);
    const QString& retransmission = texts.at(1);
    s.receivedData.set(indication);
    s.transmissionData.set(retransmission);
    atualizaValoresGrafico(indication, retransmission);
    const QStringList row =
        recordedRow(s.nomeAmigavelPLACA.value(), now, indication, retransmission);
    PlotSample sample;
    sample.atMs = now.toMSecsSinceEpoch();
    sample.kind = sampleKindOf(indication);
    // Without chart values the sample keeps its default numbers, but its time and kind are still
    // recorded.
    if (const std::optional<QPointF> values = chartValues(indication, retransmission)) {
        sample.indication = static_cast<float>(values->x());
        sample.retransmission = static_cast<float>(values->y());
    }
    appendToHistory(s.chartHistory, row, sample);
    // The recording takes the same row and sample as the chart history, so the two agree.
    if (s.registroEmAndamento.value()) {
        appendRecordedRow(row, sample);
    }
    return TickOutcome::processed;
}

void forgetLiveValues() {
    DeviceState& s = deviceState();
    // A fresh DeviceState supplies the starting texts; the chart history and sample counter are
    // left alone.
    const DeviceState initial;
    s.receivedData.set(initial.receivedData.value());
    s.transmissionData.set(initial.transmissionData.value());
}

}  // namespace state

}  // namespace qlx
