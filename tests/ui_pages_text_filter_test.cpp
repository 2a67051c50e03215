// Filtering of typed and pasted text in the configuration page's fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <map>
#include <string>

#include "filtered_text.h"

namespace qlx::ui {
namespace {

// Checks what an edited field keeps, at two levels. The parameterized suites hand filterEdit a
// text before, a text after and a cursor, and compare the text it returns, in places with the
// cursor or the refusal too. The FilteringValidator tests drive a real QLineEdit with key events
// and the clipboard, and catch the refusal through a listener. A refused typed character is
// dropped without a message, while a refused paste changes nothing and gives a reason.
const CharacterFilter kDigitsUpToFour{[](QChar c) { return c.isDigit(); }, 4};

// One edit as the field sees it: the text before, the text after and the cursor after the change.
// What was inserted has to be worked out from these. With "12", "1562" and cursor 3, the text grew
// by two and the insertion ends at 3, so "56" came in at 1.
struct EditCase {
    const char* before;
    const char* after;
    int cursor;
    const char* text;
    int expectedCursor;
    // Rows that leave this out expect an empty refusal, which covers typing, deletion and pastes
    // that fit.
    bool refused = false;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as EditCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << '"' << c.before << "\" -> \"" << c.after << "\" at " << c.cursor;
}

class FilterEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(FilterEditTest, KeepsWhatWasThereAndFiltersWhatCame) {
    const EditCase& c = GetParam();
    const FilteredEdit edit = filterEdit(QString::fromLatin1(c.before),
                                         QString::fromLatin1(c.after), c.cursor, kDigitsUpToFour);
    EXPECT_EQ(edit.text, QString::fromLatin1(c.text));
    EXPECT_EQ(edit.cursor, c.expectedCursor);
    // Only the presence of a reason is compared here; its wording is checked by the paste tests
    // further down.
    EXPECT_EQ(!edit.refusal.isEmpty(), c.refused) << edit.refusal.toStdString();
}

// In "1234" to "12534" at 3, the 5 would be a fifth character, so it goes and the cursor steps
// back to 2. In "11" to "111" the texts alone cannot tell which 1 is new; the cursor can. "9a8b7"
// holds three digits that would fit, yet nothing is kept, because a paste is taken whole or not at
// all.
INSTANTIATE_TEST_SUITE_P(
    Edits, FilterEditTest,
    ::testing::Values(EditCase{"12", "12a", 3, "12", 2},             // refused character typed
                      EditCase{"12", "1x2", 2, "12", 1},             // refused in the middle
                      EditCase{"1234", "12534", 3, "1234", 2},       // full: typing stops
                      EditCase{"1234", "134", 1, "134", 1},          // deletion
                      EditCase{"1234", "9", 1, "9", 1},              // selection replaced
                      EditCase{"11", "111", 1, "111", 1},            // repeated characters
                      EditCase{"12", "1562", 3, "1562", 3},          // paste that fits
                      EditCase{"", "9a8b7", 5, "", 0, true},         // paste with junk
                      EditCase{"12", "1a3b4c52", 7, "12", 1, true},  // junk, and too long
                      EditCase{"12", "13452", 4, "12", 1, true},     // only too long
                      EditCase{"1234", "56", 2, "56", 2},            // paste over all
                      EditCase{"12", "zz", 0, "12", 2, true}));      // not an edit at the cursor

// UTF-16 literals, because the rows need characters that Latin-1 lacks, such as the euro sign and
// a surrogate pair.
struct NameCase {
    const char16_t* typed;
    const char16_t* kept;
};

class FriendlyNameFilterTest : public ::testing::TestWithParam<NameCase> {};

// The text a field holds after `typed` was typed into it one character at a time.
QString typedInto(const QString& typed, const CharacterFilter& filter) {
    QString text;
    for (const QChar character : typed) {
        // The kept text is fed back as the next "before", and the cursor stands just after the
        // added character. "(a)b" gives "", "a", "a", "ab". The loop goes by UTF-16 unit, so
        // U+1F600 arrives as two surrogates and each must be refused by itself.
        text = filterEdit(text, text + character, static_cast<int>(text.size()) + 1, filter).text;
    }
    return text;
}

TEST_P(FriendlyNameFilterTest, TypingKeepsPrintableLatin1WithoutParentheses) {
    EXPECT_EQ(typedInto(QString::fromUtf16(GetParam().typed), friendlyNameFilter()),
              QString::fromUtf16(GetParam().kept));
}

// The last row types 27 characters and keeps 25, up to y, so the length limit is checked along
// with the character set.
INSTANTIATE_TEST_SUITE_P(
    Names, FriendlyNameFilterTest,
    ::testing::Values(NameCase{u"Forno 3", u"Forno 3"}, NameCase{u"(a)b", u"ab"},
                      NameCase{u"A\u20ACB", u"AB"},  // euro sign
                      NameCase{u"\u00E7\u00E3\u00FF\u00A0", u"\u00E7\u00E3\u00FF\u00A0"},
                      NameCase{u"a\tb\u007F\u0085c", u"abc"},  // controls
                      NameCase{u"x\U0001F600y", u"xy"},        // beyond the BMP
                      NameCase{u"abcdefghijklmnopqrstuvwxyz0", u"abcdefghijklmnopqrstuvwxy"}));

TEST(FilteringValidatorTest, FiltersTypingAndPastingButNotTheProgramsText) {
    QLineEdit field;
    auto* validator = new FilteringValidator(kDigitsUpToFour, &field);
    // No listener is set yet, so filtering of typed text has to work without one.
    QTest::keyClicks(&field, "1a2");
    EXPECT_EQ(field.text(), "12");
    EXPECT_EQ(field.cursorPosition(), 2);

    QString refusal = QStringLiteral("not told");
    validator->setRefusalListener([&refusal](const QString& reason) { refusal = reason; });
    // The digits alone could partly fit after "12", but the letters make the whole paste refused,
    // and the reason names each of them in order.
    QApplication::clipboard()->setText(QStringLiteral("x3y4z5"));
    field.paste();
    EXPECT_EQ(field.text(), "12");
    EXPECT_EQ(refusal, QStringLiteral("Colagem recusada: este campo não aceita uma letra (x), "
                                      "uma letra (y), uma letra (z)"));
    QApplication::clipboard()->setText(QStringLiteral("34"));
    // Two characters after two reach the limit of four exactly. An accepted paste must also call
    // the listener with an empty reason, which clears the earlier one.
    field.paste();
    EXPECT_EQ(field.text(), "1234");
    EXPECT_TRUE(refusal.isEmpty());

    // This text breaks the field's filter twice over, with its sign and point and with its five
    // characters, and must still be shown as given.
    validator->setProgramText(QStringLiteral("-12.5"));
    EXPECT_EQ(field.text(), "-12.5");
    field.setCursorPosition(5);
    // Deleting has to work even though the remaining "-12." would not pass the filter either.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "-12.");
}

// Pastes that a character filter would have turned into another valid value.
struct PasteCase {
    const char* field;
    const char16_t* pasted;
    const char16_t* refused;  // the characters the refusal names
};

class FieldPasteTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(FieldPasteTest, IsRefusedWholeNamingTheCharacters) {
    // Keyed by the names used in the rows; at() throws on a name that is not here, which fails the
    // case.
    const std::map<std::string, CharacterFilter> filters{
        {"offset", maskFilter(maskFormatterOFFSET())},
        {"range", maskFilter(maskFormatterFMIN())},
        {"name", friendlyNameFilter()}};
    const QString pasted = QString::fromUtf16(GetParam().pasted);
    // The paste comes right after an existing 7. For "1e3" the text after is "71e3" with cursor 4;
    // dropping only the e would have left 713.
    const FilteredEdit edit =
        filterEdit(QStringLiteral("7"), QStringLiteral("7") + pasted,
                   static_cast<int>(pasted.size()) + 1, filters.at(GetParam().field));
    EXPECT_EQ(edit.text, QStringLiteral("7"));
    EXPECT_TRUE(edit.refusal.endsWith(QString::fromUtf16(GetParam().refused)))
        << edit.refusal.toStdString();
}

// The last name has 26 characters, all of them allowed, so only the limit of 25 can be the reason
// given.
INSTANTIATE_TEST_SUITE_P(
    Pastes, FieldPasteTest,
    ::testing::Values(
        PasteCase{"range", u"\u221250", u"um sinal de menos tipogr\u00E1fico (\u2212)"},
        PasteCase{"offset", u"1e3", u"uma letra (e)"},   // exponent
        PasteCase{"offset", u"1 2", u"um espa\u00E7o"},  // inside, not around
        PasteCase{"offset", u"12\n5", u"uma quebra de linha"},
        PasteCase{"offset", u"1*2", u"o sinal \u201C*\u201D"},
        PasteCase{"name", u"(Forno)", u"um par\u00EAntese ((), um par\u00EAntese ())"},
        PasteCase{"name", u"a\tb", u"uma tabula\u00E7\u00E3o"},
        PasteCase{"name", u"a\u0001b", u"um caractere de controle (U+0001)"},
        PasteCase{"name", u"Forno da linha 3 do galp\u00E3o", u"25 caracteres"}));

// A number copied from a spreadsheet's cell or a line of text comes with white space or a line
// end around it: that goes, and the number goes in.
struct TrimCase {
    const char16_t* pasted;
    const char* kept;
};

class TrimmedPasteTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimmedPasteTest, GoesInWithoutTheWhiteSpaceAroundIt) {
    const QString pasted = QString::fromUtf16(GetParam().pasted);
    const CharacterFilter offset = maskFilter(maskFormatterOFFSET());
    // Over the whole text, and at the cursor after what is there.
    const FilteredEdit whole = filterEdit(QStringLiteral("7"), pasted, 0, offset);
    EXPECT_EQ(whole.text, QString::fromLatin1(GetParam().kept)) << whole.refusal.toStdString();
    EXPECT_TRUE(whole.refusal.isEmpty());
    // Here the cursor counts the white space too: for a tab, 40, a tab and a line end it is 5,
    // while the kept text has 2 characters.
    const FilteredEdit appended =
        filterEdit(QString(), pasted, static_cast<int>(pasted.size()), offset);
    EXPECT_EQ(appended.text, QString::fromLatin1(GetParam().kept))
        << appended.refusal.toStdString();
}

// The decimal comma stays a comma, and a no-break space around the number goes like any other
// white space.
INSTANTIATE_TEST_SUITE_P(Pastes, TrimmedPasteTest,
                         ::testing::Values(TrimCase{u"12.5\n", "12.5"},
                                           TrimCase{u"12.5\r\n", "12.5"},
                                           TrimCase{u"  -3,25  ", "-3,25"},
                                           TrimCase{u"\t40\t\n", "40"},
                                           TrimCase{u"\u00A01000000\u00A0", "1000000"}));

TEST(FilteringValidatorTest, APasteFromASpreadsheetGoesIntoTheField) {
    QLineEdit field;
    auto* validator = new FilteringValidator(maskFilter(maskFormatterOFFSET()), &field);
    // Starts non-empty, so an empty value at the end proves that the listener was called with no
    // reason, not that it was never called.
    QString refusal = QStringLiteral("not told");
    validator->setRefusalListener([&refusal](const QString& reason) { refusal = reason; });
    QApplication::clipboard()->setText(QStringLiteral("12.5\n"));
    field.paste();
    EXPECT_EQ(field.text(), "12.5");
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
}

}  // namespace
}  // namespace qlx::ui
