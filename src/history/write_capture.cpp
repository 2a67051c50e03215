// Turns a verified write into one history entry.
#include "write_capture.h"

#include <algorithm>

#include "field_codecs.h"
#include "history_texts.h"

namespace qlx::history {

namespace {

// The board's values after the write as its acknowledgements tell them, for a write whose
// verifying read failed.
FieldValues acknowledgedConfiguration(const ConfigWriteOutcome& outcome) {
    FieldValues values = outcome.asFound;
    const BoardValueUpdates updates = boardUpdatesAfterWrite(outcome);
    for (const BoardField field : kAllBoardFields) {
        if (const std::optional<FieldValue>& update = updates.at(fieldIndex(field))) {
            values[field] = *update;
        }
    }
    return values;
}

// What the verifying read showed for `field`; nullopt when it did not get that far.
std::optional<ValueTexts> readBackTexts(const ConfigWriteOutcome& outcome, BoardField field) {
    const std::optional<QString> data =
        outcome.readBack ? outcome.readBack->of(field) : std::nullopt;
    if (!data) {
        return std::nullopt;
    }
    if (const std::optional<FieldValue> value = exactFieldValue(field, *data)) {
        return valueTexts(field, *value);
    }
    return ValueTexts{*data, *data};  // not a value of the field: kept as the board sent it
}

}  // namespace

WriteRecord describeWrite(const ConfigWriteOutcome& outcome, const IdentityTexts& identity,
                          const ProfileOrigin& profile) {
    WriteRecord record;
    record.board = {identity.at(fieldIndex(IdentityField::serialNumber)),
                    identity.at(fieldIndex(IdentityField::hardwareVersion)),
                    identity.at(fieldIndex(IdentityField::firmwareVersion))};
    record.asFound = configurationTexts(outcome.asFound);
    record.asLeft =
        configurationTexts(outcome.asLeft ? *outcome.asLeft : acknowledgedConfiguration(outcome));
    record.profileName = profile.fileName;
    record.profileSha256 = profile.fileName.isEmpty() ? QString() : profile.sha256;
    for (const BoardField field : kAllBoardFields) {
        const std::optional<FieldValue>& sent = outcome.plan.of(field);
        if (!sent) {
            continue;
        }
        FieldWrite write;
        write.field = field;
        write.before = valueTexts(field, outcome.asFound[field]);
        write.sent = valueTexts(field, *sent);
        write.notSent = outcome.acks.of(field) == WriteAck::notSent;
        write.acknowledged = outcome.acks.acknowledged(field);
        write.readBack = readBackTexts(outcome, field);
        write.verified = !write.notSent && outcome.of(field) == FieldVerification::matches;
        record.fields.append(write);
    }
    return record;
}

RecordResult recordWrite(WriteRecorder* recorder, const WriteSource& source,
                         const ConfigWriteOutcome& outcome, const IdentityTexts& identity) {
    if (recorder == nullptr) {
        return {};
    }
    WriteRecord record = describeWrite(outcome, identity, source.profile);
    const bool anySent = std::any_of(record.fields.begin(), record.fields.end(),
                                     [](const FieldWrite& field) { return !field.notSent; });
    if (!anySent) {
        return {};  // nothing reached the board
    }
    stampWrite(record, source.tool);
    return recorder->record(record);
}

QString notKeptWarning(const RecordResult& result) {
    return QStringLiteral(
               "ATENÇÃO: esta gravação foi feita na placa mas NÃO está no histórico (%1)")
        .arg(result.problem);
}

}  // namespace qlx::history
