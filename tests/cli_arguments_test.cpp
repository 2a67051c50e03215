// Command lines that must be refused before anything reaches a board, and the help.
#include "cli_fixture.h"
#include "exit_codes.h"

namespace qlx::cli {
namespace {

struct BadLine {
    const char* name;
    QStringList arguments;
    const char* message;  // part of the one-line message
};

class BadCommandLineTest : public CliTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(BadCommandLineTest, ExitsWithTwoAndSendsNothing) {
    const BadLine& line = GetParam();
    EXPECT_EQ(run(line.arguments), kInvalidArguments);
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    ASSERT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(line.message))) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, BadCommandLineTest,
    ::testing::Values(
        BadLine{"noCommand", {}, "no command given"},
        BadLine{"unknownCommand", {"erase"}, "unknown command \"erase\""},
        BadLine{"unknownOption", {"read", "--verbose"}, "unknown option --verbose for read"},
        BadLine{"optionOfAnotherCommand",
                {"list", "--port", "/dev/ttyACM0"},
                "unknown option --port for list"},
        BadLine{"optionBeforeCommand", {"--json", "list"}, "options follow the command"},
        BadLine{"missingValueAtEnd", {"write", "--offset"}, "--offset needs a value"},
        BadLine{
            "missingValueBeforeOption", {"write", "--name", "--dry-run"}, "--name needs a value"},
        BadLine{"flagWithValue", {"read", "--all=yes"}, "--all takes no value"},
        BadLine{"givenTwice", {"write", "--rate", "5", "--rate", "6"}, "--rate given twice"},
        BadLine{"portAndAll",
                {"read", "--port", "/dev/ttyACM0", "--all"},
                "--port and --all exclude each other"},
        BadLine{"strayArgument", {"read", "now"}, "unexpected argument \"now\""},
        BadLine{"countZero", {"watch", "--count", "0"}, "--count needs a whole number"},
        BadLine{"countWord", {"watch", "--count", "ten"}, "--count needs a whole number"},
        BadLine{"writeWithoutFields", {"write", "--dry-run"}, "nothing to write"},
        BadLine{"unknownOutput", {"write", "--output", "4-20"}, "valid output types: A"},
        BadLine{"errorSignalWord", {"write", "--error", "high"}, "give min or max"},
        BadLine{"offsetTooLong", {"write", "--offset", "-1000.05"}, "at most 7 characters"},
        BadLine{"offsetExponent", {"write", "--offset", "1e3"}, "at most 7 characters"},
        BadLine{"rateWithPoint", {"write", "--rate", "1.5"}, "--rate \"1.5\""},
        BadLine{"rateThreeDigits", {"write", "--rate", "005"}, "--rate \"005\""},
        BadLine{"nameWithBracket", {"write", "--name", "Forno (2)"}, "\"(\" is not accepted"},
        BadLine{"nameBeyondLatin1", {"write", "--name", "Forno №2"}, "\"№\" is not accepted"},
        BadLine{"nameTooLong",
                {"write", "--name", "Caldeira principal do bloco B"},
                "at most 25 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, EveryInvalidValueIsNamedBeforeAnythingIsSent) {
    EXPECT_EQ(run({"write", "--input", "tipoZ", "--rate", "600", "--name", "a(b)"}),
              kInvalidArguments);
    EXPECT_EQ(err.count(QLatin1Char('\n')), 3) << err.toStdString();
    EXPECT_TRUE(board->receivedFrames().isEmpty());
}

TEST_F(CliTest, HelpWinsOverMistakesAndNamesTheExitCodes) {
    EXPECT_EQ(run({"write", "--bogus", "--help"}), kSuccess);
    EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: qlx4200-cli write"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("3  the board refused or did not acknowledge")));
    EXPECT_TRUE(err.isEmpty());

    EXPECT_EQ(run({"-h"}), kSuccess);
    EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: qlx4200-cli [--sim] <command>")));
    EXPECT_TRUE(board->receivedFrames().isEmpty());
}

TEST_F(CliTest, VersionIsTheBuildsVersion) {
    EXPECT_EQ(run({"--version"}), kSuccess);
    EXPECT_EQ(out, QStringLiteral("qlx4200-cli " QLX_TEST_VERSION "\n"));
}

TEST_F(CliTest, SimIsAGlobalOptionOnEitherSideOfTheCommand) {
    EXPECT_EQ(run({"read", "--sim"}), kSuccess);
    EXPECT_TRUE(simAsked);
    EXPECT_EQ(run({"--sim", "list"}), kSuccess);
    EXPECT_TRUE(simAsked);
    EXPECT_EQ(run({"list"}), kSuccess);
    EXPECT_FALSE(simAsked);
}

TEST_F(CliTest, ValuesMayBeNegativeOrJoinedWithAnEqualsSign) {
    EXPECT_EQ(run({"write", "--offset", "-2,5", "--name=--x--"}), kSuccess);
    EXPECT_EQ(writesTo(*board), (QStringList{"(DC0200000)", "(H--x--)"}));
}

}  // namespace
}  // namespace qlx::cli
