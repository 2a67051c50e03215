// Declares how the check command keeps a check in the history.
#pragma once

#include "history.h"
#include "measurement_check.h"

namespace qlx::cli {

// Records `check` in `history` (none: nothing is kept), locally before it is told kept.
history::RecordResult recordCheck(history::History* history, const MeasurementCheck& check);

}  // namespace qlx::cli
