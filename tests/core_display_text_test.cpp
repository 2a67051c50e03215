// Outside text as it is shown: bidirectional controls replaced so they show and reorder nothing,
// control characters and line breaks made spaces in one line, line feeds kept where asked.
#include <gtest/gtest.h>

#include "display_text.h"

namespace qlx {
namespace {

// Runs a table of outside texts through displayText and compares the whole result, then checks
// withBidiControlsReplaced by itself. A row pairs a text and a LineBreaks choice with the exact
// text expected. Together the rows pin that a bidirectional control becomes one U+FFFD and another
// control character one space, while with LineBreaks::kept a line feed survives and CR LF shrinks
// to it.
struct DisplayCase {
    const char* what;
    QString text;
    LineBreaks breaks;
    QString shown;
};

TEST(DisplayTextTest, OutsideTextShowsNoControlThatReordersOrBreaksIt) {
    // QString::arg fills in all the places marked %1 at once, so a pattern such as "a%1b%1c" gets
    // this replacement mark at both.
    const QString bad(QChar(0xFFFD));
    const DisplayCase cases[] = {
        {"plain name kept", QStringLiteral("Forno leste 3"), LineBreaks::toSpaces,
         QStringLiteral("Forno leste 3")},
        {"markup kept as text", QStringLiteral("<img src=p.png>"), LineBreaks::toSpaces,
         QStringLiteral("<img src=p.png>")},
        {"accents and symbols kept", QStringLiteral("Caldeira Ç °C ±"), LineBreaks::toSpaces,
         QStringLiteral("Caldeira Ç °C ±")},
        {"right-to-left override", QStringLiteral("KV\u202E4321"), LineBreaks::toSpaces,
         QStringLiteral("KV") + bad + QStringLiteral("4321")},
        {"every embedding and override", QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u202Ef"),
         LineBreaks::toSpaces, QStringLiteral("a%1b%1c%1d%1e%1f").arg(bad)},
        {"isolates", QStringLiteral("\u2066a\u2067b\u2068c\u2069"), LineBreaks::toSpaces,
         QStringLiteral("%1a%1b%1c%1").arg(bad)},
        {"marks", QStringLiteral("a\u200Eb\u200Fc\u061Cd"), LineBreaks::toSpaces,
         QStringLiteral("a%1b%1c%1d").arg(bad)},
        {"zero-width joiner is no control", QStringLiteral("a\u200Db"), LineBreaks::toSpaces,
         QStringLiteral("a\u200Db")},
        {"CR, LF and tab in one line", QStringLiteral("a\rb\nc\td"), LineBreaks::toSpaces,
         QStringLiteral("a b c d")},
        {"CR LF in one line is two spaces", QStringLiteral("a\r\nb"), LineBreaks::toSpaces,
         QStringLiteral("a  b")},
        {"escape, NUL, DEL and C1",
         QStringLiteral("a\x1b[2Jb") + QChar(0) + QStringLiteral("\x7f\u0085c"),
         LineBreaks::toSpaces, QStringLiteral("a [2Jb   c")},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029c"), LineBreaks::toSpaces,
         QStringLiteral("a b c")},
        {"line feeds kept", QStringLiteral("a\nb"), LineBreaks::kept, QStringLiteral("a\nb")},
        {"CR LF kept as one line feed", QStringLiteral("a\r\nb"), LineBreaks::kept,
         QStringLiteral("a\nb")},
        {"lone CR and tab still spaces", QStringLiteral("a\rb\tc"), LineBreaks::kept,
         QStringLiteral("a b c")},
        {"bidi replaced with line feeds kept", QStringLiteral("a\u202E\nb"), LineBreaks::kept,
         QStringLiteral("a") + bad + QStringLiteral("\nb")},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(displayText(c.text, c.breaks), c.shown);
    }
}

// The terminal form touches bidirectional controls alone: CR, LF and escape come back unchanged,
// where displayText would turn the escape into a space. A caller that needs those handled can't
// rely on this function for it.
TEST(DisplayTextTest, OnlyBidiControlsAreReplacedForTheTerminal) {
    EXPECT_EQ(withBidiControlsReplaced(QStringLiteral("a\u202Eb\u2066c\r\n\x1b")),
              QStringLiteral("a\uFFFDb\uFFFDc\r\n\x1b"));
    // A text without such controls must come back equal.
    EXPECT_EQ(withBidiControlsReplaced(QStringLiteral("Forno")), QStringLiteral("Forno"));
}

}  // namespace
}  // namespace qlx
