// Declares one synchronous polling tick.
#pragma once

#include <QDateTime>

#include "live_sample.h"

namespace qlx {

class SerialManagement;

// Steps 3 to 6 of one polling tick at local time `now`: asks the board for the live value (the
// port is closed when it answers "ERROR") and applies the reply to the device state.
TickOutcome runPollingTick(SerialManagement& link, const QDateTime& now);

}  // namespace qlx
