// Declares a configuration save as plain values: what to send, what the board acknowledged, what
// a read-back showed, and the verdict on each field.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "board_fields.h"

namespace qlx {

// The edited values that differ from the board's when a save starts (nullopt: not sent).
struct ConfigSendPlan {
    std::array<std::optional<FieldValue>, kBoardFieldCount> values;

    [[nodiscard]] const std::optional<FieldValue>& of(BoardField field) const {
        return values.at(fieldIndex(field));
    }
    std::optional<FieldValue>& of(BoardField field) { return values.at(fieldIndex(field)); }
    [[nodiscard]] bool empty() const;
};

// What became of one field's write.
enum class WriteAck { notPlanned, notSent, acknowledged, notAcknowledged };

// What became of each planned write, and what each sent command carried.
struct ConfigSendAcks {
    std::array<WriteAck, kBoardFieldCount> writes{};  // every field notPlanned at first
    std::array<QString, kBoardFieldCount> payloads;   // the payload of each field that went out
    // The board's port went away during the writes: the fields after that were not sent.
    bool portGone = false;

    [[nodiscard]] WriteAck of(BoardField field) const { return writes.at(fieldIndex(field)); }
    [[nodiscard]] bool acknowledged(BoardField field) const {
        return of(field) == WriteAck::acknowledged;
    }
    // Some field went out without a clean acknowledgement (a refusal included): whether the
    // board took it is not known without reading it back.
    [[nodiscard]] bool anyNotAcknowledged() const;
};

// The configuration fields as read back from the board after a save: the data of each reply,
// nullopt for a command that failed or was not sent.
struct ConfigReadBack {
    std::array<std::optional<QString>, kBoardFieldCount> data;

    [[nodiscard]] const std::optional<QString>& of(BoardField field) const {
        return data.at(fieldIndex(field));
    }
};

// A save's work on the wire: the planned writes and, when one of them went out without a clean
// acknowledgement, the read-back (not after a stop).
struct ConfigSaveReplies {
    ConfigSendAcks acks;
    std::optional<ConfigReadBack> readBack;
};

// What the board holds, after a save, for one field.
enum class SavedField {
    unchanged,          // not planned: the edited value was the board's already
    notSent,            // a stop or the port gone came before its command went out
    acknowledged,       // the board acknowledged the new value
    newValueHeld,       // no clean acknowledgement, but the read-back shows the new value
    previousValueHeld,  // the read-back shows the value the board had before
    otherValueHeld,     // the read-back shows a value that is neither
    notReadBack,        // no clean acknowledgement, and the read-back could not tell
};
using ConfigSaveOutcome = std::array<SavedField, kBoardFieldCount>;

// The board's values a save leaves: per field, the value to take over (nullopt: unchanged).
using BoardValueUpdates = std::array<std::optional<FieldValue>, kBoardFieldCount>;

// The acknowledged values of a plan.
BoardValueUpdates acknowledgedValues(const ConfigSendPlan& plan, const ConfigSendAcks& acks);

struct SaveVerdict {
    ConfigSaveOutcome outcome{};
    // Every acknowledged value, and what the read-back shows for a field that was not
    // acknowledged where that differs from its board value.
    BoardValueUpdates updates;
};

// Judges a save against the board's values before it (`board`, whose reals are shown with
// `decimals`). A real that is neither the sent one nor the previous one is taken over decoded
// as a read decodes it, with the decimals of the sensor the read-back shows, so it is only known
// when that sensor is.
SaveVerdict judgeSave(const ConfigSendPlan& plan, const ConfigSaveReplies& replies,
                      const FieldValues& board, integer decimals);

}  // namespace qlx
