// Declares the steps that bring the configuration's plain values into the device state and out
// of it. Everything here is for the thread that owns the device state.
#pragma once

#include <QList>

#include "board_fields.h"
#include "config_profile.h"
#include "config_read.h"
#include "config_save.h"
#include "config_write.h"
#include "global_variables.h"

namespace qlx::state {

// The board's values and the edited values as the device state holds them.
FieldValues boardConfiguration(const DeviceState& state);
FieldValues editedConfiguration(const DeviceState& state);
// The board's values as it holds them: the reals as their single where a read or write told
// it (DeviceState::boardHeld), the board's values otherwise.
FieldValues heldBoardConfiguration(const DeviceState& state);

// The identity the board reported.
IdentityTexts boardIdentity(const DeviceState& state);

// What a profile of the board's values says for its reader: the port, unit, limits and identity
// as shown, read now by `readBy`.
ProfileInformation boardProfileInformation(const DeviceState& state, const QString& port,
                                           const QString& readBy);

// Sets one board value and what derives from it: a new input type its unit, decimals and limits,
// a new output type its unit and endpoints; the name's listeners are told.
void setBoardValue(DeviceState& state, BoardField field, const FieldValue& value);
void setEditedValue(DeviceState& state, BoardField field, const FieldValue& value);

// The fields whose edited value differs from the board's, in sending order.
QList<BoardField> differingFields(const DeviceState& state);

// The edited values become the board's own: nothing is left invalid or failed to send, whatever
// an earlier configuration page left behind.
void takeBoardValuesAsEdited(DeviceState& state);

// Takes a read's values into the board's values and identity and, when they are plausible, into
// the edited values as well; returns whether they were plausible.
bool applyConfigRead(const ConfigRead& read);

// What a save would send now.
ConfigSendPlan planConfigSave();
// Takes every acknowledged value over into the board's values and recomputes
// intervaloGraficoRetransmissao.
void applyConfigAcks(const ConfigSendPlan& plan, const ConfigSendAcks& acks);
// Judges a save with its read-back against the board's values and, like applyConfigAcks, takes
// over every acknowledged value and what the read-back shows for the fields that were not
// acknowledged; a field that could not be read back keeps its board value. Returns per field
// what the board holds.
ConfigSaveOutcome applyConfigSave(const ConfigSendPlan& plan, const ConfigSaveReplies& replies);
// Judges a write and its verifying read against the board's values, takes over what it leaves
// (boardUpdatesAfterWrite) and recomputes intervaloGraficoRetransmissao. Every write, from the
// configuration page, bench mode or the command-line program, ends here.
ConfigWriteOutcome applyConfigWrite(const ConfigSendPlan& plan, const ConfigSaveReplies& replies);

}  // namespace qlx::state
