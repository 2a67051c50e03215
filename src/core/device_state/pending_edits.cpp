// Keeps unsent edits across a reconnection to the same board.
#include "pending_edits.h"

#include "command_reply.h"
#include "config_read.h"
#include "device_config_state.h"
#include "sensor_ranges.h"

namespace qlx::state {

PendingEdits pendingEdits(const DeviceState& state) {
    PendingEdits pending{state.numeroSerialPLACA, {}};
    // Board values left by a read that was not plausible are no board's configuration: nothing
    // typed can be told apart from them, so nothing is kept (it could be defaults, not edits).
    if (implausibleValueLine(boardConfiguration(state))) {
        return pending;
    }
    const FieldValues edited = editedConfiguration(state);
    for (const BoardField field : differingFields(state)) {
        pending.edits.emplace_back(field, edited[field]);
    }
    return pending;
}

PendingEditsOutcome restorePendingEdits(DeviceState& state, const PendingEdits& pending) {
    if (pending.edits.empty()) {
        return PendingEditsOutcome::none;
    }
    // A serial number that could not be read names no board: the edits cannot be proved to be
    // this one's.
    const bool sameBoard = !pending.serialNumber.isEmpty() &&
                           pending.serialNumber != kCommandError &&
                           pending.serialNumber == state.numeroSerialPLACA;
    if (!sameBoard) {
        return PendingEditsOutcome::dropped;
    }
    for (const auto& [field, value] : pending.edits) {
        setEditedValue(state, field, value);
    }
    // The limits shown and checked belong to the edited sensor, which may be a pending edit.
    updateIndicationOutputMaxMin(false);
    return PendingEditsOutcome::kept;
}

}  // namespace qlx::state
