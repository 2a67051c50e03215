// The board's command table as data: the link frames commands from it, the simulated board
// answers by it, and the tests and fuzzers walk it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "board_fields.h"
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
    requsitaValorDaSaida = 18,  // spelt so, without the second "i": the name is kept as given
    requisitaVersaoDeHardware = 19,
    requisitaVersaoDeFirmware = 20,
    requisitaNumeroSerial = 21,
};

enum class CommandDirection { write, read };

// What a writing command carries after its letter, or what a reading command's reply holds: the
// codec of the field the command is about.
using PayloadRule = FieldCodec;

// What a command reads or defines: a configuration field, an identity entry, or neither (the live
// value).
struct CommandSubject {
    enum class Kind { none, field, identity };
    Kind kind = Kind::none;
    int index = 0;

    [[nodiscard]] constexpr bool is(BoardField field) const {
        return kind == Kind::field && index == static_cast<int>(field);
    }
    [[nodiscard]] constexpr bool is(IdentityField field) const {
        return kind == Kind::identity && index == static_cast<int>(field);
    }
};
constexpr CommandSubject about(BoardField field) {
    return {CommandSubject::Kind::field, static_cast<int>(field)};
}
constexpr CommandSubject about(IdentityField field) {
    return {CommandSubject::Kind::identity, static_cast<int>(field)};
}
inline constexpr CommandSubject kNoSubject{};  // the live value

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
    CommandSubject subject;

    [[nodiscard]] constexpr bool writes() const { return direction == CommandDirection::write; }
    // The characters of a reading command's data (between the echo and ")").
    [[nodiscard]] constexpr int dataLength() const { return replyLength - kReplyFrameLength; }
};

inline constexpr std::array<CommandEntry, 20> kCommandTable{{
    // clang-format off
    {ComandosUART::defineTipoDeEntrada,        'A', CommandDirection::write, 4,  PayloadRule::inputLetter, about(BoardField::input)},
    {ComandosUART::defineTipoDeSaida,          'B', CommandDirection::write, 4,  PayloadRule::outputLetter, about(BoardField::output)},
    {ComandosUART::defineTipoDeSinalDeErro,    'C', CommandDirection::write, 4,  PayloadRule::errorSignal, about(BoardField::errorSignal)},
    {ComandosUART::defineOffset,               'D', CommandDirection::write, 4,  PayloadRule::hexReal, about(BoardField::offset)},
    {ComandosUART::defineFaixaMinima,          'E', CommandDirection::write, 4,  PayloadRule::hexReal, about(BoardField::rangeMinimum)},
    {ComandosUART::defineFaixaMaxima,          'F', CommandDirection::write, 4,  PayloadRule::hexReal, about(BoardField::rangeMaximum)},
    {ComandosUART::defineTempoDeAmostragem,    'G', CommandDirection::write, 4,  PayloadRule::seconds, about(BoardField::samplingTime)},
    {ComandosUART::defineNomeDaPlaca,          'H', CommandDirection::write, 4,  PayloadRule::friendlyName, about(BoardField::name)},
    {ComandosUART::requisitaTipoDeEntrada,     'a', CommandDirection::read,  4,  PayloadRule::inputLetter, about(BoardField::input)},
    {ComandosUART::requisitaTipoDeSaida,       'b', CommandDirection::read,  4,  PayloadRule::outputLetter, about(BoardField::output)},
    {ComandosUART::requisitaTipoDeSinalDeErro, 'c', CommandDirection::read,  4,  PayloadRule::errorSignal, about(BoardField::errorSignal)},
    {ComandosUART::requisitaOffset,            'd', CommandDirection::read,  11, PayloadRule::hexReal, about(BoardField::offset)},
    {ComandosUART::requisitaFaixaMinima,       'e', CommandDirection::read,  11, PayloadRule::hexReal, about(BoardField::rangeMinimum)},
    {ComandosUART::requisitaFaixaMaxima,       'f', CommandDirection::read,  11, PayloadRule::hexReal, about(BoardField::rangeMaximum)},
    {ComandosUART::requisitaTempoDeAmostragem, 'g', CommandDirection::read,  5,  PayloadRule::seconds, about(BoardField::samplingTime)},
    {ComandosUART::requisitaNomeDaPlaca,       'h', CommandDirection::read,  kFriendlyNameReplyLength, PayloadRule::friendlyName, about(BoardField::name)},
    {ComandosUART::requsitaValorDaSaida,       'i', CommandDirection::read,  11, PayloadRule::hexReal, kNoSubject},
    {ComandosUART::requisitaVersaoDeHardware,  'j', CommandDirection::read,  8,  PayloadRule::text, about(IdentityField::hardwareVersion)},
    {ComandosUART::requisitaVersaoDeFirmware,  'k', CommandDirection::read,  8,  PayloadRule::text, about(IdentityField::firmwareVersion)},
    {ComandosUART::requisitaNumeroSerial,      'l', CommandDirection::read,  17, PayloadRule::text, about(IdentityField::serialNumber)},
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

// The command that reads or defines a field, or reads an identity entry.
constexpr ComandosUART readCommandOf(BoardField field) {
    for (const CommandEntry& entry : kCommandTable) {
        if (!entry.writes() && entry.subject.is(field)) {
            return entry.command;
        }
    }
    return ComandosUART::requsitaValorDaSaida;  // never: the checks below see to it
}
constexpr ComandosUART defineCommandOf(BoardField field) {
    for (const CommandEntry& entry : kCommandTable) {
        if (entry.writes() && entry.subject.is(field)) {
            return entry.command;
        }
    }
    return ComandosUART::requsitaValorDaSaida;  // never: the checks below see to it
}
constexpr ComandosUART readCommandOf(IdentityField field) {
    for (const CommandEntry& entry : kCommandTable) {
        if (!entry.writes() && entry.subject.is(field)) {
            return entry.command;
        }
    }
    return ComandosUART::requsitaValorDaSaida;  // never: the checks below see to it
}

namespace command_table_checks {

// The data length a reading command's payload rule fixes; 0 for rules that leave it to the row.
constexpr int ruleDataLength(PayloadRule rule) {
    switch (rule) {
        case PayloadRule::inputLetter:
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

// Every field has one reading and one defining command carrying the field's codec; every identity
// entry one reading command of text; only the live value has no subject.
constexpr bool subjectsAreConsistent() {
    for (const BoardFieldInfo& info : kBoardFields) {
        int reads = 0;
        int defines = 0;
        for (const CommandEntry& entry : kCommandTable) {
            if (entry.subject.is(info.field)) {
                (entry.writes() ? defines : reads) += 1;
                if (entry.payload != info.codec) {
                    return false;
                }
            }
        }
        if (reads != 1 || defines != 1) {
            return false;
        }
    }
    for (const IdentityFieldInfo& info : kIdentityFields) {
        int reads = 0;
        int others = 0;
        for (const CommandEntry& entry : kCommandTable) {
            if (entry.subject.is(info.field)) {
                (!entry.writes() && entry.payload == PayloadRule::text ? reads : others) += 1;
            }
        }
        if (reads != 1 || others != 0) {
            return false;
        }
    }
    for (const CommandEntry& entry : kCommandTable) {
        if ((entry.subject.kind == CommandSubject::Kind::none) !=
            (entry.command == ComandosUART::requsitaValorDaSaida)) {
            return false;
        }
    }
    return true;
}

static_assert(subjectsAreConsistent());

}  // namespace command_table_checks

}  // namespace qlx
