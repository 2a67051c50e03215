// Reads each configuration field from a reply and writes it as a payload, by its codec.
#include "field_codecs.h"

#include <bit>
#include <cstdint>

#include "sensor_ranges.h"
#include "value_codecs.h"

namespace qlx {

namespace {

QString withoutNul(QString text) {
    text.remove(QChar(u'\0'));
    return text;
}

// The match is exact, so "h" or an "H" with a space gives nullopt. decodeFieldData turns that into
// its fallback of 500, while exactFieldValue passes the nullopt on.
std::optional<integer> errorSignalOf(const QString& letter) {
    if (letter == QStringLiteral("H")) {
        return enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima);
    }
    if (letter == QStringLiteral("L")) {
        return enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
    }
    return std::nullopt;
}

std::optional<integer> sensorOf(const QString& letter) {
    const integer index = updateIndicationSnsrNumber(letter);
    // The letter must survive the way to an index and back. This rejects a letter that the lookup
    // maps to some other sensor's index, and the range is tested first so that only a listed index
    // is turned back into a letter.
    const bool known = letter.size() == 1 && index >= 0 &&
                       index <= enumIndex(ListaIndicesDeEntrada::ohms) &&
                       updateIndicationSnsrIdentifier(index) == letter;
    return known ? std::optional(index) : std::nullopt;
}

std::optional<integer> outputOf(const QString& letter) {
    const integer index = mapCharNumber(letter);
    // An output index counts as known when it has endpoints, so an output added without them would
    // not be recognised in a read-back.
    const bool known = letter.size() == 1 && outputEndpoints(index).has_value();
    return known ? std::optional(index) : std::nullopt;
}

// The single that 8 hexadecimal digits carry, exactly.
std::optional<double> singleOf(const QString& hex) {
    bool ok = false;
    // The length is tested first because toUInt also takes shorter numbers. With a wrong length
    // `ok` stays false, so both failures leave by the same return.
    const unsigned bits = hex.size() == 8 ? hex.toUInt(&ok, 16) : 0U;
    if (!ok) {
        return std::nullopt;
    }
    // The bits are reinterpreted, not converted: "41C80000" is the single 25.0, not the number
    // 1103626240. Widening a float to double loses nothing.
    return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
}

template <typename T>
std::optional<FieldValue> widened(const std::optional<T>& value) {
    return value ? std::optional<FieldValue>(*value) : std::nullopt;
}

}  // namespace

// The codec also settles which type the variant holds, and encodeFieldPayload and shownFieldText
// read that same type back with std::get. A codec whose result type changes here must change there
// too.
FieldValue decodeFieldData(BoardField field, const QString& data, integer decimals) {
    switch (boardFieldInfo(field).codec) {
        case FieldCodec::inputLetter:
            return updateIndicationSnsrNumber(data);
        case FieldCodec::outputLetter:
            return mapCharNumber(data);
        case FieldCodec::hexReal:
            return hexStrToDoubleConversion(data, decimals);
        case FieldCodec::errorSignal:
            return errorSignalOf(data).value_or(kUnreadableErrorSignal);
        case FieldCodec::seconds:
            return integer{parseDecimalInteger(data).value_or(kUnreadableSamplingTime)};
        case FieldCodec::friendlyName:
        case FieldCodec::text:
            break;
    }
    return withoutNul(data);
}

QString encodeFieldPayload(BoardField field, const FieldValue& value) {
    switch (boardFieldInfo(field).codec) {
        case FieldCodec::inputLetter:
            return updateIndicationSnsrIdentifier(std::get<integer>(value));
        case FieldCodec::outputLetter:
            return mapNumberChar(std::get<integer>(value));
        case FieldCodec::hexReal:
            return doubleToHexStrConversion(std::get<double>(value));
        case FieldCodec::errorSignal:
            // Every number but the maximum's index goes out as "L", the 500 of an unreadable
            // signal included, so such a value has to be rejected before it gets here.
            return std::get<integer>(value) ==
                           enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
                       ? QStringLiteral("H")
                       : QStringLiteral("L");
        case FieldCodec::seconds:
            return QString::number(std::get<integer>(value));
        case FieldCodec::friendlyName:
        case FieldCodec::text:
            break;
    }
    return std::get<QString>(value);
}

std::optional<FieldValue> exactFieldValue(BoardField field, const QString& data) {
    switch (boardFieldInfo(field).codec) {
        case FieldCodec::inputLetter:
            return widened(sensorOf(data));
        case FieldCodec::outputLetter:
            return widened(outputOf(data));
        case FieldCodec::hexReal:
            // No decimals are involved, unlike in decodeFieldData: the result is the single
            // itself, and a real that does not decode gives nullopt instead of a number.
            return widened(singleOf(data));
        case FieldCodec::errorSignal:
            return widened(errorSignalOf(data));
        case FieldCodec::seconds:
            return widened(parseDecimalInteger(data));
        case FieldCodec::friendlyName:
        case FieldCodec::text:
            break;
    }
    return withoutNul(data);
}

bool showsPayload(BoardField field, const QString& data, const QString& payload) {
    switch (boardFieldInfo(field).codec) {
        case FieldCodec::hexReal:
            // Compared as text but for the case of the hexadecimal digits, so "41c80000" shows
            // "41C80000".
            return data.compare(payload, Qt::CaseInsensitive) == 0;
        case FieldCodec::seconds: {
            const std::optional<integer> rate = parseDecimalInteger(data);
            // `rate` is tested first because two empty optionals compare equal: without it,
            // unreadable data would seem to confirm an unreadable payload.
            return rate && rate == parseDecimalInteger(payload);
        }
        case FieldCodec::friendlyName:
            // NULs are taken out of the data only, so a payload that itself holds one never
            // matches.
            return withoutNul(data) == payload;
        default:
            return data == payload;
    }
}

}  // namespace qlx
