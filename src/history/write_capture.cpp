// Turns a save on the owner thread into one history entry.
#include "write_capture.h"

#include "device_config_state.h"
#include "history_texts.h"

namespace qlx::history {

WriteRecord describeSave(const FieldValues& asFound, const IdentityTexts& identity,
                         const ConfigSendPlan& plan, const ConfigSaveOutcome& outcome,
                         const FieldValues& asLeft) {
    WriteRecord record;
    record.board = {identity.at(fieldIndex(IdentityField::serialNumber)),
                    identity.at(fieldIndex(IdentityField::hardwareVersion)),
                    identity.at(fieldIndex(IdentityField::firmwareVersion))};
    record.asFound = configurationTexts(asFound);
    record.asLeft = configurationTexts(asLeft);
    for (const BoardField field : kAllBoardFields) {
        const std::optional<FieldValue>& sent = plan.of(field);
        const SavedField saved = outcome.at(fieldIndex(field));
        if (!sent || saved == SavedField::unchanged || saved == SavedField::notSent) {
            continue;
        }
        FieldWrite write;
        write.field = field;
        write.before = valueTexts(field, asFound[field]);
        write.sent = valueTexts(field, *sent);
        write.acknowledged = saved == SavedField::acknowledged;
        switch (saved) {
            case SavedField::newValueHeld:
                write.readBack = write.sent;
                write.verified = true;
                break;
            case SavedField::previousValueHeld:
                write.readBack = write.before;
                break;
            case SavedField::otherValueHeld:
                write.readBack = valueTexts(field, asLeft[field]);
                break;
            default:
                break;  // acknowledged, or not read back
        }
        record.fields.append(write);
    }
    return record;
}

RecordedSave recordedSave(WriteRecorder* recorder, const QString& tool, const ConfigSendPlan& plan,
                          const std::function<ConfigSaveOutcome()>& save) {
    const DeviceState& state = deviceState();
    const FieldValues asFound = state::boardConfiguration(state);
    const IdentityTexts identity = state::boardIdentity(state);
    RecordedSave result;
    result.outcome = save();
    if (recorder == nullptr) {
        return result;
    }
    WriteRecord record = describeSave(asFound, identity, plan, result.outcome,
                                      state::boardConfiguration(deviceState()));
    if (record.fields.isEmpty()) {
        return result;
    }
    stampWrite(record, tool);
    result.history = recorder->record(record);
    return result;
}

QString notKeptWarning(const RecordResult& result) {
    return QStringLiteral(
               "ATENÇÃO: esta gravação foi feita na placa mas NÃO está no histórico (%1)")
        .arg(result.problem);
}

}  // namespace qlx::history
