// The board's command table as data: the link frames commands from it, the simulated board
// answers by it, and the tests and fuzzers walk it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "board_limits.h"

namespace qlx {

// The board's commands. 8 and 9 are not used.
enum class ComandosUART : int {
    defineTipoDeEntrada = 0,
    defineTipoDeSaida = 1,
    defineTipoDeSinalDeErro = 2,
    defineOffset = 3,
    defineFaixaMinima = 4,
    defineFaixaMaxima = 5,
    defineTempoDeAmostragem = 6,
    defineNomeDaPlaca = 7,
    requisitaTipoDeEntrada = 10,
    requisitaTipoDeSaida = 11,
    requisitaTipoDeSinalDeErro = 12,
    requisitaOffset = 13,
    requisitaFaixaMinima = 14,
    requisitaFaixaMaxima = 15,
    requisitaTempoDeAmostragem = 16,
    requisitaNomeDaPlaca = 17,
    requsitaValorDaSaida = 18,
    requisitaVersaoDeHardware = 19,
    requisitaVersaoDeFirmware = 20,
    requisitaNumeroSerial = 21,
};

enum class CommandDirection { write, read };

// What a writing command carries after its letter, or what a reading command's reply holds.
enum class PayloadRule {
    sensorLetter,  // one sensor letter
    outputLetter,  // one output letter, "A" to "H"
    errorSignal,   // "H" or "L"
    hexReal,       // 8 hexadecimal digits of an IEEE-754 single
    seconds,       // the sampling time: decimal without leading zeros out, 2 digits back
    friendlyName,  // the name as typed out; padded with NUL to its full length back
    text,          // fixed-length text that only the board writes
};

// Characters a reply frame adds around its data: "(", the echoed letter and ")".
inline constexpr int kReplyFrameLength = 3;
// A write's reply: "(", the letter, "+" or a refusal, ")".
inline constexpr int kAcknowledgementLength = 4;

// One row of the table.
struct CommandEntry {
    ComandosUART command;
    char letter;
    CommandDirection direction;
    int replyLength;
    PayloadRule payload;

    [[nodiscard]] constexpr bool writes() const { return direction == CommandDirection::write; }
    // The characters of a reading command's data (between the echo and ")").
    [[nodiscard]] constexpr int dataLength() const { return replyLength - kReplyFrameLength; }
};

inline constexpr std::array<CommandEntry, 20> kCommandTable{{
    // clang-format off
    {ComandosUART::defineTipoDeEntrada,        'A', CommandDirection::write, 4,  PayloadRule::sensorLetter},
    {ComandosUART::defineTipoDeSaida,          'B', CommandDirection::write, 4,  PayloadRule::outputLetter},
    {ComandosUART::defineTipoDeSinalDeErro,    'C', CommandDirection::write, 4,  PayloadRule::errorSignal},
    {ComandosUART::defineOffset,               'D', CommandDirection::write, 4,  PayloadRule::hexReal},
    {ComandosUART::defineFaixaMinima,          'E', CommandDirection::write, 4,  PayloadRule::hexReal},
    {ComandosUART::defineFaixaMaxima,          'F', CommandDirection::write, 4,  PayloadRule::hexReal},
    {ComandosUART::defineTempoDeAmostragem,    'G', CommandDirection::write, 4,  PayloadRule::seconds},
    {ComandosUART::defineNomeDaPlaca,          'H', CommandDirection::write, 4,  PayloadRule::friendlyName},
    {ComandosUART::requisitaTipoDeEntrada,     'a', CommandDirection::read,  4,  PayloadRule::sensorLetter},
    {ComandosUART::requisitaTipoDeSaida,       'b', CommandDirection::read,  4,  PayloadRule::outputLetter},
    {ComandosUART::requisitaTipoDeSinalDeErro, 'c', CommandDirection::read,  4,  PayloadRule::errorSignal},
    {ComandosUART::requisitaOffset,            'd', CommandDirection::read,  11, PayloadRule::hexReal},
    {ComandosUART::requisitaFaixaMinima,       'e', CommandDirection::read,  11, PayloadRule::hexReal},
    {ComandosUART::requisitaFaixaMaxima,       'f', CommandDirection::read,  11, PayloadRule::hexReal},
    {ComandosUART::requisitaTempoDeAmostragem, 'g', CommandDirection::read,  5,  PayloadRule::seconds},
    {ComandosUART::requisitaNomeDaPlaca,       'h', CommandDirection::read,  kFriendlyNameReplyLength, PayloadRule::friendlyName},
    {ComandosUART::requsitaValorDaSaida,       'i', CommandDirection::read,  11, PayloadRule::hexReal},
    {ComandosUART::requisitaVersaoDeHardware,  'j', CommandDirection::read,  8,  PayloadRule::text},
    {ComandosUART::requisitaVersaoDeFirmware,  'k', CommandDirection::read,  8,  PayloadRule::text},
    {ComandosUART::requisitaNumeroSerial,      'l', CommandDirection::read,  17, PayloadRule::text},
    // clang-format on
}};

// The table's row of `command`; nullopt for a value outside the table.
constexpr std::optional<CommandEntry> commandEntry(ComandosUART command) {
    for (const CommandEntry& entry : kCommandTable) {
        if (entry.command == command) {
            return entry;
        }
    }
    return std::nullopt;
}

// The table's row whose letter is `letter`; nullopt when no command has it.
constexpr std::optional<CommandEntry> commandEntryForLetter(char letter) {
    for (const CommandEntry& entry : kCommandTable) {
        if (entry.letter == letter) {
            return entry;
        }
    }
    return std::nullopt;
}

namespace command_table_checks {

// The data length a reading command's payload rule fixes; 0 for rules that leave it to the row.
constexpr int ruleDataLength(PayloadRule rule) {
    switch (rule) {
        case PayloadRule::sensorLetter:
        case PayloadRule::outputLetter:
        case PayloadRule::errorSignal:
            return 1;
        case PayloadRule::hexReal:
            return 8;
        case PayloadRule::seconds:
            return 2;
        case PayloadRule::friendlyName:
            return kFriendlyNameLength;
        case PayloadRule::text:
            return 0;
    }
    return 0;
}

// Upper-case letters write and are acknowledged; lower-case letters read the data their rule
// fixes; no letter is used twice.
constexpr bool tableIsConsistent() {
    for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
        const CommandEntry& entry = kCommandTable.at(i);
        const bool upper = entry.letter >= 'A' && entry.letter <= 'Z';
        const bool lower = entry.letter >= 'a' && entry.letter <= 'z';
        if (entry.writes() ? !upper || entry.replyLength != kAcknowledgementLength : !lower) {
            return false;
        }
        const int fixed = ruleDataLength(entry.payload);
        if (!entry.writes() &&
            (entry.dataLength() <= 0 || (fixed > 0 && entry.dataLength() != fixed))) {
            return false;
        }
        for (std::size_t j = i + 1; j < kCommandTable.size(); ++j) {
            if (kCommandTable.at(j).letter == entry.letter ||
                kCommandTable.at(j).command == entry.command) {
                return false;
            }
        }
    }
    return true;
}

static_assert(tableIsConsistent());

}  // namespace command_table_checks

}  // namespace qlx
