// Declares the editing rules that change more than the value edited, for the configuration page
// and the command-line program alike. For the thread that owns the device state.
#pragma once

#include "board_enums.h"

namespace qlx::state {

// A new edited input type: the edited sensor's limits follow it, and the edited range moves
// inside them (and counts as valid again).
void changeEditedInputType(integer inputIndex);

}  // namespace qlx::state
