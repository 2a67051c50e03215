// Judges a configuration write by its verifying read.
#include "config_write.h"

#include <algorithm>

#include "field_codecs.h"
#include "sensor_ranges.h"
#include "value_codecs.h"

namespace qlx {

namespace {

// The verifying read decoded as a read decodes it; nullopt when a field is missing.
std::optional<FieldValues> decodedReadBack(const ConfigReadBack& readBack) {
    // The input type is decoded ahead of the loop because its decimals are needed to decode the
    // reals.
    const std::optional<QString>& sensorData = readBack.of(BoardField::input);
    if (!sensorData) {
        return std::nullopt;
    }
    const FieldValue sensor = decodeFieldData(BoardField::input, *sensorData, 0);
    const integer decimals = sensorInfo(std::get<integer>(sensor)).decimals;
    FieldValues values;
    for (const BoardField field : kAllBoardFields) {
        const std::optional<QString>& data = readBack.of(field);
        // One missing field discards the whole result, so a caller gets either a complete set of
        // values or none, never default values mixed with read ones.
        if (!data) {
            return std::nullopt;
        }
        values[field] = decodeFieldData(field, *data, decimals);
    }
    return values;
}

// A field not sent is what it was: a real shown with the decimals it was shown with.
bool showsPrevious(BoardField field, const QString& data, const FieldValue& previous,
                   integer decimals) {
    // Data that does not decode counts as not showing the previous value, so an unsent field with
    // such a reply is judged as differing.
    const std::optional<FieldValue> shown = exactFieldValue(field, data);
    if (!shown) {
        return false;
    }
    if (boardFieldInfo(field).codec == FieldCodec::hexReal) {
        return formatFixed(std::get<double>(*shown), decimals) ==
               formatFixed(std::get<double>(previous), decimals);
    }
    return *shown == previous;
}

}  // namespace

// Fields that were not planned count too: a write is verified only if they still show their
// earlier values. A single unread field also makes this false, so false alone does not mean that
// something differs.
bool ConfigWriteOutcome::verified() const {
    return std::all_of(verification.begin(), verification.end(),
                       [](FieldVerification check) { return check == FieldVerification::matches; });
}

bool ConfigWriteOutcome::anyDiffers() const {
    return std::find(verification.begin(), verification.end(), FieldVerification::differs) !=
           verification.end();
}

bool ConfigWriteOutcome::anyNotRead() const {
    return std::find(verification.begin(), verification.end(), FieldVerification::notRead) !=
           verification.end();
}

// Can be true only for a planned field: judgeConfigWrite marks an unplanned one as differing
// precisely when showsPrevious fails for the same data.
bool ConfigWriteOutcome::keptPrevious(BoardField field) const {
    const std::optional<QString> data = readBack ? readBack->of(field) : std::nullopt;
    return of(field) == FieldVerification::differs && data &&
           showsPrevious(field, *data, asFound[field], asFoundDecimals);
}

ConfigWriteOutcome judgeConfigWrite(const ConfigSendPlan& plan, const ConfigSaveReplies& replies,
                                    const FieldValues& asFound, integer asFoundDecimals) {
    ConfigWriteOutcome outcome;
    outcome.plan = plan;
    outcome.acks = replies.acks;
    outcome.asFound = asFound;
    outcome.asFoundHeld = asFound;
    outcome.asFoundDecimals = asFoundDecimals;
    outcome.readBack = replies.readBack;
    if (replies.readBack) {
        // Can still be nullopt after a read-back, when some field is missing from it; the loop
        // below judges the fields that did answer all the same.
        outcome.asLeft = decodedReadBack(*replies.readBack);
    }
    for (const BoardField field : kAllBoardFields) {
        const std::size_t i = fieldIndex(field);
        const std::optional<QString> data =
            replies.readBack ? replies.readBack->of(field) : std::nullopt;
        if (!data) {
            outcome.verification.at(i) = FieldVerification::notRead;
            continue;
        }
        // A planned field is held against the payload that went out, whatever its acknowledgement
        // said, so an acknowledged write whose read-back shows other data still differs. One that
        // was never sent has no payload to compare and cannot match.
        const bool matches = plan.of(field)
                                 ? replies.acks.of(field) != WriteAck::notSent &&
                                       showsPayload(field, *data, replies.acks.payloads.at(i))
                                 : showsPrevious(field, *data, asFound[field], asFoundDecimals);
        outcome.verification.at(i) =
            matches ? FieldVerification::matches : FieldVerification::differs;
    }
    return outcome;
}

QString fieldTrouble(const ConfigWriteOutcome& outcome, BoardField field) {
    const bool planned = outcome.planned(field);
    // Tested before the verification, because an unsent field that was read back is marked as
    // differing and would otherwise be described by the value it shows.
    if (planned && outcome.acks.of(field) == WriteAck::notSent) {
        return QStringLiteral("não enviado");
    }
    switch (outcome.of(field)) {
        case FieldVerification::matches:
            return {};
        case FieldVerification::differs:
            return outcome.keptPrevious(field) ? QStringLiteral("mantém o valor anterior")
                                               : QStringLiteral("tem outro valor");
        case FieldVerification::notRead:
            break;
    }
    // An unread field that was not planned is no trouble of this write, so it gets the same empty
    // text as a match.
    if (!planned) {
        return {};
    }
    return outcome.acks.acknowledged(field) ? QStringLiteral("não conferido")
                                            : QStringLiteral("sem confirmação");
}

BoardValueUpdates boardUpdatesAfterWrite(const ConfigWriteOutcome& outcome) {
    // Without a complete read-back the acknowledgements are the only source, and differences seen
    // in a partial one are not taken over.
    if (!outcome.asLeft) {
        return acknowledgedValues(outcome.plan, outcome.acks);
    }
    BoardValueUpdates updates;
    for (const BoardField field : kAllBoardFields) {
        const std::size_t i = fieldIndex(field);
        // The value read back wins over the plan, also for a field that was not planned: if 5.0
        // was sent and the board shows 4.0, the update is 4.0.
        if (outcome.of(field) == FieldVerification::differs) {
            updates.at(i) = (*outcome.asLeft)[field];
        } else if (outcome.planned(field)) {
            updates.at(i) = outcome.plan.of(field);
        }
    }
    return updates;
}

}  // namespace qlx
