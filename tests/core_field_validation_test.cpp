// Tests the field checks, the input masks and the tracking of changed fields.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "field_validation.h"
#include "global_variables.h"

namespace qlx {
namespace {

// Checks how typed text becomes an edited value in the one shared DeviceState, and how edited
// values are then compared with the board's. validateFloat and validateNatural parse a text, test
// its limits and store it only when it is accepted; validateChanges compares the edited fields
// with the board's, and setProgramButtomColor turns the outcome into a colour. The masks are
// tested apart, as plain character filters. Because the state is global, the fixture resets it
// before each test, and ChangeTrackingTest then fills in matching board and edited values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class FieldValidationTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
    // Bound when the fixture is built, before SetUp runs. That works because resetDeviceState
    // restores the values inside the same object, so the reference stays good.
    DeviceState& s = deviceState();
};

struct FloatTextCase {
    const char* text;
    bool parses;
    double value;
};

// An accepted offset has an optional sign in front, at least one digit and at most one decimal
// mark, comma or point. The value must lie from -1000 to 1000 with both ends included: "1000,0"
// passes and "1000.01" does not.
TEST_F(FieldValidationTest, OffsetTakesEveryPlainDecimalAndNothingElse) {
    const FloatTextCase cases[] = {
        {"1,5", true, 1.5},
        {"1.5", true, 1.5},
        {"-3", true, -3.0},
        {"+2", true, 2.0},
        {"5.", true, 5.0},
        {".5", true, 0.5},
        {"-,25", true, -0.25},
        {"0000007", true, 7.0},
        {"-0", true, -0.0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {".", false, 0},
        {",", false, 0},
        {"-.", false, 0},
        {"1.2.3", false, 0},
        {"1,2.3", false, 0},
        {"1-", false, 0},
        {"1+2", false, 0},
        {"--1", false, 0},
        {"1e5", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"NaN", false, 0},
        {"0x10", false, 0},
        {"١٢", false, 0},  // non-ASCII digits
        {"1", true, 1.0},
        // Beyond what a configuration read accepts: refused so it never reaches the board.
        {"-1000", true, -1000.0},
        {"1000,0", true, 1000.0},
        {"1000.01", false, 0},
        {"-1001", false, 0},
        {"9999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted row has the value 42, so finding it afterwards shows that a refused text
        // stored nothing. It is set again for each row, or an earlier row's value would be left in
        // place.
        s.offsetEditado = 42.0;
        EXPECT_EQ(validateFloat(QString::fromUtf8(c.text), TextFieldOptions::offset), c.parses);
        // The comparison uses ==, for which -0.0 equals 0.0, so the "-0" row doesn't check the
        // sign of the stored zero.
        EXPECT_EQ(s.offsetEditado, c.parses ? c.value : 42.0);
    }
    // Four hundred nines exceed the largest double, about 1.8e308. Such a text must be refused,
    // not stored as infinity.
    EXPECT_FALSE(validateFloat(QString(400, QLatin1Char('9')), TextFieldOptions::offset));
}

// Text that is no number leaves even the validity flags as they were. A number outside its limits
// behaves differently: it clears the flag, as the two range tests below show.
TEST_F(FieldValidationTest, UnparseableTextChangesNoRangeState) {
    s.faixaMinimaEditada = 1.0;
    s.faixaMaximaEditada = 2.0;
    for (const auto option : {TextFieldOptions::minRng, TextFieldOptions::maxRng}) {
        EXPECT_FALSE(validateFloat(QStringLiteral("1..5"), option));
    }
    EXPECT_EQ(s.faixaMinimaEditada, 1.0);
    EXPECT_EQ(s.faixaMaximaEditada, 2.0);
    EXPECT_TRUE(s.faixaMinimaValida);
    EXPECT_TRUE(s.faixaMaximaValida);
}

struct RangeCase {
    const char* text;
    bool valid;
};

// The lower limit is included and the stored maximum is excluded. With -210 and 1373, "-210" and
// "1372.9" pass, while "1373" fails because it would leave an empty range.
TEST_F(FieldValidationTest, MinimumBetweenLowerLimitAndStoredMaximum) {
    s.faixaMinimaPossivel = -210;
    s.faixaMaximaEditada = 1373.0;
    const RangeCase cases[] = {
        {"-210", true}, {"-210,5", false}, {"1373", false}, {"1372.9", true}, {"0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        s.faixaMinimaEditada = 5.0;
        EXPECT_EQ(validateFloat(QString::fromLatin1(c.text), TextFieldOptions::minRng), c.valid);
        EXPECT_EQ(s.faixaMinimaValida, c.valid);
        EXPECT_EQ(s.faixaMinimaEditada,
                  c.valid ? QString::fromLatin1(c.text).replace(',', '.').toDouble() : 5.0);
    }
}

// Mirrors the minimum: the stored minimum is excluded and the upper limit included. With 0 and 20,
// "0" fails, "0.001" and "20" pass, and "20.01" fails.
TEST_F(FieldValidationTest, MaximumBetweenStoredMinimumAndUpperLimit) {
    s.faixaMinimaEditada = 0.0;
    s.faixaMaximaPossivel = 20;
    const RangeCase cases[] = {
        {"20", true}, {"20.01", false}, {"0", false}, {"0.001", true}, {"-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        s.faixaMaximaEditada = 7.0;
        EXPECT_EQ(validateFloat(QString::fromLatin1(c.text), TextFieldOptions::maxRng), c.valid);
        EXPECT_EQ(s.faixaMaximaValida, c.valid);
        EXPECT_EQ(s.faixaMaximaEditada, c.valid ? QString::fromLatin1(c.text).toDouble() : 7.0);
    }
    s.faixaMinimaEditada = kNaN;  // no maximum is above a NaN minimum
    EXPECT_FALSE(validateFloat(QStringLiteral("10"), TextFieldOptions::maxRng));
}

// Only digits are accepted, so signs, spaces and decimal points are refused even around a good
// number. The value decides and not the length: a long run of zeros ending in 30 is 30, while 26
// nines must be refused and not wrap round to some small number.
TEST_F(FieldValidationTest, UpdateRateIsAWholeNumberFromOneToSixty) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},
        {"60", true},
        {"07", true},
        {"00", false},
        {"0", false},
        {"61", false},
        {"99", false},
        {"", false},
        {"+5", false},
        {" 5", false},
        {"5x", false},
        {"-1", false},
        {"5.0", false},
        {"0000000000000000000000030", true},
        {"99999999999999999999999999", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        // Nine is a rate that would be valid but that no row produces, so it shows whether a
        // refused text wrote anything.
        s.tempoDeAmostragemEditado = 9;
        EXPECT_EQ(validateNatural(QString::fromLatin1(text)), valid);
        EXPECT_EQ(s.tempoDeAmostragemEditado, valid ? QString::fromLatin1(text).toLongLong() : 9);
    }
}

class ChangeTrackingTest : public FieldValidationTest {
  protected:
    void SetUp() override {
        // The base reset must come first, since it would wipe the values set below.
        FieldValidationTest::SetUp();
        // As after a successful read: edited values equal the board values.
        s.tipoDeEntradaPLACA = s.tipoDeEntradaEditado = 3;
        s.tipoDeSaidaPLACA = s.tipoDeSaidaEditado = 1;
        s.offsetPLACA = s.offsetEditado = 1.5;
        s.faixaMinimaPLACA = s.faixaMinimaEditada = 0.0;
        s.faixaMaximaPLACA = s.faixaMaximaEditada = 100.0;
        s.sinalDeErroPLACA = s.sinalDeErroEditado = 1;
        // The board's name can be listened to and so is changed through set; the edited name is a
        // plain string.
        s.nomeAmigavelPLACA.set(QStringLiteral("Caldeira"));
        s.nomeAmigavelEditado = QStringLiteral("Caldeira");
        s.tempoDeAmostragemPLACA = s.tempoDeAmostragemEditado = 5;
    }
};

TEST_F(ChangeTrackingTest, EachEditedFieldCountsAsAChange) {
    // Lambdas without captures convert to plain function pointers. Two rows are easy to overlook:
    // a NaN offset counts as a change, and so does a single space added to the end of the name.
    const std::pair<const char*, void (*)(DeviceState&)> edits[] = {
        {"input", [](DeviceState& d) { d.tipoDeEntradaEditado = 4; }},
        {"output", [](DeviceState& d) { d.tipoDeSaidaEditado = 0; }},
        {"offset", [](DeviceState& d) { d.offsetEditado = 1.6; }},
        {"offset NaN", [](DeviceState& d) { d.offsetEditado = kNaN; }},
        {"minimum", [](DeviceState& d) { d.faixaMinimaEditada = -1.0; }},
        {"maximum", [](DeviceState& d) { d.faixaMaximaEditada = 99.0; }},
        {"error signal", [](DeviceState& d) { d.sinalDeErroEditado = 0; }},
        {"name", [](DeviceState& d) { d.nomeAmigavelEditado = QStringLiteral("Caldeira "); }},
        {"rate", [](DeviceState& d) { d.tempoDeAmostragemEditado = 6; }},
    };
    EXPECT_TRUE(validateChanges());
    // Passing false lets the comparison choose the colour, green for nothing to send and orange
    // for a change. Passing true gives red whatever the comparison says.
    EXPECT_EQ(setProgramButtomColor(false), ButtonColour::green);
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Brings back the unchanged state before each edit. Without it the first edit would keep
        // validateChanges false for all the later rows.
        SetUp();
        edit(s);
        EXPECT_FALSE(validateChanges());
        EXPECT_EQ(setProgramButtomColor(false), ButtonColour::orangeAccent);
        EXPECT_EQ(setProgramButtomColor(true), ButtonColour::red);
    }
}

// The comparison is the ordinary one for doubles. NaN differs from itself, so a board that holds
// NaN makes the page count as changed even when nobody edited it.
TEST_F(ChangeTrackingTest, BoardNaNNeverEqualsAndNegativeZeroEqualsZero) {
    s.offsetPLACA = s.offsetEditado = kNaN;
    EXPECT_FALSE(validateChanges());
    s.offsetPLACA = 0.0;
    s.offsetEditado = -0.0;
    EXPECT_TRUE(validateChanges());
}

// The result depends on the present values and not on whether a field was touched: 2 differs from
// the board's 1.5, and "1,5" is equal to it again.
TEST_F(ChangeTrackingTest, TypingBackTheBoardValueMakesThePageUnchanged) {
    EXPECT_TRUE(validateFloat(QStringLiteral("2"), TextFieldOptions::offset));
    EXPECT_FALSE(validateChanges());
    EXPECT_TRUE(validateFloat(QStringLiteral("1,5"), TextFieldOptions::offset));
    EXPECT_TRUE(validateChanges());
}

// True from validateChanges also means that nothing can be sent. The changed name alone would give
// false, but one cleared flag turns the answer to true and the colour to green.
TEST_F(ChangeTrackingTest, AnInvalidFieldBlocksSendingValidChanges) {
    s.nomeAmigavelEditado = QStringLiteral("Outro");
    bool* const flags[] = {&s.offsetValido, &s.faixaMinimaValida, &s.faixaMaximaValida,
                           &s.tempoDeAmostragemValido};
    for (bool* flag : flags) {
        *flag = false;
        EXPECT_TRUE(validateChanges());
        EXPECT_EQ(setProgramButtomColor(false), ButtonColour::green);
        EXPECT_EQ(setProgramButtomColor(true), ButtonColour::red);
        *flag = true;
    }
    // Here validateFloat clears the flag itself: 0 isn't above the stored minimum of 0. The edited
    // maximum stays at 100 and the name still differs, yet sending is blocked.
    EXPECT_FALSE(validateFloat(QStringLiteral("0"), TextFieldOptions::maxRng));
    EXPECT_TRUE(validateChanges());
}

struct MaskCase {
    const char* typed;
    const char* realField;
    const char* rateField;
};

// A mask drops characters that don't match and then cuts at its length; it doesn't check their
// order. "..,,++--9" leaves "..,,++-", which is no number, so the text still has to go through
// validateFloat.
TEST_F(FieldValidationTest, MasksKeepOnlyMatchingCharactersUpToTheirPlaces) {
    const MaskCase cases[] = {
        {"12.5", "12.5", "12"},
        {"-1,5", "-1,5", "15"},
        {"+1e5", "+15", "15"},
        {"1 2 3", "123", "12"},
        {"12345678", "1234567", "12"},
        {"a1b2c3d4e5f6g7h8", "1234567", "12"},
        {"..,,++--9", "..,,++-", "9"},
        {"x", "", ""},
        {"", "", ""},
        {"١2", "2", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(maskFormatterOFFSET().apply(typed), QString::fromLatin1(c.realField));
        EXPECT_EQ(maskFormatterFMIN().apply(typed), QString::fromLatin1(c.realField));
        EXPECT_EQ(maskFormatterFMAX().apply(typed), QString::fromLatin1(c.realField));
        EXPECT_EQ(maskFormatterTXATT().apply(typed), QString::fromLatin1(c.rateField));
    }
    EXPECT_EQ(maskFormatterOFFSET().places(), 7);
    EXPECT_EQ(maskFormatterTXATT().places(), 2);
    // Each of these fields has a mask object of its own, although the three filter alike.
    EXPECT_NE(&maskFormatterOFFSET(), &maskFormatterFMIN());
    EXPECT_NE(&maskFormatterFMIN(), &maskFormatterFMAX());
}

}  // namespace
}  // namespace qlx
