// Runs the polling tick: asks for the live value and updates panel, chart and recording.
#include "measurement_polling.h"

#include "chart_series.h"
#include "global_variables.h"
#include "live_value.h"
#include "recording.h"
#include "serial_management.h"

namespace qlx {

TickOutcome runPollingTick(SerialManagement& link, const QDateTime& now) {
    return applyLiveValue(pollLiveValue(link), now);
}

QString pollLiveValue(SerialManagement& link) {
    QString reply = link.sendCommand(ComandosUART::requsitaValorDaSaida);
    if (reply == kCommandError) {
        link.closePort();
    }
    return reply;
}

TickOutcome applyLiveValue(const QString& reply, const QDateTime& now) {
    DeviceState& state = deviceState();
    if (reply == kCommandError) {
        return TickOutcome::connectionLost;
    }
    if (state.contadorDeAmostragem < state.tempoDeAmostragemPLACA - 1) {
        ++state.contadorDeAmostragem;
        return TickOutcome::dropped;
    }
    state.contadorDeAmostragem = 0;

    const QStringList texts = updateValuesFromStringReceived(reply);
    const QString& indication = texts.at(0);
    const QString& retransmission = texts.at(1);
    state.receivedData.set(indication);
    state.transmissionData.set(retransmission);
    atualizaValoresGrafico(indication, retransmission);
    if (state.registroEmAndamento.value()) {
        appendRecordedRow(QStringList{state.nomeAmigavelPLACA.value(), sampleTimeText(now.time()),
                                      indication, retransmission});
    }
    return TickOutcome::processed;
}

}  // namespace qlx
