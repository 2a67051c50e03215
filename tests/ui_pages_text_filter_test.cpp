// Filtering of typed and pasted text in the configuration page's fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "filtered_text.h"

namespace qlx::ui {
namespace {

const CharacterFilter kDigitsUpToFour{[](QChar c) { return c.isDigit(); }, 4};

struct EditCase {
    const char* before;
    const char* after;
    int cursor;
    const char* text;
    int expectedCursor;
};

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
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FilterEditTest,
    ::testing::Values(EditCase{"12", "12a", 3, "12", 2},         // refused character typed
                      EditCase{"12", "1x2", 2, "12", 1},         // refused in the middle
                      EditCase{"", "9a8b7", 5, "987", 3},        // paste with junk
                      EditCase{"12", "1a3b4c52", 7, "1342", 3},  // paste cut to the room left
                      EditCase{"1234", "12534", 3, "1234", 2},   // full: insertion refused
                      EditCase{"1234", "134", 1, "134", 1},      // deletion
                      EditCase{"1234", "9", 1, "9", 1},          // selection replaced
                      EditCase{"11", "111", 1, "111", 1},        // repeated characters
                      EditCase{"12", "zz", 0, "", 0}));          // cursor not after the edit

struct NameCase {
    const char16_t* typed;
    const char16_t* kept;
};

class FriendlyNameFilterTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FriendlyNameFilterTest, KeepsPrintableLatin1WithoutParentheses) {
    const CharacterFilter filter = friendlyNameFilter();
    const QString typed = QString::fromUtf16(GetParam().typed);
    EXPECT_EQ(filterEdit(QString(), typed, static_cast<int>(typed.size()), filter).text,
              QString::fromUtf16(GetParam().kept));
}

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
    QTest::keyClicks(&field, "1a2");
    EXPECT_EQ(field.text(), "12");
    EXPECT_EQ(field.cursorPosition(), 2);

    QApplication::clipboard()->setText(QStringLiteral("x3y4z5"));
    field.paste();
    EXPECT_EQ(field.text(), "1234");

    validator->setProgramText(QStringLiteral("-12.5"));
    EXPECT_EQ(field.text(), "-12.5");
    field.setCursorPosition(5);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "-12.");
}

}  // namespace
}  // namespace qlx::ui
