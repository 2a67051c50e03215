// Runs one polling tick on the calling thread.
#include "polling_session.h"

#include "measurement_polling.h"

namespace qlx {

TickOutcome runPollingTick(SerialManagement& link, const QDateTime& now) {
    return state::applyLiveValue(wire::pollLiveValue(link), now);
}

}  // namespace qlx
