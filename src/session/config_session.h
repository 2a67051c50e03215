// Declares the configuration read and save as one synchronous call each, on the thread that owns
// the device state: the wire half, then the state half.
#pragma once

#include <functional>

#include "config_save.h"
#include "config_write.h"

namespace qlx {

class SerialManagement;

// Reads the whole configuration into the device state; true when it was read and is valid.
bool receiveConfigFromDevice(SerialManagement& link);

// Writes the changed fields and takes every acknowledged value over into the board's values.
void sendConfigToDevice(SerialManagement& link);

// Writes the changed fields, reads them back when an acknowledgement is not clean, and takes
// over what the board holds; returns per field what that is. `stopRequested` stops between
// commands.
ConfigSaveOutcome saveConfigWithReadBack(SerialManagement& link,
                                         const std::function<bool()>& stopRequested = {});

// Writes `plan`, reads every field back and takes over what the board holds
// (state::applyConfigWrite).
ConfigWriteOutcome writeConfigAndVerify(SerialManagement& link, const ConfigSendPlan& plan,
                                        const std::function<bool()>& stopRequested = {});

}  // namespace qlx
