// Keeps a check in the history.
#include "check_record.h"

namespace qlx::cli {

history::RecordResult recordCheck(history::History* history, const MeasurementCheck& check) {
    if (history == nullptr) {
        return {};
    }
    (void)check;  // LOCAL STUB until the history keeps checks
    return {false, QStringLiteral("o histórico ainda não guarda verificações"), {}, {}};
}

}  // namespace qlx::cli
