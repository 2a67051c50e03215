// Counted texts: the noun agrees with its number ("1 campo", "2 campos", "1 de 1 campo").
#include <gtest/gtest.h>

#include "counted_text.h"

namespace qlx {
namespace {

// Checks that the noun follows the total and not the part, so 1 of 2 gives "1 de 2 campos" and 0
// of 1 gives "0 de 1 campo".
TEST(CountedText, TheNounAgreesWithItsNumber) {
    const QString one = QStringLiteral("campo");
    const QString many = QStringLiteral("campos");
    const struct {
        qint64 part;
        qint64 total;
        const char* count;  // counted(total)
        const char* part_;  // countedPart(part, total)
    } cases[] = {
        {0, 0, "0 campos", "0 de 0 campos"}, {0, 1, "1 campo", "0 de 1 campo"},
        {1, 1, "1 campo", "1 de 1 campo"},   {1, 2, "2 campos", "1 de 2 campos"},
        {2, 3, "3 campos", "2 de 3 campos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part_);
        EXPECT_EQ(counted(c.total, one, many), QString::fromUtf8(c.count));
        EXPECT_EQ(countedPart(c.part, c.total, one, many), QString::fromUtf8(c.part_));
    }
    // countedWord returns the word without the number, which lets a verb agree as well. Zero takes
    // the plural, as it does in "0 campos".
    EXPECT_EQ(countedWord(1, QStringLiteral("espera"), QStringLiteral("esperam")),
              QStringLiteral("espera"));
    EXPECT_EQ(countedWord(0, QStringLiteral("espera"), QStringLiteral("esperam")),
              QStringLiteral("esperam"));
}

}  // namespace
}  // namespace qlx
