// Declares what keeps the configuration page's edits from going out, and the limits each typed
// field takes, as the page and the device tab word them. For the thread that owns the state.
#pragma once

#include <QList>
#include <QString>

#include "board_fields.h"
#include "global_variables.h"

namespace qlx::state {

// A limit as the page shows it: the sensor's decimals, a decimal comma and a true minus sign
// ("−210,0").
QString shownLimit(double value, integer decimals);

// The limits of the sensor at `inputIndex`: "de −210,0 a 1373,0 °C".
QString sensorLimitsText(integer inputIndex);

// The limits a typed field takes for the edited sensor: "de −210,0 a 1373,0 °C" for a range
// bound, the offset's in the sensor's unit, "1 a 60 s" for the update rate; empty for a field
// chosen from a menu or the name.
QString fieldLimitsText(const DeviceState& state, BoardField field);

// The typed fields whose text is not valid, in sending order.
QList<BoardField> invalidFields(const DeviceState& state);

// The valid edits a save does not send because a typed field is invalid, and those fields with
// their limits: "Não enviado: Entrada. Corrija: Taxa de atualização (1 a 60 s)". Empty when
// every typed field is valid.
QString unsentChangesLine(const DeviceState& state);

}  // namespace qlx::state
