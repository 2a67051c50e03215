// Declares one synchronous connection attempt that also applies what it read.
#pragma once

#include "connection_attempt.h"

namespace qlx {

// wire::attemptConnection, then the read's values taken into the device state.
ConnectionAttempt attemptConnection(SerialManagement& link, const ConnectionSteps& steps = {});

}  // namespace qlx
