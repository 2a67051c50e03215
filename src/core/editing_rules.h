// Declares the editing rules that change more than the value edited, for the configuration page
// and the command-line program alike. For the thread that owns the device state.
#pragma once

#include <QList>

#include "board_enums.h"
#include "config_profile.h"

namespace qlx::state {

// A new edited input type: the edited sensor's limits follow it, and the edited range moves
// inside them (and counts as valid again).
void changeEditedInputType(integer inputIndex);

// Puts a profile's values into the edited values through the checks the configuration page's
// fields and menus apply to what is typed and chosen: the input type first (moving the range into
// its limits), then each value; the name only `withName`. Returns the fields whose value the
// checks refused (their validity flag is then false).
QList<BoardField> editProfileValues(const ConfigProfile& profile, bool withName);

}  // namespace qlx::state
