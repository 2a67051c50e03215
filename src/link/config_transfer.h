// Declares the configuration read and save, each split into a wire half and a state half.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "global_variables.h"

namespace qlx {

class SerialManagement;

// Commands of a whole configuration read.
inline constexpr int kConfigReadCommands = 11;

// A configuration read in two halves, so the serial work can run away from the thread that owns
// the device state: the wire half only talks to the board, the other only changes the state.
// The data of the 11 replies, as sendCommand returned them ("ERROR" for a failed command).
struct ConfigReadReplies {
    QString tipoDeEntrada;
    QString tipoDeSaida;
    QString offset;
    QString faixaMinima;
    QString faixaMaxima;
    QString sinalDeErro;
    QString nomeDaPlaca;
    QString tempoDeAmostragem;
    QString numeroSerial;
    QString versaoDeHardware;
    QString versaoDeFirmware;
};

// Sends the 11 reading commands in their order, with the console lines of a read; touches no
// device state. `commandDone` is told how many commands are done after each one.
ConfigReadReplies readConfigReplies(SerialManagement& link,
                                    const std::function<void(int)>& commandDone = {});

// Decodes `replies` into the board's values and, when they are valid, copies them into the edited
// values; returns what receiveConfigFromDevice returns.
bool applyConfigReplies(const ConfigReadReplies& replies);

// The edited values that differ from the board's when a save starts (nullopt: not sent).
struct ConfigSendPlan {
    std::optional<integer> tipoDeEntrada;
    std::optional<integer> tipoDeSaida;
    std::optional<double> offset;
    std::optional<double> faixaMinima;
    std::optional<double> faixaMaxima;
    std::optional<integer> sinalDeErro;
    std::optional<QString> nomeAmigavel;
    std::optional<integer> tempoDeAmostragem;
};

// Which of the planned writes the board acknowledged.
struct ConfigSendAcks {
    bool tipoDeEntrada = false;
    bool tipoDeSaida = false;
    bool offset = false;
    bool faixaMinima = false;
    bool faixaMaxima = false;
    bool sinalDeErro = false;
    bool nomeAmigavel = false;
    bool tempoDeAmostragem = false;
};

// Reads the device state: what a save would send now.
ConfigSendPlan planConfigSend();
// Sends the planned fields, one command each, in their order; touches no device state.
ConfigSendAcks sendConfigPlan(SerialManagement& link, const ConfigSendPlan& plan);
// Takes every acknowledged value over into the board's values and recomputes
// intervaloGraficoRetransmissao.
void applyConfigAcks(const ConfigSendPlan& plan, const ConfigSendAcks& acks);

}  // namespace qlx
