#include "measurement_polling.h"

#include "chart_series.h"
#include "global_variables.h"
#include "live_value.h"
#include "serial_management.h"

namespace qlx {

TickOutcome runPollingTick(SerialManagement& link, const QDateTime& now) {
    DeviceState& state = deviceState();
    const QString reply = link.sendCommand(ComandosUART::requsitaValorDaSaida);
    if (reply == kCommandError) {
        link.closePort();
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
        state.tabelaCSV.append(QStringList{state.nomeAmigavelPLACA.value(),
                                           sampleTimeText(now.time()), indication, retransmission});
    }
    return TickOutcome::processed;
}

}  // namespace qlx
