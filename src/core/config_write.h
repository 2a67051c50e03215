// Declares a configuration write verified by reading it back, as one plain value: what was sent,
// what the board acknowledged, what it held before and after, and the verdict on each field.
#pragma once

#include <array>
#include <optional>

#include "config_save.h"

namespace qlx {

// What the verifying read showed for one field.
enum class FieldVerification {
    matches,  // as sent (reals by their 8 hexadecimal digits), or as before for a field not sent
    differs,  // something else
    notRead,  // the verifying read did not get that far
};

struct ConfigWriteOutcome {
    ConfigSendPlan plan;          // the fields sent, with their values
    ConfigSendAcks acks;          // each write's acknowledgement and payload
    FieldValues asFound;          // the board's values before the write
    integer asFoundDecimals = 0;  // the decimals their reals were shown with
    // The same as the board held them: its reals as their single where that was known (the
    // history keeps these), otherwise as asFound.
    FieldValues asFoundHeld;
    std::optional<ConfigReadBack> readBack;  // the verifying read's data
    std::optional<FieldValues> asLeft;       // the verifying read decoded; nullopt when it failed
    std::array<FieldVerification, kBoardFieldCount> verification{};

    [[nodiscard]] FieldVerification of(BoardField field) const {
        return verification.at(fieldIndex(field));
    }
    [[nodiscard]] bool planned(BoardField field) const { return plan.of(field).has_value(); }
    // Every field reads back as the write aimed at.
    [[nodiscard]] bool verified() const;
    // Some field reads back other than aimed at, or a write was refused or not acknowledged and
    // is not on the board.
    [[nodiscard]] bool anyDiffers() const;
    // Some field could not be read back.
    [[nodiscard]] bool anyNotRead() const;
    // The field differs from what was aimed at, and the read shows the value it had before.
    [[nodiscard]] bool keptPrevious(BoardField field) const;
};

// Judges the writes of `plan` and their verifying read against the board's values before them
// (`asFound`, whose reals are shown with `asFoundDecimals`): a field sent matches when the read
// shows its payload; a field not sent when the read shows the value it had, with the decimals it
// was shown with.
ConfigWriteOutcome judgeConfigWrite(const ConfigSendPlan& plan, const ConfigSaveReplies& replies,
                                    const FieldValues& asFound, integer asFoundDecimals);

// The board's values a write leaves. With a verifying read that succeeded: each field sent that
// matches takes the value sent, each field that differs what the read shows. Without one (it
// failed or did not run), only the acknowledged values: a failed read replaces nothing.
BoardValueUpdates boardUpdatesAfterWrite(const ConfigWriteOutcome& outcome);

// Why the write did not get `field` onto the board, in a few Portuguese words, as its verifying
// read shows; empty when it did (or, for a field not sent, when the read could not tell).
QString fieldTrouble(const ConfigWriteOutcome& outcome, BoardField field);

}  // namespace qlx
