// Writes a field's value down for the history, and reads a configuration back from it.
#include "history_texts.h"

#include <QJsonValue>

#include "config_profile.h"
#include "field_codecs.h"
#include "shown_values.h"
#include "value_codecs.h"

namespace qlx::history {

namespace {

QString keyOf(BoardField field) { return fieldJsonKey(field); }

}  // namespace

QString wireText(BoardField field, const FieldValue& value) {
    if (boardFieldInfo(field).codec == FieldCodec::hexReal) {
        return singleHexDigits(std::get<double>(value));
    }
    return encodeFieldPayload(field, value);  // only reals write console lines
}

QString shownText(BoardField field, const FieldValue& value) {
    return shownFieldText(field, value);
}

ValueTexts valueTexts(BoardField field, const FieldValue& value) {
    return {wireText(field, value), shownText(field, value)};
}

ConfigurationTexts configurationTexts(const FieldValues& values) {
    return heldConfigurationTexts(values, values);
}

ValueTexts heldTexts(BoardField field, const FieldValue& held, const FieldValue& shown) {
    return {wireText(field, held), shownText(field, shown)};
}

ConfigurationTexts heldConfigurationTexts(const FieldValues& held, const FieldValues& shown) {
    ConfigurationTexts texts;
    for (const BoardField field : kAllBoardFields) {
        texts.at(fieldIndex(field)) = heldTexts(field, held[field], shown[field]);
    }
    return texts;
}

QJsonObject configurationJson(const ConfigurationTexts& texts) {
    QJsonObject json;
    for (const BoardField field : kAllBoardFields) {
        const ValueTexts& value = texts.at(fieldIndex(field));
        json.insert(keyOf(field), QJsonObject{{QStringLiteral("wire"), value.wire},
                                              {QStringLiteral("shown"), value.shown}});
    }
    return json;
}

ConfigurationTexts configurationFromJson(const QJsonObject& json) {
    ConfigurationTexts texts;
    for (const BoardField field : kAllBoardFields) {
        const QJsonObject value = json.value(keyOf(field)).toObject();
        texts.at(fieldIndex(field)) = {value.value(QStringLiteral("wire")).toString(),
                                       value.value(QStringLiteral("shown")).toString()};
    }
    return texts;
}

std::optional<FieldValues> valuesOfWireTexts(const ConfigurationTexts& texts) {
    FieldValues values;
    for (const BoardField field : kAllBoardFields) {
        // The wire text, never the shown one: a real is shown rounded to the sensor's
        // decimals, and only its 8 digits are what the board held.
        const std::optional<FieldValue> value =
            exactFieldValue(field, texts.at(fieldIndex(field)).wire);
        if (!value) {
            return std::nullopt;
        }
        // 0.1 rather than its single's 0.100000001490116…, which goes out as the same digits.
        values[field] = boardFieldInfo(field).codec == FieldCodec::hexReal
                            ? FieldValue(profileReal(std::get<double>(*value)))
                            : *value;
    }
    return values;
}

}  // namespace qlx::history
