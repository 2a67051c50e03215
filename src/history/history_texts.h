// Declares how a field's value is written down in the history: as its wire text and as shown.
#pragma once

#include <QJsonObject>

#include "board_fields.h"
#include "write_record.h"

namespace qlx::history {

// The text a define command carries for `value` (without the console lines a send writes).
QString wireText(BoardField field, const FieldValue& value);
// The value as the desktop tool shows it: the type's name, the shortest real, the error signal's
// text, the name, the update rate in seconds.
QString shownText(BoardField field, const FieldValue& value);
ValueTexts valueTexts(BoardField field, const FieldValue& value);
ConfigurationTexts configurationTexts(const FieldValues& values);
// A value the board holds: the wire text of `held` (a real as its exact single) and `shown`
// as the tools show it (a real rounded to the sensor's decimals).
ValueTexts heldTexts(BoardField field, const FieldValue& held, const FieldValue& shown);
ConfigurationTexts heldConfigurationTexts(const FieldValues& held, const FieldValues& shown);

// A configuration as kept in the database: {"input": {"wire": "D", "shown": "…"}, …}.
QJsonObject configurationJson(const ConfigurationTexts& texts);
ConfigurationTexts configurationFromJson(const QJsonObject& json);

// The values a configuration's wire texts name, a real as the shortest decimal that goes out
// as the same single, so writing them sends the very digits kept; nullopt when a text names
// none.
std::optional<FieldValues> valuesOfWireTexts(const ConfigurationTexts& texts);

}  // namespace qlx::history
