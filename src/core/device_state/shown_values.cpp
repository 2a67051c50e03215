// Turns board values into the texts the pages show.
#include "shown_values.h"

#include "field_codecs.h"
#include "live_value.h"
#include "value_codecs.h"

namespace qlx {

QString shownVersion(const QString& version) {
    // One zero at most is dropped: "012" gives "12", "0012" gives "012", and "0" alone gives an
    // empty text.
    return version.startsWith(QLatin1Char('0')) ? version.mid(1) : version;
}

QString shownErrorSignal(integer sinalDeErro) {
    // Two texts cover every number, so an unreadable signal (the 500 a failed read leaves) also
    // shows as "Faixa mínima".
    return sinalDeErro == enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
               ? QStringLiteral("Faixa máxima")
               : QStringLiteral("Faixa mínima");
}

std::optional<QString> typeName(BoardField field, integer index) {
    const QStringList& names =
        field == BoardField::input ? listaNomesDeSensores() : listaNomesDeSaidas();
    // Checked before at(), which needs an index inside the list. The −1 that stands for a type
    // that was not read ends here as nullopt.
    if (index < 0 || index >= names.size()) {
        return std::nullopt;
    }
    return names.at(static_cast<qsizetype>(index));
}

QString shownFieldText(BoardField field, const FieldValue& value, FieldTextForm form) {
    switch (boardFieldInfo(field).codec) {
        case FieldCodec::inputLetter:
        case FieldCodec::outputLetter: {
            // std::get throws when the variant holds another type, so a value must always come
            // with the field it belongs to: an integer for the two type fields, the error signal
            // and the seconds, a double for a real, a QString for the rest.
            const integer index = std::get<integer>(value);
            const std::optional<QString> name = typeName(field, index);
            if (!name) {
                return QString::number(index);
            }
            // A type's payload is its letter alone, and writes no console line.
            return form.typeLetter ? *name + QStringLiteral(" (") +
                                         encodeFieldPayload(field, value) + QLatin1Char(')')
                                   : *name;
        }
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
    // The text codecs leave the switch by break and meet here. The reference points into `value`,
    // and a copy is made only for the result.
    const QString& name = std::get<QString>(value);
    return form.quotedName ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

LiveValueText liveValueText(const QString& value, const QString& unit) {
    LiveValueText result;
    // Both error words are matched whole and before the unit is joined, so the unit can neither
    // hide an error nor follow one.
    result.error = value == kErroSensor || value == kForaDaFaixa;
    result.text = result.error ? value : value + unit;
    // The panel's initial " " stays a blank rather than a lone unit.
    if (result.text.size() < 2) {
        result.text = QStringLiteral(" ");
    }
    return result;
}

}  // namespace qlx
