// Declares the wire half of a save that reads the configuration back when an acknowledgement is
// not clean; state::applyConfigSave (device_config_state.h) judges what it brings.
#pragma once

#include <functional>

#include "config_save.h"
#include "config_transfer.h"

namespace qlx::wire {

// Reads the eight configuration fields back with the read's commands in the read's order (the
// identity is left out). Stops at the first command that fails, since a board that did not
// answer three attempts would only make every later one wait as long, and when `stopRequested`
// answers true.
ConfigReadBack readBackConfig(SerialManagement& link,
                              const std::function<bool()>& stopRequested = {});

// The planned writes and, when one of them went out without a clean acknowledgement, the
// read-back (not after a stop).
ConfigSaveReplies saveConfigPlan(SerialManagement& link, const ConfigSendPlan& plan,
                                 const std::function<bool()>& stopRequested = {});

// The planned writes, then the verifying read of every field (not after a stop).
ConfigSaveReplies writeAndVerifyPlan(SerialManagement& link, const ConfigSendPlan& plan,
                                     const std::function<bool()>& stopRequested = {});

}  // namespace qlx::wire
