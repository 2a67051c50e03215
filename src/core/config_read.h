// Declares the configuration read's replies and what they decode to, as plain values.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "board_fields.h"

namespace qlx {

// The data of a read's 11 replies as sendCommand returned them ("ERROR" for a failed command).
struct ConfigReadReplies {
    std::array<QString, kBoardFieldCount> fields;
    IdentityTexts identity;

    [[nodiscard]] const QString& of(BoardField field) const { return fields.at(fieldIndex(field)); }
    [[nodiscard]] const QString& of(IdentityField field) const {
        return identity.at(fieldIndex(field));
    }
};

// A read decoded: the board's values and identity, and whether the values are plausible.
struct ConfigRead {
    FieldValues values;
    // The values as the board holds them: the reals as the single their 8 digits carry, not
    // rounded to the sensor's decimals; the same as `values` otherwise.
    FieldValues held;
    IdentityTexts identity;
    bool plausible = false;
    // Some command was answered: a board that answers with implausible values is a
    // factory-fresh one, not a silent one.
    bool answered = false;
};

// Decodes the replies (the reals with the decimals of the sensor read) and checks their
// plausibility, writing "Values not in range!" after the line that names the first implausible
// value. Touches no device state, so it runs on any thread.
ConfigRead decodeConfigRead(const ConfigReadReplies& replies);

// The console line that names the first implausible value of `values`; nullopt when all are
// plausible. The name is not checked.
std::optional<QString> implausibleValueLine(const FieldValues& values);

}  // namespace qlx
