// Declares the wire half of the polling tick that asks the board for its live value every second.
#pragma once

#include <QString>

#include "live_sample.h"

namespace qlx {

class SerialManagement;

namespace wire {

// Asks for the live value and closes the port when the reply is "ERROR"; the reply then goes to
// state::applyLiveValue (live_sample.h) on the thread that owns the device state.
QString pollLiveValue(SerialManagement& link);

}  // namespace wire

}  // namespace qlx
