// Tests the configuration fields' description: JSON keys, wire codecs and the editing rule.
#include <gtest/gtest.h>

#include <limits>

#include "board_fields.h"
#include "device_config_state.h"
#include "editing_rules.h"
#include "field_codecs.h"
#include "global_variables.h"
#include "test_helpers.h"

namespace qlx {
namespace {

// Checks how a configuration field is recognised, sent, read back and edited. Tables of cases
// drive the key lookups and the codecs: a value is encoded to a payload, a board reply is decoded
// to the same value, and the reply is then matched against the payload. The last test works on the
// state behind deviceState(), so it resets that first and follows one edit through to the list of
// fields that differ.
TEST(BoardFieldsTest, JsonKeysNameTheirFieldAndNothingElse) {
    struct KeyCase {
        const char* key;
        std::optional<BoardField> field;
        std::optional<IdentityField> identity;
    };
    // A key belongs to a board field, to an identity field or to neither, so both lookups run for
    // every row. "Input" finds nothing because the match is case-sensitive.
    const KeyCase cases[] = {
        {"input", BoardField::input, std::nullopt},
        {"inputLetter", BoardField::input, std::nullopt},
        {"output", BoardField::output, std::nullopt},
        {"outputLetter", BoardField::output, std::nullopt},
        {"offset", BoardField::offset, std::nullopt},
        {"rangeMin", BoardField::rangeMinimum, std::nullopt},
        {"rangeMax", BoardField::rangeMaximum, std::nullopt},
        {"errorSignal", BoardField::errorSignal, std::nullopt},
        {"updateRate", BoardField::samplingTime, std::nullopt},
        {"name", BoardField::name, std::nullopt},
        {"serialNumber", std::nullopt, IdentityField::serialNumber},
        {"hardwareVersion", std::nullopt, IdentityField::hardwareVersion},
        {"firmwareVersion", std::nullopt, IdentityField::firmwareVersion},
        {"unit", std::nullopt, std::nullopt},
        {"port", std::nullopt, std::nullopt},
        {"Input", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(boardFieldForJsonKey(key), c.field) << c.key;
        EXPECT_EQ(identityFieldForJsonKey(key), c.identity) << c.key;
    }
    // Two keys can name one field, as "input" and "inputLetter" do, so the way back starts from
    // the field: the key it gives must lead to it again.
    for (const BoardField field : kAllBoardFields) {
        EXPECT_EQ(boardFieldForJsonKey(fieldJsonKey(field)), field);
    }
}

// What each field sends for a value, and what a read makes of the board's reply and of a failed
// command.
TEST(BoardFieldsTest, EachFieldTravelsByItsCodec) {
    struct CodecCase {
        BoardField field;
        FieldValue value;
        const char* payload;
        QString reply;
        FieldValue fallback;  // what "ERROR" decodes to
    };
    // Letters count from A, so 2 travels as C and 6 as G. Decimals travel as the hex of an IEEE
    // 754 single: 1.25 has exponent 127 and fraction .25, which gives 3FA00000. The name's reply
    // spells out its length of 8, since fromLatin1 would otherwise stop at the first zero
    // character.
    const CodecCase cases[] = {
        {BoardField::input, integer{2}, "C", QStringLiteral("C"), integer{-1}},
        {BoardField::output, integer{6}, "G", QStringLiteral("G"), integer{-1}},
        {BoardField::offset, 1.25, "3FA00000", QStringLiteral("3FA00000"), -500000.0},
        {BoardField::rangeMinimum, -5.0, "C0A00000", QStringLiteral("C0A00000"), -500000.0},
        {BoardField::errorSignal, integer{1}, "H", QStringLiteral("H"), integer{500}},
        {BoardField::errorSignal, integer{0}, "L", QStringLiteral("L"), integer{500}},
        {BoardField::name, QStringLiteral("Forno"), "Forno", QString::fromLatin1("Fo\0rno\0\0", 8),
         QStringLiteral("ERROR")},
        {BoardField::samplingTime, integer{5}, "5", QStringLiteral("05"), integer{9999}},
    };
    for (const CodecCase& c : cases) {
        const auto field = static_cast<int>(c.field);
        QString payload;
        consoleLinesOf([&] { payload = encodeFieldPayload(c.field, c.value); });
        EXPECT_EQ(payload, QString::fromLatin1(c.payload)) << field;
        EXPECT_EQ(decodeFieldData(c.field, c.reply, 2), c.value) << field;
        EXPECT_EQ(decodeFieldData(c.field, QStringLiteral("ERROR"), 2), c.fallback) << field;
        // The raw reply is passed here, not its decoded value, so "05" has to count as showing the
        // payload "5".
        EXPECT_TRUE(showsPayload(c.field, c.reply, payload)) << field;
    }
}

TEST(BoardFieldsTest, ANewInputTypeMovesTheEditedRangeIntoItsLimits) {
    resetDeviceState();
    DeviceState& s = deviceState();
    s.faixaMinimaEditada = -100.0;
    s.faixaMaximaEditada = 1000.0;
    // Starts false so that the true expected below can only come from the type change.
    s.faixaMinimaValida = false;
    state::changeEditedInputType(enumIndex(ListaIndicesDeEntrada::pt1000));  // -70 to 509
    EXPECT_EQ(s.tipoDeEntradaEditado, enumIndex(ListaIndicesDeEntrada::pt1000));
    EXPECT_EQ(s.faixaMinimaPossivel, -70);
    EXPECT_EQ(s.faixaMaximaPossivel, 509);
    EXPECT_EQ(s.faixaMinimaEditada, -70.0);
    EXPECT_EQ(s.faixaMaximaEditada, 509.0);
    EXPECT_TRUE(s.faixaMinimaValida);
    // QList equality includes order, so the input must come before the two range ends.
    EXPECT_EQ(
        state::differingFields(s),
        (QList<BoardField>{BoardField::input, BoardField::rangeMinimum, BoardField::rangeMaximum}));
}

}  // namespace
}  // namespace qlx
