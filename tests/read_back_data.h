// The data a verifying read brings back from a board, made from the values it holds.
#pragma once

#include "config_save.h"
#include "field_codecs.h"

namespace qlx {

// The verifying read's data for a board holding `values` (reals as singles, the rate as two
// digits, as the board sends them).
inline ConfigReadBack readBackOf(const FieldValues& values) {
    ConfigReadBack readBack;
    for (const BoardField field : kAllBoardFields) {
        QString data = encodeFieldPayload(field, values[field]);
        if (field == BoardField::samplingTime) {
            data = data.rightJustified(2, QLatin1Char('0'));
        }
        readBack.data.at(fieldIndex(field)) = data;
    }
    return readBack;
}

}  // namespace qlx
