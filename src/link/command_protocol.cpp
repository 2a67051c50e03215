#include "board_limits.h"
#include "console.h"
#include "serial_management.h"
#include "wire_text.h"

namespace qlx {

CommandSpec commandSpec(ComandosUART command) {
    switch (command) {
        case ComandosUART::defineTipoDeEntrada:
            return {'A', 4, true};
        case ComandosUART::defineTipoDeSaida:
            return {'B', 4, true};
        case ComandosUART::defineTipoDeSinalDeErro:
            return {'C', 4, true};
        case ComandosUART::defineOffset:
            return {'D', 4, true};
        case ComandosUART::defineFaixaMinima:
            return {'E', 4, true};
        case ComandosUART::defineFaixaMaxima:
            return {'F', 4, true};
        case ComandosUART::defineTempoDeAmostragem:
            return {'G', 4, true};
        case ComandosUART::defineNomeDaPlaca:
            return {'H', 4, true};
        case ComandosUART::requisitaTipoDeEntrada:
            return {'a', 4, false};
        case ComandosUART::requisitaTipoDeSaida:
            return {'b', 4, false};
        case ComandosUART::requisitaTipoDeSinalDeErro:
            return {'c', 4, false};
        case ComandosUART::requisitaOffset:
            return {'d', 11, false};
        case ComandosUART::requisitaFaixaMinima:
            return {'e', 11, false};
        case ComandosUART::requisitaFaixaMaxima:
            return {'f', 11, false};
        case ComandosUART::requisitaTempoDeAmostragem:
            return {'g', 5, false};
        case ComandosUART::requisitaNomeDaPlaca:
            return {'h', kFriendlyNameReplyLength, false};
        case ComandosUART::requsitaValorDaSaida:
            return {'i', 11, false};
        case ComandosUART::requisitaVersaoDeHardware:
            return {'j', 8, false};
        case ComandosUART::requisitaVersaoDeFirmware:
            return {'k', 8, false};
        case ComandosUART::requisitaNumeroSerial:
            return {'l', 17, false};
    }
    return {'\0', 0, false};
}

QString SerialManagement::sendCommand(ComandosUART command, const QString& payload) {
    const CommandSpec entry = commandSpec(command);
    if (entry.replyLength == 0) {
        consoleLine(QStringLiteral("Unknown command: ") +
                    QString::number(static_cast<int>(command)));
        return kCommandError;
    }
    // A bracket in the payload would close the frame early and let the rest pass as a second
    // command, so such a payload never goes out.
    if (hasFrameCharacter(payload)) {
        consoleLine(QStringLiteral("Refused payload with frame characters: ") + payload);
        return kCommandError;
    }

    const QChar letter = QLatin1Char(entry.letter);
    const QString frame = QStringLiteral("(") + letter + payload + QStringLiteral(")");

    QString reply = kCommandError;
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        reply = receiveText(entry.replyLength, frame);
        if (reply != kCommandError) {
            break;
        }
    }
    consoleLine(QStringLiteral("command: ") + frame + QStringLiteral(" | Received: ") + reply);

    const bool echoed = reply != kCommandError && reply.size() > 2 && reply.at(1) == letter;
    const bool refused = entry.writes && echoed && reply.at(2) != QLatin1Char('+');
    if (!echoed || refused) {
        consoleLine(QStringLiteral("Error String: ") + reply);
        return kCommandError;
    }
    if (entry.writes) {
        return kCommandSuccess;
    }
    return reply.mid(2, entry.replyLength - 3);
}

}  // namespace qlx
