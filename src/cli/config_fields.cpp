// Compares and shows the configuration fields that a write can change.
#include "config_fields.h"

#include "device_config_state.h"
#include "shown_values.h"

namespace qlx::cli {

QList<BoardField> differingFields() { return state::differingFields(deviceState()); }

QString shownFieldValue(BoardField field, const FieldValue& value) {
    return shownFieldText(field, value, {.typeLetter = true, .quotedName = true});
}

QString boardText(BoardField field) {
    return shownFieldValue(field, state::boardConfiguration(deviceState())[field]);
}

QString editedText(BoardField field) {
    return shownFieldValue(field, state::editedConfiguration(deviceState())[field]);
}

}  // namespace qlx::cli
