// Declares the wire halves of the configuration read and save: they talk to the board and touch
// no device state, so they run on the link's thread. The state halves are in
// device_config_state.h, and the session layer joins both for a synchronous caller.
#pragma once

#include <functional>

#include "config_read.h"
#include "config_save.h"

namespace qlx {

class SerialManagement;

// Commands of a whole configuration read.
inline constexpr int kConfigReadCommands = static_cast<int>(kBoardFieldCount + kIdentityFieldCount);

namespace wire {

// Sends the 11 reading commands in their order, with the console lines of a read.
// `commandDone` is told how many commands are done after each one. With
// `giveUpWhenFirstUnanswered`, nothing coming in answer to the first command (after its attempts)
// ends the read there: the other replies are "ERROR", as if each had been sent in vain.
ConfigReadReplies readConfigReplies(SerialManagement& link,
                                    const std::function<void(int)>& commandDone = {},
                                    bool giveUpWhenFirstUnanswered = false);

// Sends the planned fields, one command each, in their order. When `stopRequested` answers true
// before a field, that field and the later ones are not sent; so are the fields after a command
// that found the port gone, and that command's own field when its frame never went out.
ConfigSendAcks sendConfigPlan(SerialManagement& link, const ConfigSendPlan& plan,
                              const std::function<bool()>& stopRequested = {});

}  // namespace wire

}  // namespace qlx
