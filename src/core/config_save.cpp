// Judges a configuration save by its acknowledgements and, where needed, its read-back.
#include "config_save.h"

#include <algorithm>

#include "field_codecs.h"
#include "sensor_ranges.h"
#include "value_codecs.h"

namespace qlx {

namespace {

// The read-back's verdict on one field that went out without a clean acknowledgement; fills
// `takeOver` with what the board holds where that differs from its board value.
SavedField judgeReadBack(BoardField field, const FieldValue& planned, const QString& payload,
                         const std::optional<QString>& data, const FieldValue& board,
                         integer decimals, const std::optional<integer>& sensorNow,
                         std::optional<FieldValue>& takeOver) {
    // The payload test comes first and needs no decoding, so data that shows what was sent settles
    // the field before any comparison with the old value. The planned value itself is taken over,
    // not a decoding of the reply.
    if (data && showsPayload(field, *data, payload)) {
        takeOver = planned;
        return SavedField::newValueHeld;
    }
    const std::optional<FieldValue> shown = data ? exactFieldValue(field, *data) : std::nullopt;
    if (!shown) {
        return SavedField::notReadBack;
    }
    // Reals are compared as text: with 1 decimal, a held 4.02 and a board value of 4.0 both show
    // 4.0 and count as unchanged. Exact equality would report a change that rounding alone caused.
    if (boardFieldInfo(field).codec == FieldCodec::hexReal) {
        // A real is the previous one when it shows the same with the board's decimals.
        if (formatFixed(std::get<double>(*shown), decimals) ==
            formatFixed(std::get<double>(board), decimals)) {
            return SavedField::previousValueHeld;
        }
        // Without the sensor the decimals are unknown, so `takeOver` stays empty and the board
        // value is left alone.
        if (!sensorNow) {
            return SavedField::notReadBack;
        }
        // The decimals come from the sensor read back, not from `decimals`, because the same save
        // may have changed the input type.
        takeOver = decodeFieldData(field, *data, sensorInfo(*sensorNow).decimals);
        return SavedField::otherValueHeld;
    }
    if (*shown == board) {
        return SavedField::previousValueHeld;
    }
    takeOver = shown;
    return SavedField::otherValueHeld;
}

}  // namespace

bool ConfigSendPlan::empty() const {
    return std::none_of(values.begin(), values.end(),
                        [](const std::optional<FieldValue>& value) { return value.has_value(); });
}

bool ConfigSendAcks::anyNotAcknowledged() const {
    return std::find(writes.begin(), writes.end(), WriteAck::notAcknowledged) != writes.end();
}

// A field without a clean acknowledgement stays nullopt here, which tells the caller to keep its
// present value.
BoardValueUpdates acknowledgedValues(const ConfigSendPlan& plan, const ConfigSendAcks& acks) {
    BoardValueUpdates updates;
    for (const BoardField field : kAllBoardFields) {
        if (acks.acknowledged(field)) {
            updates.at(fieldIndex(field)) = plan.of(field);
        }
    }
    return updates;
}

SaveVerdict judgeSave(const ConfigSendPlan& plan, const ConfigSaveReplies& replies,
                      const FieldValues& board, integer decimals) {
    const ConfigSendAcks& acks = replies.acks;
    SaveVerdict verdict;
    // Acknowledged fields are filled in first; the loop below passes only the slots of
    // unacknowledged fields to judgeReadBack, so the two sources never overwrite each other.
    verdict.updates = acknowledgedValues(plan, acks);
    // Found before the loop because the verdict on a real may depend on it, wherever the input
    // field stands in the order. It stays nullopt when the input was not read back or its data
    // does not decode.
    std::optional<integer> sensorNow;
    if (replies.readBack) {
        if (const auto& data = replies.readBack->of(BoardField::input)) {
            if (const std::optional<FieldValue> sensor =
                    exactFieldValue(BoardField::input, *data)) {
                sensorNow = std::get<integer>(*sensor);
            }
        }
    }
    for (const BoardField field : kAllBoardFields) {
        const std::size_t i = fieldIndex(field);
        switch (acks.writes.at(i)) {
            case WriteAck::notPlanned:
                verdict.outcome.at(i) = SavedField::unchanged;
                break;
            case WriteAck::notSent:
                verdict.outcome.at(i) = SavedField::notSent;
                break;
            case WriteAck::acknowledged:
                verdict.outcome.at(i) = SavedField::acknowledged;
                break;
            // Dereferencing the plan relies on `acks` belonging to this plan: only a planned field
            // may be marked notAcknowledged.
            case WriteAck::notAcknowledged:
                verdict.outcome.at(i) =
                    replies.readBack ? judgeReadBack(field, *plan.of(field), acks.payloads.at(i),
                                                     replies.readBack->of(field), board[field],
                                                     decimals, sensorNow, verdict.updates.at(i))
                                     : SavedField::notReadBack;
                break;
        }
    }
    return verdict;
}

}  // namespace qlx
