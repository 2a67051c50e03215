// Declares the configuration read and save, each split into a wire half and a state half.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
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

// The fields a save writes, in sending order.
enum class SaveField {
    tipoDeEntrada,
    tipoDeSaida,
    offset,
    faixaMinima,
    faixaMaxima,
    sinalDeErro,
    nomeAmigavel,
    tempoDeAmostragem,
};
inline constexpr int kSaveFieldCount = 8;

// What became of one field's write.
enum class WriteAck { notPlanned, notSent, acknowledged, notAcknowledged };

// What became of each planned write, and what each sent command carried.
struct ConfigSendAcks {
    std::array<WriteAck, kSaveFieldCount> writes{};  // every field notPlanned at first
    std::array<QString, kSaveFieldCount> payloads;   // the payload of each field that went out

    [[nodiscard]] WriteAck of(SaveField field) const {
        return writes.at(static_cast<std::size_t>(field));
    }
    [[nodiscard]] bool acknowledged(SaveField field) const {
        return of(field) == WriteAck::acknowledged;
    }
    // Some field went out without a clean acknowledgement (a refusal included): whether the
    // board took it is not known without reading it back.
    [[nodiscard]] bool anyNotAcknowledged() const;
};

// Reads the device state: what a save would send now.
ConfigSendPlan planConfigSend();
// Sends the planned fields, one command each, in their order; touches no device state. When
// `stopRequested` answers true before a field, that field and the later ones are not sent.
ConfigSendAcks sendConfigPlan(SerialManagement& link, const ConfigSendPlan& plan,
                              const std::function<bool()>& stopRequested = {});
// Takes every acknowledged value over into the board's values and recomputes
// intervaloGraficoRetransmissao.
void applyConfigAcks(const ConfigSendPlan& plan, const ConfigSendAcks& acks);

}  // namespace qlx
