// Reads the whole configuration from the board and sends the changed fields back.
#include "config_transfer.h"

#include "command_table.h"
#include "console.h"
#include "field_codecs.h"
#include "serial_management.h"
#include "value_codecs.h"

namespace qlx::wire {

ConfigReadReplies readConfigReplies(SerialManagement& link,
                                    const std::function<void(int)>& commandDone,
                                    bool giveUpWhenFirstUnanswered) {
    int done = 0;
    const auto send = [&](ComandosUART command) {
        QString data = link.sendCommand(command);
        if (commandDone) {
            commandDone(++done);
        }
        return data;
    };
    ConfigReadReplies replies;
    replies.fields.fill(kCommandError);
    replies.identity.fill(kCommandError);
    for (const BoardField field : kAllBoardFields) {
        const QString& data = replies.fields.at(fieldIndex(field)) = send(readCommandOf(field));
        if (giveUpWhenFirstUnanswered && done == 1 && data == kCommandError &&
            link.lastCommandFailure() == CommandFailure::noAnswer) {
            consoleLine(QStringLiteral("No answer to the first command: the read stops there"));
            return replies;
        }
        // Written right after its command, where the read has always written it.
        if (field == BoardField::samplingTime && !parseDecimalInteger(data)) {
            // "retreive" as the console line has always read; scripts and support match it.
            consoleLine(QStringLiteral("Cannot retreive sampling time: ") + data);
        }
    }
    for (const IdentityField field : kAllIdentityFields) {
        replies.identity.at(fieldIndex(field)) = send(readCommandOf(field));
    }
    return replies;
}

ConfigSendAcks sendConfigPlan(SerialManagement& link, const ConfigSendPlan& plan,
                              const std::function<bool()>& stopRequested) {
    ConfigSendAcks acks;
    bool stopped = false;
    for (const BoardField field : kAllBoardFields) {
        const std::optional<FieldValue>& value = plan.of(field);
        if (!value) {
            continue;
        }
        const std::size_t at = fieldIndex(field);
        stopped = stopped || acks.portGone || (stopRequested && stopRequested());
        if (stopped) {
            acks.writes.at(at) = WriteAck::notSent;
            continue;
        }
        // Made right before its command, so the lines of a real's conversion stay next to their
        // command's line.
        acks.payloads.at(at) = encodeFieldPayload(field, *value);
        if (link.sendCommand(defineCommandOf(field), acks.payloads.at(at)) == kCommandSuccess) {
            acks.writes.at(at) = WriteAck::acknowledged;
            continue;
        }
        acks.portGone = link.lastCommandFailure() == CommandFailure::portGone;
        if (link.lastCommandWritten()) {
            acks.writes.at(at) = WriteAck::notAcknowledged;
        } else {
            // Only a field whose frame reached the port may be on the board.
            acks.writes.at(at) = WriteAck::notSent;
            acks.payloads.at(at).clear();
        }
    }
    return acks;
}

}  // namespace qlx::wire
