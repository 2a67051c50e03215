// Compares and shows the configuration fields that a write can change.
#include "config_fields.h"

#include "device_config_state.h"
#include "shown_values.h"
#include "type_names.h"
#include "value_codecs.h"

namespace qlx::cli {

QList<BoardField> differingFields() { return state::differingFields(deviceState()); }

QString shownFieldValue(BoardField field, const FieldValue& value) {
    switch (boardFieldInfo(field).codec) {
        case FieldCodec::sensorLetter:
            return shownInputType(std::get<integer>(value));
        case FieldCodec::outputLetter:
            return shownOutputType(std::get<integer>(value));
        case FieldCodec::hexReal:
            return shortestRealText(std::get<double>(value));
        case FieldCodec::errorSignal:
            return shownErrorSignal(std::get<integer>(value));
        case FieldCodec::seconds:
            return QString::number(std::get<integer>(value)) + QStringLiteral(" s");
        case FieldCodec::friendlyName:
        case FieldCodec::text:
            break;
    }
    return QLatin1Char('"') + std::get<QString>(value) + QLatin1Char('"');
}

QString boardText(BoardField field) {
    return shownFieldValue(field, state::boardConfiguration(deviceState())[field]);
}

QString editedText(BoardField field) {
    return shownFieldValue(field, state::editedConfiguration(deviceState())[field]);
}

}  // namespace qlx::cli
