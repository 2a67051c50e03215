// Reads the whole configuration from the board and saves the changed fields back.
#include "config_transfer.h"

#include <algorithm>
#include <cmath>

#include "console.h"
#include "global_variables.h"
#include "sensor_ranges.h"
#include "serial_management.h"
#include "value_codecs.h"
#include "wire_text.h"

namespace qlx {

namespace {

constexpr integer kUnreadableErrorSignal = 500;
constexpr integer kUnreadableSamplingTime = 9999;

// NaN on either side counts as a change, so a NaN never silently stays unsent.
bool realsDiffer(double edited, double board) { return !(edited == board); }

}  // namespace

bool SerialManagement::receiveConfigFromDevice() {
    return applyConfigReplies(readConfigReplies(*this));
}

void SerialManagement::sendConfigToDevice() {
    const ConfigSendPlan plan = planConfigSend();
    applyConfigAcks(plan, sendConfigPlan(*this, plan));
}

ConfigReadReplies readConfigReplies(SerialManagement& link,
                                    const std::function<void(int)>& commandDone) {
    int done = 0;
    const auto send = [&](ComandosUART command) {
        QString data = link.sendCommand(command);
        if (commandDone) {
            commandDone(++done);
        }
        return data;
    };
    ConfigReadReplies replies;
    replies.tipoDeEntrada = send(ComandosUART::requisitaTipoDeEntrada);
    replies.tipoDeSaida = send(ComandosUART::requisitaTipoDeSaida);
    replies.offset = send(ComandosUART::requisitaOffset);
    replies.faixaMinima = send(ComandosUART::requisitaFaixaMinima);
    replies.faixaMaxima = send(ComandosUART::requisitaFaixaMaxima);
    replies.sinalDeErro = send(ComandosUART::requisitaTipoDeSinalDeErro);
    replies.nomeDaPlaca = send(ComandosUART::requisitaNomeDaPlaca);
    replies.tempoDeAmostragem = send(ComandosUART::requisitaTempoDeAmostragem);
    // Written here, between the commands, where the read has always written it.
    if (!parseDecimalInteger(replies.tempoDeAmostragem)) {
        consoleLine(QStringLiteral("Cannot retreive sampling time: ") + replies.tempoDeAmostragem);
    }
    replies.numeroSerial = send(ComandosUART::requisitaNumeroSerial);
    replies.versaoDeHardware = send(ComandosUART::requisitaVersaoDeHardware);
    replies.versaoDeFirmware = send(ComandosUART::requisitaVersaoDeFirmware);
    return replies;
}

bool applyConfigReplies(const ConfigReadReplies& replies) {
    DeviceState& state = deviceState();

    state.tipoDeEntradaPLACA = updateIndicationSnsrNumber(replies.tipoDeEntrada);
    setIndicationUnity();
    updateIndicationOutputMaxMin(true);

    state.tipoDeSaidaPLACA = mapCharNumber(replies.tipoDeSaida);
    state.unidadeRetransmissao = retransmissionUnit(state.tipoDeSaidaPLACA);
    updateRetransmissionOutputMaxMin();

    state.offsetPLACA = hexStrToDoubleConversion(replies.offset, state.casasDecimais);
    state.faixaMinimaPLACA = hexStrToDoubleConversion(replies.faixaMinima, state.casasDecimais);
    state.faixaMaximaPLACA = hexStrToDoubleConversion(replies.faixaMaxima, state.casasDecimais);

    if (replies.sinalDeErro == QStringLiteral("H")) {
        state.sinalDeErroPLACA = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima);
    } else if (replies.sinalDeErro == QStringLiteral("L")) {
        state.sinalDeErroPLACA = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
    } else {
        state.sinalDeErroPLACA = kUnreadableErrorSignal;
    }

    QString name = replies.nomeDaPlaca;
    name.remove(QChar(u'\0'));
    state.nomeAmigavelPLACA.set(name);

    state.tempoDeAmostragemPLACA =
        parseDecimalInteger(replies.tempoDeAmostragem).value_or(kUnreadableSamplingTime);

    state.numeroSerialPLACA = replies.numeroSerial;
    state.versaoDeHardwarePLACA = replies.versaoDeHardware;
    state.versaoDeFirmwarePLACA = replies.versaoDeFirmware;

    if (!validateValues()) {
        consoleLine(QStringLiteral("Values not in range!"));
        return false;
    }

    editBoardValues(state);
    // The edited values are now the board's own: nothing is invalid and nothing failed to send,
    // whatever an earlier configuration page left behind.
    state.offsetValido = true;
    state.faixaMinimaValida = true;
    state.faixaMaximaValida = true;
    state.tempoDeAmostragemValido = true;
    state.falhaNoEnvio = false;
    updateIndicationOutputMaxMin(false);
    updateIntervaloGraficoRetransmissao();
    return true;
}

ConfigSendPlan planConfigSend() {
    const DeviceState& state = deviceState();
    ConfigSendPlan plan;
    if (state.tipoDeEntradaEditado != state.tipoDeEntradaPLACA) {
        plan.tipoDeEntrada = state.tipoDeEntradaEditado;
    }
    if (state.tipoDeSaidaEditado != state.tipoDeSaidaPLACA) {
        plan.tipoDeSaida = state.tipoDeSaidaEditado;
    }
    if (realsDiffer(state.offsetEditado, state.offsetPLACA)) {
        plan.offset = state.offsetEditado;
    }
    if (realsDiffer(state.faixaMinimaEditada, state.faixaMinimaPLACA)) {
        plan.faixaMinima = state.faixaMinimaEditada;
    }
    if (realsDiffer(state.faixaMaximaEditada, state.faixaMaximaPLACA)) {
        plan.faixaMaxima = state.faixaMaximaEditada;
    }
    if (state.sinalDeErroEditado != state.sinalDeErroPLACA) {
        plan.sinalDeErro = state.sinalDeErroEditado;
    }
    if (state.nomeAmigavelEditado != state.nomeAmigavelPLACA.value()) {
        plan.nomeAmigavel = state.nomeAmigavelEditado;
    }
    if (state.tempoDeAmostragemEditado != state.tempoDeAmostragemPLACA) {
        plan.tempoDeAmostragem = state.tempoDeAmostragemEditado;
    }
    return plan;
}

bool ConfigSendAcks::anyNotAcknowledged() const {
    return std::find(writes.begin(), writes.end(), WriteAck::notAcknowledged) != writes.end();
}

ConfigSendAcks sendConfigPlan(SerialManagement& link, const ConfigSendPlan& plan,
                              const std::function<bool()>& stopRequested) {
    ConfigSendAcks acks;
    bool stopped = false;
    // Each payload is made right before its command, so the lines of the real conversions stay
    // next to their command's line.
    const auto send = [&](SaveField field, bool planned, ComandosUART command,
                          const std::function<QString()>& payload) {
        if (!planned) {
            return;
        }
        const auto at = static_cast<std::size_t>(field);
        stopped = stopped || (stopRequested && stopRequested());
        if (stopped) {
            acks.writes.at(at) = WriteAck::notSent;
            return;
        }
        acks.payloads.at(at) = payload();
        acks.writes.at(at) = link.sendCommand(command, acks.payloads.at(at)) == kCommandSuccess
                                 ? WriteAck::acknowledged
                                 : WriteAck::notAcknowledged;
    };
    send(SaveField::tipoDeEntrada, plan.tipoDeEntrada.has_value(),
         ComandosUART::defineTipoDeEntrada,
         [&] { return updateIndicationSnsrIdentifier(*plan.tipoDeEntrada); });
    send(SaveField::tipoDeSaida, plan.tipoDeSaida.has_value(), ComandosUART::defineTipoDeSaida,
         [&] { return mapNumberChar(*plan.tipoDeSaida); });
    send(SaveField::offset, plan.offset.has_value(), ComandosUART::defineOffset,
         [&] { return doubleToHexStrConversion(*plan.offset); });
    send(SaveField::faixaMinima, plan.faixaMinima.has_value(), ComandosUART::defineFaixaMinima,
         [&] { return doubleToHexStrConversion(*plan.faixaMinima); });
    send(SaveField::faixaMaxima, plan.faixaMaxima.has_value(), ComandosUART::defineFaixaMaxima,
         [&] { return doubleToHexStrConversion(*plan.faixaMaxima); });
    send(SaveField::sinalDeErro, plan.sinalDeErro.has_value(),
         ComandosUART::defineTipoDeSinalDeErro, [&] {
             return *plan.sinalDeErro == enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
                        ? QStringLiteral("H")
                        : QStringLiteral("L");
         });
    send(SaveField::nomeAmigavel, plan.nomeAmigavel.has_value(), ComandosUART::defineNomeDaPlaca,
         [&] { return *plan.nomeAmigavel; });
    send(SaveField::tempoDeAmostragem, plan.tempoDeAmostragem.has_value(),
         ComandosUART::defineTempoDeAmostragem,
         [&] { return QString::number(*plan.tempoDeAmostragem); });
    return acks;
}

void applyConfigAcks(const ConfigSendPlan& plan, const ConfigSendAcks& acks) {
    DeviceState& state = deviceState();
    if (acks.acknowledged(SaveField::tipoDeEntrada)) {
        state.tipoDeEntradaPLACA = *plan.tipoDeEntrada;
        setIndicationUnity();
        updateIndicationOutputMaxMin(true);
    }
    if (acks.acknowledged(SaveField::tipoDeSaida)) {
        state.tipoDeSaidaPLACA = *plan.tipoDeSaida;
        state.unidadeRetransmissao = retransmissionUnit(state.tipoDeSaidaPLACA);
        updateRetransmissionOutputMaxMin();
    }
    if (acks.acknowledged(SaveField::offset)) {
        state.offsetPLACA = *plan.offset;
    }
    if (acks.acknowledged(SaveField::faixaMinima)) {
        state.faixaMinimaPLACA = *plan.faixaMinima;
    }
    if (acks.acknowledged(SaveField::faixaMaxima)) {
        state.faixaMaximaPLACA = *plan.faixaMaxima;
    }
    if (acks.acknowledged(SaveField::sinalDeErro)) {
        state.sinalDeErroPLACA = *plan.sinalDeErro;
    }
    if (acks.acknowledged(SaveField::nomeAmigavel)) {
        state.nomeAmigavelPLACA.set(*plan.nomeAmigavel);
    }
    if (acks.acknowledged(SaveField::tempoDeAmostragem)) {
        state.tempoDeAmostragemPLACA = *plan.tempoDeAmostragem;
    }
    updateIntervaloGraficoRetransmissao();
}

}  // namespace qlx
