// Declares how the configuration fields a write can change are shown.
#pragma once

#include <QList>
#include <QString>

#include "board_fields.h"

namespace qlx::cli {

// The fields whose edited value differs from the board's, compared as the configuration transfer
// compares them (a NaN real always differs), in sending order.
QList<BoardField> differingFields();

// A field's value shown as the desktop tool shows it, with the type's letter after its name
// and the name in quotes: the shortest real, the error signal's text, the update rate in seconds.
QString shownFieldValue(BoardField field, const FieldValue& value);

// The board's value and the edited value of `field`, shown.
QString boardText(BoardField field);
QString editedText(BoardField field);

}  // namespace qlx::cli
