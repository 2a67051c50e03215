// Declares a measurement check as the history holds it.
#pragma once

#include <QString>

#include "entry_chain.h"
#include "measurement_check.h"

namespace qlx::history {

// The check's JSON (checkJson) as it was stored, and the check read back from it.
struct StoredCheck {
    MeasurementCheck check;
    QString json;          // the stored text, compact
    bool waiting = false;  // local only: not yet on the server
    // Read from the demonstration history, or made on a simulated board.
    bool simulated = false;
    ChainLink chain{};  // its place in the station's chain, once stored
};

}  // namespace qlx::history
