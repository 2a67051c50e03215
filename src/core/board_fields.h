// The board's configuration fields and identity described once, as data: how each value travels
// on the wire, the limits a read must respect, the command-line program's label and the JSON key.
// Reading, saving, comparing and showing the fields all walk this description.
//
// To add a field: add it to BoardField (in reading and sending order), give it a row in
// kBoardFields, a row in the command table (command_table.h) for its read and define commands,
// and a board/edited pair in the device state's field slots (device_config_state.cpp); the
// static_asserts below and in the command table check that nothing was left out.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

#include "board_enums.h"
#include "board_limits.h"

namespace qlx {

// The configuration fields, in the order a read asks for them and a save sends them.
enum class BoardField : int {
    input,
    output,
    offset,
    rangeMinimum,
    rangeMaximum,
    errorSignal,
    name,
    samplingTime
};
inline constexpr std::size_t kBoardFieldCount = 8;

// What the board reports of itself and nobody edits, read after the fields in this order.
enum class IdentityField : int { serialNumber, hardwareVersion, firmwareVersion };
inline constexpr std::size_t kIdentityFieldCount = 3;

// How a value travels on the wire: what a define command carries after its letter, or what a
// reading command's reply holds.
enum class FieldCodec {
    inputLetter,   // one input type's letter
    outputLetter,  // one output letter, "A" to "H"
    errorSignal,   // "H" or "L"
    hexReal,       // 8 hexadecimal digits of an IEEE-754 single
    seconds,       // the sampling time: decimal without leading zeros out, 2 digits back
    friendlyName,  // the name as typed out; padded with NUL to its full length back
    text,          // fixed-length text that only the board writes
};

// A field's value as the device state holds it; the alternative follows the field's codec.
using FieldValue = std::variant<integer, double, QString>;

struct BoardFieldInfo {
    BoardField field;
    FieldCodec codec;
    // What a configuration read accepts; for the name, its length.
    double lowest;
    double highest;
    // The console line's start that names a value read outside the limits; empty when a read
    // does not check the field.
    std::string_view implausibleLine;
    std::string_view label;          // UTF-8, as the command-line program shows the field
    std::string_view jsonKey;        // `read --json`, and profile files
    std::string_view letterJsonKey;  // the type fields' letter as its own key; empty otherwise
};

// What a configuration read accepts for either end of the range.
inline constexpr double kLowestRangeValue = -1000.0;
inline constexpr double kHighestRangeValue = 120000.0;
inline constexpr double kHighestInputIndex = static_cast<double>(ListaIndicesDeEntrada::ohms);
inline constexpr double kHighestOutputIndex = static_cast<double>(ListaIndicesDeSaida::v10_0);

inline constexpr std::array<BoardFieldInfo, kBoardFieldCount> kBoardFields{{
    // clang-format off
    {BoardField::input, FieldCodec::inputLetter, 0, kHighestInputIndex,
     "Could not validate INPUT TYPE - Received: ", "Entrada", "input", "inputLetter"},
    {BoardField::output, FieldCodec::outputLetter, 0, kHighestOutputIndex,
     "Could not validate OUTPUT TYPE - Received: ", "Saída", "output", "outputLetter"},
    {BoardField::offset, FieldCodec::hexReal, kLowestOffset, kHighestOffset,
     "Could not validate OFFSET - Received: ", "Offset", "offset", ""},
    {BoardField::rangeMinimum, FieldCodec::hexReal, kLowestRangeValue, kHighestRangeValue,
     "Could not validate MinRng - Received: ", "Faixa mínima", "rangeMin", ""},
    {BoardField::rangeMaximum, FieldCodec::hexReal, kLowestRangeValue, kHighestRangeValue,
     "Could not validate MaxRng - Received: ", "Faixa máxima", "rangeMax", ""},
    {BoardField::errorSignal, FieldCodec::errorSignal,
     static_cast<double>(ListaIndicesDeSinalDeErro::erroComoFaixaMinima),
     static_cast<double>(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima),
     "Could not validate Error Signal - Received: ", "Sinal de erro", "errorSignal", ""},
    {BoardField::name, FieldCodec::friendlyName, 0, kFriendlyNameLength,
     "", "Nome", "name", ""},
    {BoardField::samplingTime, FieldCodec::seconds, kLowestSamplingTime, kHighestSamplingTime,
     "Could not validate Sampling Rate - Received: ", "Taxa de atualização", "updateRate", ""},
    // clang-format on
}};

struct IdentityFieldInfo {
    IdentityField field;
    std::string_view label;  // UTF-8
    std::string_view jsonKey;
};

inline constexpr std::array<IdentityFieldInfo, kIdentityFieldCount> kIdentityFields{{
    {IdentityField::serialNumber, "Número de série", "serialNumber"},
    {IdentityField::hardwareVersion, "Versão de hardware", "hardwareVersion"},
    {IdentityField::firmwareVersion, "Versão de firmware", "firmwareVersion"},
}};

constexpr std::size_t fieldIndex(BoardField field) { return static_cast<std::size_t>(field); }
constexpr std::size_t fieldIndex(IdentityField field) { return static_cast<std::size_t>(field); }

constexpr const BoardFieldInfo& boardFieldInfo(BoardField field) {
    return kBoardFields.at(fieldIndex(field));
}
constexpr const IdentityFieldInfo& identityFieldInfo(IdentityField field) {
    return kIdentityFields.at(fieldIndex(field));
}

// Every field, in reading and sending order.
inline constexpr std::array<BoardField, kBoardFieldCount> kAllBoardFields = [] {
    std::array<BoardField, kBoardFieldCount> fields{};
    for (std::size_t i = 0; i < kBoardFieldCount; ++i) {
        fields.at(i) = kBoardFields.at(i).field;
    }
    return fields;
}();
inline constexpr std::array<IdentityField, kIdentityFieldCount> kAllIdentityFields = [] {
    std::array<IdentityField, kIdentityFieldCount> fields{};
    for (std::size_t i = 0; i < kIdentityFieldCount; ++i) {
        fields.at(i) = kIdentityFields.at(i).field;
    }
    return fields;
}();

// The alternative of FieldValue a codec's values take.
constexpr std::size_t valueAlternative(FieldCodec codec) {
    switch (codec) {
        case FieldCodec::hexReal:
            return 1;  // double
        case FieldCodec::friendlyName:
        case FieldCodec::text:
            return 2;  // QString
        default:
            return 0;  // integer
    }
}

namespace board_field_checks {

// Rows in enum order, limits in order, and no JSON key used twice.
constexpr bool fieldsAreConsistent() {
    std::array<std::string_view, kBoardFieldCount * 2 + kIdentityFieldCount> keys{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < kBoardFieldCount; ++i) {
        const BoardFieldInfo& info = kBoardFields.at(i);
        if (fieldIndex(info.field) != i || info.lowest > info.highest || info.jsonKey.empty() ||
            info.label.empty() || info.codec == FieldCodec::text) {
            return false;
        }
        keys.at(count++) = info.jsonKey;
        if (!info.letterJsonKey.empty()) {
            keys.at(count++) = info.letterJsonKey;
        }
    }
    for (std::size_t i = 0; i < kIdentityFieldCount; ++i) {
        if (fieldIndex(kIdentityFields.at(i).field) != i) {
            return false;
        }
        keys.at(count++) = kIdentityFields.at(i).jsonKey;
    }
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            if (keys.at(i) == keys.at(j)) {
                return false;
            }
        }
    }
    return true;
}

static_assert(fieldsAreConsistent());

}  // namespace board_field_checks

// One value per field, each holding its codec's alternative (0, 0.0 or "").
class FieldValues {
  public:
    FieldValues();
    [[nodiscard]] const FieldValue& operator[](BoardField field) const {
        return values_.at(fieldIndex(field));
    }
    FieldValue& operator[](BoardField field) { return values_.at(fieldIndex(field)); }
    template <typename T>
    [[nodiscard]] const T& get(BoardField field) const {
        return std::get<T>((*this)[field]);
    }

  private:
    std::array<FieldValue, kBoardFieldCount> values_;
};

using IdentityTexts = std::array<QString, kIdentityFieldCount>;

// An edited value differs from the board's: exact for integers and texts, numeric for reals, so a
// NaN on either side always differs.
bool valuesDiffer(const FieldValue& edited, const FieldValue& board);

QString fieldLabel(BoardField field);
QString fieldJsonKey(BoardField field);
QString identityLabel(IdentityField field);
QString identityJsonKey(IdentityField field);

// The field or identity entry a JSON key names (a field's letter key names its field); nullopt
// for any other key.
std::optional<BoardField> boardFieldForJsonKey(QStringView key);
std::optional<IdentityField> identityFieldForJsonKey(QStringView key);

}  // namespace qlx
