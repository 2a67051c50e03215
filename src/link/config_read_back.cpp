// Reads the configuration back after a save.
#include "config_read_back.h"

#include "command_table.h"
#include "serial_management.h"

namespace qlx::wire {

ConfigReadBack readBackConfig(SerialManagement& link, const std::function<bool()>& stopRequested) {
    ConfigReadBack readBack;
    // The read's order: the input type first, whose decimals the reals are decoded with.
    for (const BoardField field : kAllBoardFields) {
        if (stopRequested && stopRequested()) {
            break;
        }
        const QString data = link.sendCommand(readCommandOf(field));
        if (data == kCommandError) {
            break;
        }
        readBack.data.at(fieldIndex(field)) = data;
    }
    return readBack;
}

ConfigSaveReplies saveConfigPlan(SerialManagement& link, const ConfigSendPlan& plan,
                                 const std::function<bool()>& stopRequested) {
    ConfigSaveReplies replies;
    replies.acks = sendConfigPlan(link, plan, stopRequested);
    if (replies.acks.anyNotAcknowledged() && !replies.acks.portGone &&
        !(stopRequested && stopRequested())) {
        replies.readBack = readBackConfig(link, stopRequested);
    }
    return replies;
}

ConfigSaveReplies writeAndVerifyPlan(SerialManagement& link, const ConfigSendPlan& plan,
                                     const std::function<bool()>& stopRequested) {
    ConfigSaveReplies replies;
    replies.acks = sendConfigPlan(link, plan, stopRequested);
    // A read cannot reach a board whose port is gone.
    if (!replies.acks.portGone && !(stopRequested && stopRequested())) {
        replies.readBack = readBackConfig(link, stopRequested);
    }
    return replies;
}

}  // namespace qlx::wire
