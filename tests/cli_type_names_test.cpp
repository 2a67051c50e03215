// Input and output types as a technician types them.
#include <gtest/gtest.h>

#include "type_names.h"

namespace qlx::cli {
namespace {

// Shared by the input and the output table: a row pairs a typed text with the index its finder
// must return.
struct TypedName {
    const char* typed;
    integer index;  // -1: not a type
};

// Seven spellings lead to index 3, varying case, spacing, letter and value name. An incomplete
// name such as "Termopar tipo" must give no type rather than the first thermocouple that begins
// so.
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
        {"Resistência (Ω)", 18},
        {"resistencia (ω)", 18},
        {"ohms", 18},
        {"V", 18},
        {"O", -1},  // O and P are neither sensor letters nor thermocouples
        {"R", 5},   // no sensor letter, so the R thermocouple
        {"Termopar tipo", -1},
        {"", -1},
        // The board's letter asked for as such.
        {"letra:K", 10},
        {"letra K", 10},
        {"LETRA: d", 3},
        {"letra:S", 15},
        {"letra:R", -1},
        {"letra:", -1},
        {"letra:KK", -1},
    };
    for (const TypedName& c : cases) {
        // The literals hold ê, ã and Ω, which take two bytes each in UTF-8, so they must be
        // decoded as UTF-8 to become single characters.
        const std::optional<integer> found = findInputType(QString::fromUtf8(c.typed));
        // An empty result is folded into -1, so one comparison covers both the found and the
        // refused texts.
        EXPECT_EQ(found.value_or(-1), c.index) << c.typed;
    }
}

// A technician typing K means the K thermocouple; the board's K is the Ni-100. Such a letter is
// refused, naming both and how to ask for each.
TEST(TypeNamesTest, ALetterOfAThermocoupleAndOfAnotherSensorIsRefused) {
    // The two readings of a letter, as indexes into listaNomesDeSensores(). The board's column
    // follows the alphabet from A = 0 but skips O, P and R, so N is 13, S is 15 and T is 16.
    const struct {
        char letter;
        integer thermocouple;
        integer board;
    } cases[] = {{'B', 0, 1},  {'E', 1, 4},  {'J', 2, 9}, {'K', 3, 10},
                 {'N', 4, 13}, {'S', 6, 15}, {'T', 7, 16}};
    for (const auto& c : cases) {
        for (const QString& typed :
             {QString(QLatin1Char(c.letter)), QString(QLatin1Char(c.letter)).toLower()}) {
            SCOPED_TRACE(typed.toStdString());
            EXPECT_FALSE(findInputType(typed).has_value());
            const QString thermocouple = listaNomesDeSensores().at(c.thermocouple);
            const QString problem = inputTypeProblem(typed);
            // The message quotes the letter in the case it was typed, while the board form it
            // suggests below stays in upper case.
            EXPECT_TRUE(problem.startsWith(QStringLiteral("tipo de entrada ambíguo \"") + typed))
                << problem.toStdString();
            EXPECT_TRUE(problem.contains(QStringLiteral("--input \"") + thermocouple + '"'));
            EXPECT_TRUE(problem.contains(listaNomesDeSensores().at(c.board)));
            const QString boardForm = QStringLiteral("letra:") + QLatin1Char(c.letter);
            EXPECT_TRUE(problem.contains(QStringLiteral("--input ") + boardForm));
            // Each way it names finds its type.
            EXPECT_EQ(findInputType(thermocouple), c.thermocouple);
            EXPECT_EQ(findInputType(QStringLiteral("tipo") + QLatin1Char(c.letter)),
                      c.thermocouple);
            EXPECT_EQ(findInputType(boardForm), c.board);
        }
    }
    // "tipoZ" matches nothing, so it is unknown rather than ambiguous, and the message goes on
    // with the list of valid types.
    EXPECT_TRUE(inputTypeProblem(QStringLiteral("tipoZ"))
                    .startsWith(QStringLiteral("tipo de entrada desconhecido \"tipoZ\"; tipos de "
                                               "entrada válidos: letra:A \"Termopar tipo B\"")));
}

// "I" is one letter past the last output, H at index 7, and "4...20 mA" is only part of a name;
// neither may match.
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
    EXPECT_TRUE(inputs.startsWith(
        QStringLiteral("letra:A \"Termopar tipo B\", letra:B \"Termopar tipo E\"")));
    EXPECT_TRUE(inputs.endsWith(QStringLiteral("letra:V \"Resistência (Ω)\"")));
    // The counted text is the closing quote, comma and space between two entries, so 18 of them
    // mean 19 input types, and 7 in the next line mean 8 output types.
    EXPECT_EQ(inputs.count(QStringLiteral("\", ")), 18);
    EXPECT_EQ(validOutputTypes().count(QStringLiteral("\", ")), 7);
    EXPECT_TRUE(validOutputTypes().startsWith(QStringLiteral("A \"Corrente (4...20 mA)\"")));
    EXPECT_EQ(shownInputType(15), QStringLiteral("Corrente (mA) (S)"));
    EXPECT_EQ(shownOutputType(7), QStringLiteral("Tensão (10...0 V) (H)"));
    // An index without a type is shown as its plain number, so a message can still be built from
    // it.
    EXPECT_EQ(shownInputType(-1), QStringLiteral("-1"));
}

}  // namespace
}  // namespace qlx::cli
