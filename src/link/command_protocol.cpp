// Frames one command, retries it and checks the board's reply.
#include "console.h"
#include "serial_management.h"
#include "wire_text.h"

namespace qlx {

QString SerialManagement::sendCommand(ComandosUART command, const QString& payload) {
    lastCommandFailure_ = CommandFailure::notSent;
    lastCommandWritten_ = false;
    const std::optional<CommandEntry> entry = commandEntry(command);
    if (!entry) {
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

    const QChar letter = QLatin1Char(entry->letter);
    const QString frame = QStringLiteral("(") + letter + payload + QStringLiteral(")");

    QString reply = kCommandError;
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        if (attemptStarted_) {
            attemptStarted_(attempt + 1);
        }
        reply = receiveText(entry->replyLength, frame);
        // Another attempt cannot reach a board whose port is gone.
        if (reply != kCommandError || lastCommandFailure_ == CommandFailure::portGone) {
            break;
        }
    }
    consoleLine(QStringLiteral("command: ") + frame + QStringLiteral(" | Received: ") + reply);

    const bool echoed = reply != kCommandError && reply.size() > 2 && reply.at(1) == letter;
    const bool refused = entry->writes() && echoed && reply.at(2) != QLatin1Char('+');
    if (!echoed || refused) {
        consoleLine(QStringLiteral("Error String: ") + reply);
        if (reply != kCommandError) {  // otherwise receiveText said why
            lastCommandFailure_ = refused ? CommandFailure::refused : CommandFailure::wrongEcho;
        }
        return kCommandError;
    }
    lastCommandFailure_ = CommandFailure::none;
    if (entry->writes()) {
        return kCommandSuccess;
    }
    return reply.mid(2, entry->dataLength());
}

}  // namespace qlx
