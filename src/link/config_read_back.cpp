// Reads the configuration back after a save and tells, per field, what the board holds.
#include "config_read_back.h"

#include <bit>
#include <cstdint>

#include "global_variables.h"
#include "sensor_ranges.h"
#include "serial_management.h"
#include "value_codecs.h"
#include "wire_text.h"

namespace qlx {

namespace {

constexpr std::size_t at(SaveField field) { return static_cast<std::size_t>(field); }

// The input index of a sensor letter; nullopt for a letter that names no sensor.
std::optional<integer> sensorOf(const QString& letter) {
    const integer index = updateIndicationSnsrNumber(letter);
    const bool known = letter.size() == 1 && index >= 0 &&
                       index <= enumIndex(ListaIndicesDeEntrada::ohms) &&
                       updateIndicationSnsrIdentifier(index) == letter;
    return known ? std::optional(index) : std::nullopt;
}

std::optional<integer> outputOf(const QString& letter) {
    const integer index = mapCharNumber(letter);
    const bool known = letter.size() == 1 && outputEndpoints(index).has_value();
    return known ? std::optional(index) : std::nullopt;
}

std::optional<integer> errorSignalOf(const QString& letter) {
    if (letter == QStringLiteral("H")) {
        return enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima);
    }
    if (letter == QStringLiteral("L")) {
        return enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
    }
    return std::nullopt;
}

// The single that 8 hexadecimal digits carry, exactly.
std::optional<double> singleOf(const QString& hex) {
    bool ok = false;
    const unsigned bits = hex.size() == 8 ? hex.toUInt(&ok, 16) : 0U;
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
}

QString nameOf(const QString& data) {
    QString name = data;
    name.remove(QChar(u'\0'));
    return name;
}

// One field's verdict: the read-back shows what the command carried, or it decodes to the
// previous value or to another, which is taken over.
template <typename Value, typename SameAsPrevious>
SavedField judge(bool showsSent, const Value& planned, const std::optional<Value>& decoded,
                 SameAsPrevious sameAsPrevious, std::optional<Value>& takeOver) {
    if (showsSent) {
        takeOver = planned;
        return SavedField::newValueHeld;
    }
    if (!decoded) {
        return SavedField::notReadBack;
    }
    if (sameAsPrevious(*decoded)) {
        return SavedField::previousValueHeld;
    }
    takeOver = *decoded;
    return SavedField::otherValueHeld;
}

// Compares the read-back of every field that went out without a clean acknowledgement; fills
// `takeOver` with what the board holds where that differs from its board value.
ConfigSaveOutcome judgeReadBack(const ConfigSendPlan& plan, const ConfigSendAcks& acks,
                                const ConfigReadBack& readBack, ConfigSendPlan& takeOver) {
    const DeviceState& state = deviceState();
    ConfigSaveOutcome outcome{};
    outcome.fill(SavedField::notReadBack);
    const auto data = [&](SaveField field) { return readBack.of(field).value_or(QString()); };
    const auto read = [&](SaveField field) { return readBack.of(field).has_value(); };
    const auto payload = [&](SaveField field) { return acks.payloads.at(at(field)); };
    const auto sameText = [&](SaveField field) {
        return read(field) && data(field) == payload(field);
    };
    const auto decode = [&](SaveField field, const auto& decoder) {
        return read(field) ? decoder(data(field)) : std::nullopt;
    };

    if (plan.tipoDeEntrada) {
        outcome.at(at(SaveField::tipoDeEntrada)) = judge(
            sameText(SaveField::tipoDeEntrada), *plan.tipoDeEntrada,
            decode(SaveField::tipoDeEntrada, sensorOf),
            [&](integer value) { return value == state.tipoDeEntradaPLACA; },
            takeOver.tipoDeEntrada);
    }
    if (plan.tipoDeSaida) {
        outcome.at(at(SaveField::tipoDeSaida)) = judge(
            sameText(SaveField::tipoDeSaida), *plan.tipoDeSaida,
            decode(SaveField::tipoDeSaida, outputOf),
            [&](integer value) { return value == state.tipoDeSaidaPLACA; }, takeOver.tipoDeSaida);
    }

    // A real is the board's previous one when it shows the same with the board's decimals; one
    // that is neither is taken over decoded as a read decodes it, with the decimals of the sensor
    // the board has now, so it is only known when that sensor is.
    const std::optional<integer> sensorNow = decode(SaveField::tipoDeEntrada, sensorOf);
    const auto real = [&](SaveField field, const std::optional<double>& planned, double board,
                          std::optional<double>& into) {
        if (!planned) {
            return;
        }
        SavedField& verdict = outcome.at(at(field));
        const std::optional<double> single = decode(field, singleOf);
        if (read(field) && data(field).compare(payload(field), Qt::CaseInsensitive) == 0) {
            into = *planned;
            verdict = SavedField::newValueHeld;
        } else if (single && formatFixed(*single, state.casasDecimais) ==
                                 formatFixed(board, state.casasDecimais)) {
            verdict = SavedField::previousValueHeld;
        } else if (single && sensorNow) {
            into = hexStrToDoubleConversion(data(field), sensorInfo(*sensorNow).decimals);
            verdict = SavedField::otherValueHeld;
        }
    };
    real(SaveField::offset, plan.offset, state.offsetPLACA, takeOver.offset);
    real(SaveField::faixaMinima, plan.faixaMinima, state.faixaMinimaPLACA, takeOver.faixaMinima);
    real(SaveField::faixaMaxima, plan.faixaMaxima, state.faixaMaximaPLACA, takeOver.faixaMaxima);

    if (plan.sinalDeErro) {
        outcome.at(at(SaveField::sinalDeErro)) = judge(
            sameText(SaveField::sinalDeErro), *plan.sinalDeErro,
            decode(SaveField::sinalDeErro, errorSignalOf),
            [&](integer value) { return value == state.sinalDeErroPLACA; }, takeOver.sinalDeErro);
    }
    if (plan.nomeAmigavel) {
        const std::optional<QString> name =
            read(SaveField::nomeAmigavel) ? std::optional(nameOf(data(SaveField::nomeAmigavel)))
                                          : std::nullopt;
        outcome.at(at(SaveField::nomeAmigavel)) = judge(
            name == payload(SaveField::nomeAmigavel), *plan.nomeAmigavel, name,
            [&](const QString& value) { return value == state.nomeAmigavelPLACA.value(); },
            takeOver.nomeAmigavel);
    }
    if (plan.tempoDeAmostragem) {
        const std::optional<integer> rate =
            decode(SaveField::tempoDeAmostragem, [](const QString& text) -> std::optional<integer> {
                return parseDecimalInteger(text);
            });
        outcome.at(at(SaveField::tempoDeAmostragem)) = judge(
            rate && rate == parseDecimalInteger(payload(SaveField::tempoDeAmostragem)),
            *plan.tempoDeAmostragem, rate,
            [&](integer value) { return value == state.tempoDeAmostragemPLACA; },
            takeOver.tempoDeAmostragem);
    }
    return outcome;
}

}  // namespace

ConfigReadBack readBackConfig(SerialManagement& link, const std::function<bool()>& stopRequested) {
    ConfigReadBack readBack;
    // The read's order: the input type first, whose decimals the reals are decoded with.
    const std::array<std::pair<SaveField, ComandosUART>, kSaveFieldCount> commands{{
        {SaveField::tipoDeEntrada, ComandosUART::requisitaTipoDeEntrada},
        {SaveField::tipoDeSaida, ComandosUART::requisitaTipoDeSaida},
        {SaveField::offset, ComandosUART::requisitaOffset},
        {SaveField::faixaMinima, ComandosUART::requisitaFaixaMinima},
        {SaveField::faixaMaxima, ComandosUART::requisitaFaixaMaxima},
        {SaveField::sinalDeErro, ComandosUART::requisitaTipoDeSinalDeErro},
        {SaveField::nomeAmigavel, ComandosUART::requisitaNomeDaPlaca},
        {SaveField::tempoDeAmostragem, ComandosUART::requisitaTempoDeAmostragem},
    }};
    for (const auto& [field, command] : commands) {
        if (stopRequested && stopRequested()) {
            break;
        }
        const QString data = link.sendCommand(command);
        if (data == kCommandError) {
            break;
        }
        readBack.data.at(at(field)) = data;
    }
    return readBack;
}

ConfigSaveReplies saveConfigPlan(SerialManagement& link, const ConfigSendPlan& plan,
                                 const std::function<bool()>& stopRequested) {
    ConfigSaveReplies replies;
    replies.acks = sendConfigPlan(link, plan, stopRequested);
    if (replies.acks.anyNotAcknowledged() && !(stopRequested && stopRequested())) {
        replies.readBack = readBackConfig(link, stopRequested);
    }
    return replies;
}

ConfigSaveOutcome applyConfigSave(const ConfigSendPlan& plan, const ConfigSaveReplies& replies) {
    const ConfigSendAcks& acks = replies.acks;
    // What the read-back shows is judged against the board values before anything is taken over.
    ConfigSendPlan takeOver;
    ConfigSaveOutcome outcome{};
    if (replies.readBack) {
        outcome = judgeReadBack(plan, acks, *replies.readBack, takeOver);
    } else {
        outcome.fill(SavedField::notReadBack);
    }

    ConfigSendPlan taken = plan;
    ConfigSendAcks takenAcks = acks;
    const auto merge = [&](SaveField field, auto& value, const auto& shown) {
        const std::size_t i = at(field);
        switch (acks.writes.at(i)) {
            case WriteAck::notPlanned:
                outcome.at(i) = SavedField::unchanged;
                break;
            case WriteAck::notSent:
                outcome.at(i) = SavedField::notSent;
                break;
            case WriteAck::acknowledged:
                outcome.at(i) = SavedField::acknowledged;
                break;
            case WriteAck::notAcknowledged:
                if (shown) {
                    value = shown;
                    takenAcks.writes.at(i) = WriteAck::acknowledged;
                }
                break;
        }
    };
    merge(SaveField::tipoDeEntrada, taken.tipoDeEntrada, takeOver.tipoDeEntrada);
    merge(SaveField::tipoDeSaida, taken.tipoDeSaida, takeOver.tipoDeSaida);
    merge(SaveField::offset, taken.offset, takeOver.offset);
    merge(SaveField::faixaMinima, taken.faixaMinima, takeOver.faixaMinima);
    merge(SaveField::faixaMaxima, taken.faixaMaxima, takeOver.faixaMaxima);
    merge(SaveField::sinalDeErro, taken.sinalDeErro, takeOver.sinalDeErro);
    merge(SaveField::nomeAmigavel, taken.nomeAmigavel, takeOver.nomeAmigavel);
    merge(SaveField::tempoDeAmostragem, taken.tempoDeAmostragem, takeOver.tempoDeAmostragem);
    applyConfigAcks(taken, takenAcks);
    return outcome;
}

}  // namespace qlx
