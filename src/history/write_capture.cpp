// Turns a verified write into one history entry.
#include "write_capture.h"

#include <QDir>
#include <algorithm>

#include "field_codecs.h"
#include "history_texts.h"

namespace qlx::history {

namespace {

// The configuration as the write found it: the board's own digits, shown as the tool showed
// them.
ConfigurationTexts asFoundTexts(const ConfigWriteOutcome& outcome) {
    return heldConfigurationTexts(outcome.asFoundHeld, outcome.asFound);
}

// What the verifying read showed for `field`, as the board sent it; nullopt when it did not get
// that far.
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

// The configuration the write left: the verifying read's data, shown as the tool shows it; or,
// without a whole read, the values acknowledged over the configuration as found.
ConfigurationTexts asLeftTexts(const ConfigWriteOutcome& outcome) {
    ConfigurationTexts texts = asFoundTexts(outcome);
    const BoardValueUpdates updates = boardUpdatesAfterWrite(outcome);
    for (const BoardField field : kAllBoardFields) {
        ValueTexts& text = texts.at(fieldIndex(field));
        const std::optional<ValueTexts> read = readBackTexts(outcome, field);
        if (outcome.asLeft && read) {  // a whole read holds every field
            text = {read->wire, shownText(field, (*outcome.asLeft)[field])};
        } else if (const std::optional<FieldValue>& update = updates.at(fieldIndex(field))) {
            text = valueTexts(field, *update);
        }
    }
    return texts;
}

}  // namespace

WriteRecord describeWrite(const ConfigWriteOutcome& outcome, const IdentityTexts& identity,
                          const ProfileOrigin& profile) {
    WriteRecord record;
    record.board = {identity.at(fieldIndex(IdentityField::serialNumber)),
                    identity.at(fieldIndex(IdentityField::hardwareVersion)),
                    identity.at(fieldIndex(IdentityField::firmwareVersion))};
    record.asFound = asFoundTexts(outcome);
    record.asLeft = asLeftTexts(outcome);
    record.profileName = profile.fileName;
    record.profileSha256 = profile.fileName.isEmpty() ? QString() : profile.sha256;
    for (const BoardField field : kAllBoardFields) {
        const std::optional<FieldValue>& sent = outcome.plan.of(field);
        if (!sent) {
            continue;
        }
        FieldWrite write;
        write.field = field;
        write.before = record.asFound.at(fieldIndex(field));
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
    record.checkUuid = source.checkUuid;
    record.operatorName = source.operatorName;
    record.workOrder = source.workOrder;
    record.reason = source.reason;
    return recorder->record(record);
}

QString notKeptWarning(const RecordResult& result) {
    if (!result.pendingPath.isEmpty()) {
        return QStringLiteral(
                   "ATENÇÃO: esta gravação foi feita na placa mas não entrou no "
                   "histórico agora (%1); guardada em %2 e será incluída na próxima "
                   "abertura do histórico")
            .arg(result.problem, QDir::toNativeSeparators(result.pendingPath));
    }
    return QStringLiteral(
               "ATENÇÃO: esta gravação foi feita na placa mas NÃO está no histórico (%1)")
        .arg(result.problem);
}

}  // namespace qlx::history
