// Input and output types as a technician types them.
#include <gtest/gtest.h>

#include "type_names.h"

namespace qlx::cli {
namespace {

struct TypedName {
    const char* typed;
    integer index;  // -1: not a type
};

TEST(TypeNamesTest, InputTypesByDisplayNameLetterOrValueName) {
    const TypedName cases[] = {
        {"Termopar tipo K", 3},
        {"termopar TIPO k", 3},
        {"  Termopar   tipo K ", 3},
        {"D", 3},
        {"d", 3},
        {"tipoK", 3},
        {"Termorresistência PT-100", 8},
        {"termorresistencia pt-100", 8},
        {"TERMORRESISTÊNCIA PT-1000", 9},
        {"Tensão (mV)", 13},
        {"tensao (v)", 14},
        {"Q", 14},
        {"S", 15},
        {"Resistência (Ω)", 18},
        {"resistencia (ω)", 18},
        {"ohms", 18},
        {"V", 18},
        {"O", -1},  // O, P and R are not sensor letters
        {"R", -1},
        {"Termopar tipo", -1},
        {"K", 10},  // the letter K is Ni-100, not the K thermocouple
        {"", -1},
    };
    for (const TypedName& c : cases) {
        const std::optional<integer> found = findInputType(QString::fromUtf8(c.typed));
        EXPECT_EQ(found.value_or(-1), c.index) << c.typed;
    }
}

TEST(TypeNamesTest, OutputTypesByDisplayNameLetterOrValueName) {
    const TypedName cases[] = {
        {"Corrente (4...20 mA)", 0},
        {"corrente (20...4 ma)", 1},
        {"TENSAO (0...10 V)", 6},
        {"G", 6},
        {"h", 7},
        {"v1_5", 4},
        {"I", -1},
        {"4...20 mA", -1},
    };
    for (const TypedName& c : cases) {
        const std::optional<integer> found = findOutputType(QString::fromUtf8(c.typed));
        EXPECT_EQ(found.value_or(-1), c.index) << c.typed;
    }
}

TEST(TypeNamesTest, ValidChoicesNameEveryTypeWithItsLetter) {
    const QString inputs = validInputTypes();
    EXPECT_TRUE(inputs.startsWith(QStringLiteral("A \"Termopar tipo B\", B \"Termopar tipo E\"")));
    EXPECT_TRUE(inputs.endsWith(QStringLiteral("V \"Resistência (Ω)\"")));
    EXPECT_EQ(inputs.count(QStringLiteral("\", ")), 18);
    EXPECT_EQ(validOutputTypes().count(QStringLiteral("\", ")), 7);
    EXPECT_EQ(shownInputType(15), QStringLiteral("Corrente (mA) (S)"));
    EXPECT_EQ(shownOutputType(7), QStringLiteral("Tensão (10...0 V) (H)"));
    EXPECT_EQ(shownInputType(-1), QStringLiteral("-1"));
}

}  // namespace
}  // namespace qlx::cli
