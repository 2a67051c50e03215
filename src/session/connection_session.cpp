// Runs a connection attempt and applies its read on the calling thread.
#include "connection_session.h"

#include "device_config_state.h"

namespace qlx {

ConnectionAttempt attemptConnection(SerialManagement& link, const ConnectionSteps& steps) {
    ConnectionAttempt attempt = wire::attemptConnection(link, steps);
    if (attempt.read) {
        state::applyConfigRead(*attempt.read);
    }
    return attempt;
}

}  // namespace qlx
