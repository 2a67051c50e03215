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
    DeviceState& state = deviceState();

    state.tipoDeEntradaPLACA =
        updateIndicationSnsrNumber(sendCommand(ComandosUART::requisitaTipoDeEntrada));
    setIndicationUnity();
    updateIndicationOutputMaxMin(true);

    state.tipoDeSaidaPLACA = mapCharNumber(sendCommand(ComandosUART::requisitaTipoDeSaida));
    state.unidadeRetransmissao = retransmissionUnit(state.tipoDeSaidaPLACA);
    updateRetransmissionOutputMaxMin();

    state.offsetPLACA =
        hexStrToDoubleConversion(sendCommand(ComandosUART::requisitaOffset), state.casasDecimais);
    state.faixaMinimaPLACA = hexStrToDoubleConversion(
        sendCommand(ComandosUART::requisitaFaixaMinima), state.casasDecimais);
    state.faixaMaximaPLACA = hexStrToDoubleConversion(
        sendCommand(ComandosUART::requisitaFaixaMaxima), state.casasDecimais);

    const QString errorSignal = sendCommand(ComandosUART::requisitaTipoDeSinalDeErro);
    if (errorSignal == QStringLiteral("H")) {
        state.sinalDeErroPLACA = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima);
    } else if (errorSignal == QStringLiteral("L")) {
        state.sinalDeErroPLACA = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
    } else {
        state.sinalDeErroPLACA = kUnreadableErrorSignal;
    }

    QString name = sendCommand(ComandosUART::requisitaNomeDaPlaca);
    name.remove(QChar(u'\0'));
    state.nomeAmigavelPLACA.set(name);

    const QString samplingTime = sendCommand(ComandosUART::requisitaTempoDeAmostragem);
    const std::optional<std::int64_t> seconds = parseDecimalInteger(samplingTime);
    if (seconds) {
        state.tempoDeAmostragemPLACA = *seconds;
    } else {
        state.tempoDeAmostragemPLACA = kUnreadableSamplingTime;
        consoleLine(QStringLiteral("Cannot retreive sampling time: ") + samplingTime);
    }

    state.numeroSerialPLACA = sendCommand(ComandosUART::requisitaNumeroSerial);
    state.versaoDeHardwarePLACA = sendCommand(ComandosUART::requisitaVersaoDeHardware);
    state.versaoDeFirmwarePLACA = sendCommand(ComandosUART::requisitaVersaoDeFirmware);

    if (!validateValues()) {
        consoleLine(QStringLiteral("Values not in range!"));
        return false;
    }

    state.tipoDeEntradaEditado = state.tipoDeEntradaPLACA;
    state.tipoDeSaidaEditado = state.tipoDeSaidaPLACA;
    state.offsetEditado = state.offsetPLACA;
    state.faixaMinimaEditada = state.faixaMinimaPLACA;
    state.faixaMaximaEditada = state.faixaMaximaPLACA;
    state.sinalDeErroEditado = state.sinalDeErroPLACA;
    state.nomeAmigavelEditado = state.nomeAmigavelPLACA.value();
    state.tempoDeAmostragemEditado = state.tempoDeAmostragemPLACA;
    updateIndicationOutputMaxMin(false);
    updateIntervaloGraficoRetransmissao();
    return true;
}

void SerialManagement::sendConfigToDevice() {
    DeviceState& state = deviceState();
    const auto acknowledged = [this](ComandosUART command, const QString& payload) {
        return sendCommand(command, payload) == kCommandSuccess;
    };

    if (state.tipoDeEntradaEditado != state.tipoDeEntradaPLACA &&
        acknowledged(ComandosUART::defineTipoDeEntrada,
                     updateIndicationSnsrIdentifier(state.tipoDeEntradaEditado))) {
        state.tipoDeEntradaPLACA = state.tipoDeEntradaEditado;
        setIndicationUnity();
        updateIndicationOutputMaxMin(true);
    }
    if (state.tipoDeSaidaEditado != state.tipoDeSaidaPLACA &&
        acknowledged(ComandosUART::defineTipoDeSaida, mapNumberChar(state.tipoDeSaidaEditado))) {
        state.tipoDeSaidaPLACA = state.tipoDeSaidaEditado;
        state.unidadeRetransmissao = retransmissionUnit(state.tipoDeSaidaPLACA);
        updateRetransmissionOutputMaxMin();
    }
    if (realsDiffer(state.offsetEditado, state.offsetPLACA) &&
        acknowledged(ComandosUART::defineOffset, doubleToHexStrConversion(state.offsetEditado))) {
        state.offsetPLACA = state.offsetEditado;
    }
    if (realsDiffer(state.faixaMinimaEditada, state.faixaMinimaPLACA) &&
        acknowledged(ComandosUART::defineFaixaMinima,
                     doubleToHexStrConversion(state.faixaMinimaEditada))) {
        state.faixaMinimaPLACA = state.faixaMinimaEditada;
    }
    if (realsDiffer(state.faixaMaximaEditada, state.faixaMaximaPLACA) &&
        acknowledged(ComandosUART::defineFaixaMaxima,
                     doubleToHexStrConversion(state.faixaMaximaEditada))) {
        state.faixaMaximaPLACA = state.faixaMaximaEditada;
    }
    if (state.sinalDeErroEditado != state.sinalDeErroPLACA &&
        acknowledged(
            ComandosUART::defineTipoDeSinalDeErro,
            state.sinalDeErroEditado == enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
                ? QStringLiteral("H")
                : QStringLiteral("L"))) {
        state.sinalDeErroPLACA = state.sinalDeErroEditado;
    }
    if (state.nomeAmigavelEditado != state.nomeAmigavelPLACA.value() &&
        acknowledged(ComandosUART::defineNomeDaPlaca, state.nomeAmigavelEditado)) {
        state.nomeAmigavelPLACA.set(state.nomeAmigavelEditado);
    }
    if (state.tempoDeAmostragemEditado != state.tempoDeAmostragemPLACA &&
        acknowledged(ComandosUART::defineTempoDeAmostragem,
                     QString::number(state.tempoDeAmostragemEditado))) {
        state.tempoDeAmostragemPLACA = state.tempoDeAmostragemEditado;
    }
    updateIntervaloGraficoRetransmissao();
}

}  // namespace qlx
