// Declares the save that reads the configuration back when an acknowledgement is not clean.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "config_transfer.h"

namespace qlx {

// The configuration fields as read back from the board after a save: the data of each reply,
// nullopt for a command that failed or was not sent.
struct ConfigReadBack {
    std::array<std::optional<QString>, kSaveFieldCount> data;

    [[nodiscard]] const std::optional<QString>& of(SaveField field) const {
        return data.at(static_cast<std::size_t>(field));
    }
};

// Reads the eight configuration fields back with the read's commands in the read's order (the
// identity is left out). Stops at the first command that fails, since a board that did not
// answer three attempts would only make every later one wait as long, and when `stopRequested`
// answers true. Touches no device state.
ConfigReadBack readBackConfig(SerialManagement& link,
                              const std::function<bool()>& stopRequested = {});

// A save's work on the wire: the planned writes and, when one of them went out without a clean
// acknowledgement, the read-back (not after a stop).
struct ConfigSaveReplies {
    ConfigSendAcks acks;
    std::optional<ConfigReadBack> readBack;
};
ConfigSaveReplies saveConfigPlan(SerialManagement& link, const ConfigSendPlan& plan,
                                 const std::function<bool()>& stopRequested = {});

// What the board holds, after a save, for one field.
enum class SavedField {
    unchanged,          // not planned: the edited value was the board's already
    notSent,            // a stop came before its command
    acknowledged,       // the board acknowledged the new value
    newValueHeld,       // no clean acknowledgement, but the read-back shows the new value
    previousValueHeld,  // the read-back shows the value the board had before
    otherValueHeld,     // the read-back shows a value that is neither
    notReadBack,        // no clean acknowledgement, and the read-back could not tell
};
using ConfigSaveOutcome = std::array<SavedField, kSaveFieldCount>;

// Compares the read-back with the save and, like applyConfigAcks, takes over into the board's
// values every acknowledged value and what the read-back shows for the fields that were not
// acknowledged; a field that could not be read back keeps its board value. Returns per field
// what the board holds.
ConfigSaveOutcome applyConfigSave(const ConfigSendPlan& plan, const ConfigSaveReplies& replies);

}  // namespace qlx
