// Declares how each configuration field's value is read from a reply and written as a payload.
#pragma once

#include <QString>
#include <optional>

#include "board_fields.h"

namespace qlx {

// Fallbacks of a configuration read, which validation then rejects.
inline constexpr integer kUnreadableErrorSignal = 500;
inline constexpr integer kUnreadableSamplingTime = 9999;

// The value a configuration read takes from a reply's data, with its fallback for data that does
// not decode ("ERROR" included): −1 for the types, −500000 for the reals (decoded with
// `decimals`), 500 for the error signal, 9999 for the sampling time; the name loses its NULs.
FieldValue decodeFieldData(BoardField field, const QString& data, integer decimals);

// The payload a define command carries for `value`. A real is written as a single and logs its
// conversion lines.
QString encodeFieldPayload(BoardField field, const FieldValue& value);

// What a read-back's data shows exactly, for the fields other than the reals: a known sensor or
// output letter, "H" or "L", the name without its NULs, a decimal sampling time; nullopt when the
// data names no value. A real gives the single its 8 hexadecimal digits carry.
std::optional<FieldValue> exactFieldValue(BoardField field, const QString& data);

// The data a read-back shows is what the define command carried.
bool showsPayload(BoardField field, const QString& data, const QString& payload);

}  // namespace qlx
