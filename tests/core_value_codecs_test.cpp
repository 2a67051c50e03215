// Tests the number and letter codecs, including rounding and the user's locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "global_variables.h"
#include "test_helpers.h"
#include "value_codecs.h"

namespace qlx {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity has its own bit patterns and its own words in the number texts, but the display text
// treats it as a sensor error.
constexpr double kInf = std::numeric_limits<double>::infinity();

class ValueCodecsTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
};

struct DecodeCase {
    const char* hex;
    integer decimals;
    double expected;
};

TEST_F(ValueCodecsTest, HexDecodesSinglePatternRoundedToDecimals) {
    // The pattern is read as a single and rounded once, from its exact value: 42C7E666 is slightly
    // below 99.95, so one decimal gives 99.9 and not 100.0. Digits may fill up to 64 bits, of
    // which the low 32 are used: FFFFFFFF3F800000 still decodes, while one more significant digit
    // makes the text undecodable. Signs, spaces and a 0x prefix are refused, as are decimals of -1
    // or 1000.
    const DecodeCase cases[] = {
        {"3F800000", 1, 1.0},
        {"C2C80000", 1, -100.0},
        {"3f800000", 1, 1.0},  // lower-case digits
        {"c2c80000", 3, -100.0},
        {"41CAF5C3", 1, 25.4},  // single nearest 25.37
        {"41CAF5C3", 3, 25.37},
        {"40200000", 0, 3.0},  // 2.5: half away from zero, not to even
        {"C0200000", 0, -3.0},
        {"3E000000", 2, 0.13},  // 0.125
        {"402B3333", 2, 2.67},  // single 2.67499995…
        {"42C7E666", 1, 99.9},  // single 99.949996…
        {"42C7E666", 0, 100.0},
        {"00000000", 1, 0.0},
        {"13F800000", 1, 1.0},                 // only the low 32 bits count
        {"00000000000000003F800000", 1, 1.0},  // leading zeros do not make it overlong
        {"FFFFFFFF3F800000", 1, 1.0},
        {"7F7FFFFF", 0, 340282346638528859811704183484516925440.0},
        // Not decodable.
        {"ERROR", 1, kUndecodableReal},
        {"", 1, kUndecodableReal},
        {"3F80000G", 1, kUndecodableReal},
        {"+3F800000", 1, kUndecodableReal},
        {" 3F800000", 1, kUndecodableReal},
        {"0x3F800000", 1, kUndecodableReal},
        {"1FFFFFFFF3F800000", 1, kUndecodableReal},  // more than 64 bits
        {"3F800000", -1, kUndecodableReal},
        {"3F800000", 1000, kUndecodableReal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hex) + " decimals " + std::to_string(c.decimals));
        // Exact equality is meant: the result has to be the double nearest to the rounded decimal,
        // the same one the literal 25.4 gives. It also shows that kUndecodableReal is an ordinary
        // number, as NaN would never compare equal.
        EXPECT_EQ(hexStrToDoubleConversion(QString::fromLatin1(c.hex), c.decimals), c.expected);
    }
}

TEST_F(ValueCodecsTest, HexDecodesSignedZeroAndNonFiniteUnchanged) {
    const double negativeZero = hexStrToDoubleConversion("80000000", 1);
    EXPECT_EQ(negativeZero, 0.0);
    // 0.0 and -0.0 compare equal, so only the sign bit shows that rounding kept the sign.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_FALSE(std::signbit(hexStrToDoubleConversion("00000000", 1)));
    EXPECT_TRUE(std::isnan(hexStrToDoubleConversion("7FC00000", 1)));
    EXPECT_EQ(hexStrToDoubleConversion("7F800000", 1), kInf);
    EXPECT_EQ(hexStrToDoubleConversion("FF800000", 0), -kInf);
}

// Shared with the display text test further down.
struct FixedCase {
    double value;
    integer decimals;
    const char* expected;
};

TEST_F(ValueCodecsTest, FormatFixedRoundsExactHalvesAwayFromZero) {
    // Rounding looks at the exact binary value, so only true halves such as 2.5 or 0.125 go away
    // from zero; 2.675 is stored slightly lower and becomes "2.67". A carry may lengthen the text,
    // as 9.9996 becomes "10.000", and a negative value that rounds to zero keeps its sign, as in
    // "-0.0".
    const FixedCase cases[] = {
        {2.5, 0, "3"},           {-2.5, 0, "-3"},
        {0.5, 0, "1"},           {1.5, 0, "2"},
        {0.125, 2, "0.13"},      {-0.125, 2, "-0.13"},
        {2.675, 2, "2.67"},  // the double lies below the half
        {1.005, 2, "1.00"},      {0.3, 1, "0.3"},
        {99.95, 1, "100.0"},  // 99.9500000000000028…
        {999.5, 0, "1000"},      {9.9996, 3, "10.000"},
        {12.5, 1, "12.5"},       {-350.0, 1, "-350.0"},
        {50.0, 3, "50.000"},     {1e-7, 3, "0.000"},
        {-0.04, 1, "-0.0"},      {123456789012.0, 0, "123456789012"},
        {kNaN, 1, "NaN"},        {kInf, 2, "Infinity"},
        {-kInf, 2, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " decimals " + std::to_string(c.decimals));
        EXPECT_EQ(formatFixed(c.value, c.decimals), QString::fromLatin1(c.expected));
    }
}

TEST_F(ValueCodecsTest, FormatFixedRoundsEveryIntegerPlusHalfAwayFromZero) {
    for (int n = -3000; n <= 3000; ++n) {
        // Every integer of this size plus a half is exact in a double, so each is a real tie. Zero
        // takes the positive branch and gives 0.5, which leaves -0.5 out of the loop.
        const double tie = n + (n < 0 ? -0.5 : 0.5);
        const int expected = n < 0 ? n - 1 : n + 1;
        // ASSERT ends the test at the first wrong tie instead of reporting thousands of them.
        ASSERT_EQ(formatFixed(tie, 0), QString::number(expected)) << tie;
    }
}

struct ShortestCase {
    double value;
    const char* expected;
};

TEST_F(ValueCodecsTest, ShortestRealTextReadsBackAndMarksIntegralValues) {
    // The text has just enough digits to read back the same double: 0.1 needs one,
    // 0.30000000000000004 needs seventeen. Plain notation runs from 0.000001 up to below 1e21,
    // with ".0" added to whole numbers; outside it an exponent is used.
    const ShortestCase cases[] = {
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-500000.0, "-500000.0"},
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {123.456, "123.456"},
        {-1000.5, "-1000.5"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {-1.2345e22, "-1.2345e+22"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(shortestRealText(c.value), QString::fromLatin1(c.expected));
    }
}

struct EncodeCase {
    double value;
    const char* hex;
    const char* initialText;
};

TEST_F(ValueCodecsTest, EncodesNearestSingleInUpperCaseAndLogsBothSteps) {
    // 1 + 2^-24 lies halfway between 3F800000 and 3F800001, and 1 + 3 * 2^-24 halfway between
    // 3F800001 and 3F800002. Both go to the neighbour with the even last bit, so one rounds down
    // and the other up. Values too large for a single become infinity and keep their sign.
    const EncodeCase cases[] = {
        {1.0, "3F800000", "1.0"},
        {0.1, "3DCCCCCD", "0.1"},
        {-100.0, "C2C80000", "-100.0"},
        {0.0, "00000000", "0.0"},
        {-0.0, "80000000", "-0.0"},
        {25.37, "41CAF5C3", "25.37"},
        {1.0 + std::ldexp(1.0, -24), "3F800000", "1.0000000596046448"},      // tie to even (down)
        {1.0 + 3 * std::ldexp(1.0, -24), "3F800002", "1.0000001788139343"},  // tie to even (up)
        {3.4028234663852886e38, "7F7FFFFF", "3.4028234663852886e+38"},
        {1e39, "7F800000", "1e+39"},
        {-1e300, "FF800000", "-1e+300"},
        {kInf, "7F800000", "Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        QString hex;
        // The conversion runs inside the capture, so the printed lines and the returned digits
        // come from the same call. The first line shows the double before it is narrowed, in the
        // form of shortestRealText.
        EXPECT_EQ(consoleTextOf([&] { hex = doubleToHexStrConversion(c.value); }),
                  std::string("initial: ") + c.initialText + "\nfinal: " + c.hex + "\n");
        EXPECT_EQ(hex, QString::fromLatin1(c.hex));
    }
}

struct SingleCase {
    double value;
    const char* hex;
};

// The digits every writer of a real shares: the define command, the history's wire text and
// the profile's comparison of reals, at the edges where a plain conversion to float is
// undefined or easy to get wrong.
TEST_F(ValueCodecsTest, SingleHexDigitsRoundToNearestSingleWithoutConsoleLines) {
    const double largest = std::numeric_limits<float>::max();
    // The largest single is 2^128 - 2^104, so half a step above it is 2^103. A double holds this
    // sum exactly, which lets the next smaller double still round to 7F7FFFFF while the tie itself
    // becomes infinity.
    const double overflow = largest + std::ldexp(1.0, 103);  // halfway to 2^128
    const SingleCase cases[] = {
        {0.1, "3DCCCCCD"},
        {-0.0, "80000000"},
        {kNaN, "7FC00000"},
        {-kInf, "FF800000"},
        {largest + std::ldexp(1.0, 102), "7F7FFFFF"},  // beyond the largest, nearer to it
        {std::nextafter(overflow, 0.0), "7F7FFFFF"},
        {overflow, "7F800000"},
        {-overflow, "FF800000"},
        {-1e39, "FF800000"},
        {std::ldexp(1.0, -149), "00000001"},  // the smallest subnormal
        {std::ldexp(1.0, -150), "00000000"},  // halfway to it: ties to even
        {-1e-50, "80000000"},
    };
    for (const SingleCase& c : cases) {
        SCOPED_TRACE(c.hex);
        QString hex;
        // No output at all is expected here, unlike doubleToHexStrConversion, which prints two
        // lines per call.
        EXPECT_EQ(consoleTextOf([&] { hex = singleHexDigits(c.value); }), "");
        EXPECT_EQ(hex, QString::fromLatin1(c.hex));
    }
}

TEST_F(ValueCodecsTest, EncodedValueDecodesBackToItsRoundedValue) {
    // Keeps the two lines that each encoding prints out of the test's output until the end of the
    // test.
    const QuietConsole quiet;
    // A single holds each of these exactly and none has more than one decimal, so the trip through
    // hex loses nothing. 25.37 below does not qualify and comes back as 25.4.
    for (const double v : {-1000.0, -210.0, -0.5, 0.0, 12.5, 1373.0, 1820.0, 120000.0}) {
        EXPECT_EQ(hexStrToDoubleConversion(doubleToHexStrConversion(v), 1), v);
    }
    EXPECT_EQ(hexStrToDoubleConversion(doubleToHexStrConversion(25.37), 1), 25.4);
}

TEST_F(ValueCodecsTest, DisplayTextShowsSensorErrorOutsideItsLimits) {
    // Both limits, -350 and 150000, are still shown as numbers. NaN is neither below nor above
    // them and so appears as "NaN", while the infinities count as outside.
    const FixedCase cases[] = {
        {-350.0, 1, "-350.0"},
        {-350.1, 1, "Erro Sensor"},
        {150000.0, 0, "150000"},
        {150000.5, 0, "Erro Sensor"},
        {-500000.0, 1, "Erro Sensor"},
        {25.3700008392334, 1, "25.4"},
        {kNaN, 1, "NaN"},
        {kInf, 1, "Erro Sensor"},
        {-kInf, 1, "Erro Sensor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_EQ(doubleToStringConversion(c.value, c.decimals), QString::fromLatin1(c.expected));
    }
}

TEST_F(ValueCodecsTest, LetterNumbers) {
    // The number is the position of the text in the upper-case alphabet, or -1 if it is not found.
    // "ERROR" is searched for as a whole, so its first letter does not count.
    const std::pair<const char*, integer> cases[] = {
        {"A", 0},  {"H", 7},  {"Z", 25}, {"ERROR", -1}, {"h", -1},
        {"1", -1}, {"Ç", -1}, {"", 0},  // a substring search finds the empty text at the start
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(mapCharNumber(QString::fromUtf8(text)), number) << text;
    }
    EXPECT_EQ(mapNumberChar(0), "A");
    EXPECT_EQ(mapNumberChar(7), "H");
    EXPECT_EQ(mapNumberChar(25), "Z");
    // Out of range gives the empty text, which does not lead back to an error: mapCharNumber reads
    // it as 0, the same as "A".
    EXPECT_EQ(mapNumberChar(26), "");
    EXPECT_EQ(mapNumberChar(-1), "");
}

TEST_F(ValueCodecsTest, SensorLettersSkipOPAndR) {
    // A to N keep their alphabet positions 0 to 13. After the gaps, Q stands for 14 and S to V for
    // 15 to 18.
    const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                   "K", "L", "M", "N", "Q", "S", "T", "U", "V"};
    for (integer index = 0; index <= 18; ++index) {
        const QString letter = QString::fromLatin1(letters[index]);
        EXPECT_EQ(updateIndicationSnsrIdentifier(index), letter) << index;
        EXPECT_EQ(updateIndicationSnsrNumber(letter), index) << letters[index];
    }
    // The way back subtracts 2 from the alphabet position for O to Q and 3 from R on: O is 14 - 2
    // = 12, R is 17 - 3 = 14, W is 22 - 3 = 19. The skipped letters therefore share an index with
    // M, N and Q instead of giving -1.
    const std::pair<const char*, integer> unused[] = {
        {"O", 12}, {"P", 13}, {"R", 14}, {"W", 19}, {"Z", 22}, {"ERROR", -1}, {"q", -1},
    };
    for (const auto& [letter, index] : unused) {
        EXPECT_EQ(updateIndicationSnsrNumber(QString::fromLatin1(letter)), index) << letter;
    }
}

TEST_F(ValueCodecsTest, NumberTextIgnoresTheUserLocale) {
    // A default-constructed QLocale takes the current default, so this has to come before
    // setDefault.
    const QLocale previousDefault;
    QLocale::setDefault(QLocale(QLocale::German));
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previousNumeric = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the Qt default still applies

    // German would write these with a decimal comma. The checks are EXPECT and not ASSERT, because
    // an early return would skip the two restoring lines and leave later tests in the German
    // locale.
    EXPECT_EQ(formatFixed(12.5, 1), "12.5");
    EXPECT_EQ(doubleToStringConversion(12.5, 3), "12.500");
    EXPECT_EQ(shortestRealText(-1000.5), "-1000.5");
    EXPECT_EQ(hexStrToDoubleConversion("41480000", 1), 12.5);

    std::setlocale(LC_NUMERIC, previousNumeric.c_str());
    QLocale::setDefault(previousDefault);
}

}  // namespace
}  // namespace qlx
