// Declares the edits not yet on the board, kept across a lost connection for the same board.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "board_fields.h"
#include "global_variables.h"

namespace qlx {

// The edited values that differed from the board's when the connection was lost, and the board
// (by serial number) they were typed for.
struct PendingEdits {
    QString serialNumber;
    std::vector<std::pair<BoardField, FieldValue>> edits;  // in sending order
};

// What became of pending edits once a board was read again.
enum class PendingEditsOutcome {
    none,     // nothing was pending
    kept,     // the same board came back: its fields that still differ wait to be saved
    dropped,  // another board (or one that could not say which) came: the edits are gone
};

namespace state {

// The edits of `state` that are not on the board; none while the board values are those of a read
// that was not plausible.
PendingEdits pendingEdits(const DeviceState& state);

// After a plausible read has replaced the edited values with the board's: puts `pending` back
// when the board read is the one they were typed for, so they are not lost with the link.
PendingEditsOutcome restorePendingEdits(DeviceState& state, const PendingEdits& pending);

}  // namespace state

}  // namespace qlx
