// Tests the wire bytes of text, frame characters, integers and USB strings.
#include <gtest/gtest.h>

#include "wire_text.h"

namespace qlx {
namespace {

// Checks the conversions between text and wire bytes one function at a time, mostly with tables of
// input and expected result. Sending keeps only the low byte of each character, so U+0141 goes out
// as 0x41, the letter A, and the search for frame characters has to judge those bytes instead of
// the characters.
TEST(WireTextTest, OneByteIsTheLowEightBitsOfEachCharacter) {
    const QString text = QStringLiteral("(H") + QChar(0x00E9) + QChar(0x0141) + QStringLiteral(")");
    EXPECT_EQ(toWireBytes(text), QByteArray("(H\xE9\x41)"));
}

TEST(WireTextTest, FrameCharactersAreFoundInTheBytesSent) {
    struct Case {
        QString payload;
        bool hasFrameCharacter;
    };
    const Case cases[] = {
        {QStringLiteral("Forno 1"), false}, {QString(), false},
        {QStringLiteral("a(b"), true},      {QStringLiteral("a)b"), true},
        {QString(QChar(0x0128)), true},  // low byte "("
        {QString(QChar(0x0229)), true},  // low byte ")"
        {QString(QChar(0x00E9)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasFrameCharacter(c.payload), c.hasFrameCharacter) << c.payload.toStdString();
    }
}

TEST(WireTextTest, DecimalIntegerIsDigitsWithAnOptionalMinus) {
    struct Case {
        QString text;
        std::optional<std::int64_t> value;
    };
    // Blanks and a plus sign are refused although common number parsers take them, while leading
    // zeros are allowed. The twenty nines do not fit in 64 bits and give no value instead of a cut
    // one.
    const Case cases[] = {
        {QStringLiteral("05"), 5},
        {QStringLiteral("60"), 60},
        {QStringLiteral("0"), 0},
        {QStringLiteral("-5"), -5},
        {QStringLiteral(" 5"), std::nullopt},
        {QStringLiteral("5 "), std::nullopt},
        {QStringLiteral("+5"), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("ERROR"), std::nullopt},
        {QStringLiteral("0x1"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
        {QString(QChar(0x0663)), std::nullopt},  // a digit, but not an ASCII one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDecimalInteger(c.text), c.value) << c.text.toStdString();
    }
}

TEST(WireTextTest, UsbStringsAreUtf8ElseLatin1) {
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(decodeUsbString("F\xC3\xA1"
                              "brica"),
              QStringLiteral("Fábrica"));
    // E1 opens a longer UTF-8 sequence that "b" cannot continue, so the bytes are read as Latin-1.
    EXPECT_EQ(decodeUsbString("F\xE1"
                              "brica"),
              QStringLiteral("Fábrica"));
    EXPECT_EQ(decodeUsbString("KORVAN - KVQLX4200"), QStringLiteral("KORVAN - KVQLX4200"));
}

}  // namespace
}  // namespace qlx
