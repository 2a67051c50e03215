// Command lines that must be refused before anything reaches a board, and the help.
#include "cli_fixture.h"
#include "exit_codes.h"
#include "on_duty_options.h"

namespace qlx::cli {
namespace {

// Runs whole command lines through the CliTest fixture and judges them by exit code, standard
// output, standard error and the frames the simulated board received. A table of refused lines
// feeds one parameterized test; the tests after it cover help, version, the global options, values
// that look like options and the cutting of very long arguments. The out, err, console and
// simAsked of the fixture tell of the latest run, so a test that compares runs copies what it
// needs first. The last test leaves the fixture aside and calls the parser and onDutyOf directly.
struct BadLine {
    const char* name;
    QStringList arguments;
    const char* message;  // part of the one-line message
};

// CliTest brings the board and run(), WithParamInterface brings GetParam(); TEST_P needs both in
// one class.
class BadCommandLineTest : public CliTest, public ::testing::WithParamInterface<BadLine> {};

// A refusal must leave no trace but its message: not even a reading frame goes to the board, and
// standard output stays empty for whoever parses it.
TEST_P(BadCommandLineTest, ExitsWithTwoAndSendsNothing) {
    const BadLine& line = GetParam();
    EXPECT_EQ(run(line.arguments), kInvalidArguments);
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    // Exactly one line break, the one ending the message. The case whose argument itself contains
    // a line feed passes only because that character is echoed as \x0a. The assertion is fatal, so
    // the text is compared only for a message of one line.
    ASSERT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(line.message))) << err.toStdString();
}

// The last argument makes each case's name part of the test's name, so names must be unique and
// hold only letters and digits. Some cases sit just past a rule: -1000.05 has 8 characters where 7
// are allowed, and the long name has 29 where 25 are. Control characters are echoed as \x escapes,
// while the bidirectional controls are replaced by U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Refused, BadCommandLineTest,
    ::testing::Values(
        BadLine{"noCommand", {}, "nenhum comando dado"},
        BadLine{"unknownCommand", {"erase"}, "comando desconhecido \"erase\""},
        BadLine{
            "unknownOption", {"read", "--frobnicate"}, "opção desconhecida --frobnicate para read"},
        BadLine{"optionOfAnotherCommand",
                {"list", "--port", "/dev/ttyACM0"},
                "opção desconhecida --port para list"},
        BadLine{"optionBeforeCommand", {"--json", "list"}, "as opções vêm depois do comando"},
        BadLine{"missingValueAtEnd", {"write", "--offset"}, "--offset precisa de um valor"},
        BadLine{"missingValueBeforeOption",
                {"write", "--name", "--dry-run"},
                "--name precisa de um valor"},
        BadLine{"flagWithValue", {"read", "--all=yes"}, "--all não aceita valor"},
        BadLine{"givenTwice", {"write", "--rate", "5", "--rate", "6"}, "--rate dada duas vezes"},
        BadLine{"portAndAll",
                {"read", "--port", "/dev/ttyACM0", "--all"},
                "--port e --all não podem ser usados juntos"},
        BadLine{"strayArgument", {"read", "now"}, "argumento inesperado \"now\""},
        BadLine{"countZero", {"watch", "--count", "0"}, "--count precisa de um número inteiro"},
        BadLine{"countWord", {"watch", "--count", "ten"}, "--count precisa de um número inteiro"},
        BadLine{"writeWithoutFields", {"write", "--dry-run"}, "nada a gravar"},
        // Who, for which order and why go with what is recorded or printed, and nowhere else.
        BadLine{"operatorOnRead",
                {"read", "--operator", "Ana"},
                "opção desconhecida --operator para read"},
        BadLine{"reasonOnReport",
                {"report", "--pdf", "r.pdf", "--reason", "x"},
                "opção desconhecida --reason para report"},
        BadLine{"workOrderWithoutValue",
                {"write", "--offset", "2", "--work-order"},
                "--work-order precisa de um valor"},
        BadLine{"unknownOutput", {"write", "--output", "4-20"}, "tipos de saída válidos: A"},
        BadLine{"errorSignalWord", {"write", "--error", "high"}, "use min ou max"},
        BadLine{"offsetTooLong", {"write", "--offset", "-1000.05"}, "no máximo 7 caracteres"},
        BadLine{"offsetExponent", {"write", "--offset", "1e3"}, "no máximo 7 caracteres"},
        BadLine{"rateWithPoint", {"write", "--rate", "1.5"}, "--rate \"1.5\""},
        BadLine{"rateThreeDigits", {"write", "--rate", "005"}, "--rate \"005\""},
        BadLine{"nameWithBracket", {"write", "--name", "Forno (2)"}, "\"(\" não é aceito"},
        BadLine{"nameBeyondLatin1", {"write", "--name", "Forno №2"}, "\"№\" não é aceito"},
        BadLine{"nameTooLong",
                {"write", "--name", "Caldeira principal do bloco B"},
                "no máximo 25 caracteres"},
        // The board's letters are not the thermocouples' letters.
        BadLine{"inputLetterOfTwoMeanings",
                {"write", "--input", "K"},
                "tipo de entrada ambíguo \"K\": para o Termopar tipo K use --input \"Termopar "
                "tipo K\" ou --input tipoK; para a letra K da placa (Termorresistência Ni-100) "
                "use --input letra:K"},
        BadLine{
            "unknownBoardLetter", {"write", "--input", "letra:R"}, "letra:A \"Termopar tipo B\""},
        BadLine{"controlCharactersEchoed",
                {"erase\x1b]0;x\x07\u009b\n"},
                "comando desconhecido \"erase\\x1b]0;x\\x07\\x9b\\x0a\""},
        BadLine{"controlCharactersInAValue", {"write", "--rate", "\x1b[2J"}, "--rate \"\\x1b[2J\""},
        // A right-to-left override would show the rest of the line reversed.
        BadLine{"bidiControlInAValue",
                {"watch", "--count", "1\u202E0 \u2066x\u2069"},
                "não \"1\uFFFD0 \uFFFDx\uFFFD\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Checking does not stop at the first mistake, so the user can correct them all in one go.
TEST_F(CliTest, EveryInvalidValueIsNamedBeforeAnythingIsSent) {
    EXPECT_EQ(run({"write", "--input", "tipoZ", "--rate", "600", "--name", "a(b)"}),
              kInvalidArguments);
    // One line for each of the three bad values: input, rate and name.
    EXPECT_EQ(err.count(QLatin1Char('\n')), 3) << err.toStdString();
    EXPECT_TRUE(board->receivedFrames().isEmpty());
}

// The unknown option alone would end with kInvalidArguments; a --help after it turns the run into
// a success with nothing on standard error.
TEST_F(CliTest, HelpWinsOverMistakesAndNamesTheExitCodes) {
    EXPECT_EQ(run({"write", "--bogus", "--help"}), kSuccess);
    EXPECT_TRUE(out.startsWith(QStringLiteral("Uso: qlx4200-cli write"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("3  algum campo não está na placa")));
    EXPECT_TRUE(err.isEmpty());

    // With no command at all, -h gives the general help instead of the complaint about a missing
    // command.
    EXPECT_EQ(run({"-h"}), kSuccess);
    EXPECT_TRUE(out.startsWith(QStringLiteral("Uso: qlx4200-cli [--sim] [--timeout S] <comando>")));
    EXPECT_TRUE(board->receivedFrames().isEmpty());
}

// Each command's help names only the exit codes that command can give, in its own words: watch
// and wait neither write nor read a configuration back.
TEST_F(CliTest, EachCommandsHelpListsOnlyItsOwnExitCodes) {
    // Each row says what must be present and, by false or nullptr, what must be absent.
    const struct {
        const char* command;
        bool readBack;            // 3
        const char* interrupted;  // 130, or nullptr
        bool speaksOfWriting;     // code 1 names the read-back, 130 the write
    } cases[] = {{"list", false, nullptr, true},
                 {"read", false, nullptr, true},
                 {"watch", false, nullptr, false},
                 {"wait", false, "  130  interrompido por Ctrl+C\n", false},
                 {"write", true, "  130  write interrompido", true}};
    for (const auto& helpCase : cases) {
        SCOPED_TRACE(helpCase.command);
        EXPECT_EQ(run({helpCase.command, "--help"}), kSuccess);
        // Only the text from the exit code heading on is searched, so words in the description of
        // the options cannot satisfy or spoil the checks.
        const QString codes = out.mid(out.indexOf(QStringLiteral("Códigos de saída:")));
        EXPECT_TRUE(codes.contains(QStringLiteral("  1  "))) << codes.toStdString();
        EXPECT_TRUE(codes.contains(QStringLiteral("  2  argumentos")));
        // Comparing contains() with the flag tests both directions: the line must be there for
        // write and must be missing for the other four commands.
        EXPECT_EQ(codes.contains(QStringLiteral("  3  algum campo")), helpCase.readBack);
        EXPECT_EQ(codes.contains(QStringLiteral("  130  ")), helpCase.interrupted != nullptr);
        if (helpCase.interrupted != nullptr) {
            EXPECT_TRUE(codes.contains(QString::fromUtf8(helpCase.interrupted)))
                << codes.toStdString();
        }
        EXPECT_EQ(codes.contains(QStringLiteral("leitura de volta")), helpCase.speaksOfWriting);
        // This aside belongs to the general help, where one line for code 130 has to serve both
        // write and wait.
        EXPECT_FALSE(codes.contains(QStringLiteral("(wait:")));
    }
    // The general help covers all commands together, so it must hold the codes that the single
    // helps leave out.
    EXPECT_EQ(run({"--help"}), kSuccess);
    EXPECT_TRUE(out.contains(QStringLiteral("  3  algum campo")));
    EXPECT_TRUE(out.contains(QStringLiteral("  130  write interrompido")));
    EXPECT_TRUE(out.contains(QStringLiteral("(wait: interrompido por Ctrl+C)")));
}

// QLX_TEST_VERSION must be a string literal, since it is joined to its neighbours at compile time.
// The whole output is compared, so nothing else may be printed.
TEST_F(CliTest, VersionIsTheBuildsVersion) {
    EXPECT_EQ(run({"--version"}), kSuccess);
    EXPECT_EQ(out, QStringLiteral("qlx4200-cli " QLX_TEST_VERSION "\n"));
}

TEST_F(CliTest, SimIsAGlobalOptionOnEitherSideOfTheCommand) {
    EXPECT_EQ(run({"read", "--sim"}), kSuccess);
    EXPECT_TRUE(simAsked);
    EXPECT_EQ(run({"--sim", "list"}), kSuccess);
    EXPECT_TRUE(simAsked);
    // A run without --sim must report false again, which shows that the option does not linger
    // from the runs before.
    EXPECT_EQ(run({"list"}), kSuccess);
    EXPECT_FALSE(simAsked);
}

// The link's lines (each command and reply) reach standard error only with --verbose; --quiet,
// the default now, is still accepted. Results and problems are the same either way.
TEST_F(CliTest, TheLinksLinesReachStandardErrorOnlyWithVerbose) {
    EXPECT_EQ(run({"--verbose", "read"}), kSuccess);
    // Copied because the runs below replace out; each of them must print these same results.
    const QString results = out;
    // The options are tried before and after the command, since both places are accepted.
    const struct {
        QStringList arguments;
        bool lines;
    } cases[] = {{{"read"}, false},
                 {{"--quiet", "read"}, false},
                 {{"read", "-q"}, false},
                 {{"--verbose", "read"}, true},
                 {{"read", "--verbose"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run(c.arguments), kSuccess);
        EXPECT_EQ(!console.isEmpty(), c.lines) << console.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(out, results);
    }
    // A port that cannot be opened gives a problem without --verbose: it must reach err although
    // the link's own lines stay silent.
    EXPECT_EQ(run({"read", "--port", "/dev/ttyUSB9"}), kLinkFailure);
    EXPECT_TRUE(console.isEmpty());
    EXPECT_FALSE(err.isEmpty()) << "problems are results, not diagnostics";
}

// Needs no board or command line, so it is a plain TEST on the link that simulatedLink() builds.
TEST(SimulatedLink, ItsPortSaysItIsSimulated) {
    const LinkSetup simulated = simulatedLink();
    EXPECT_EQ(simulated.backend->listPortNames(), QStringList{QStringLiteral("simulada")});
}

// A single hyphen before a digit does not make -2,5 an option. A value that starts with two
// hyphens must be joined by the equals sign, because after a space it would count as a missing
// value, as in the refused --name --dry-run.
TEST_F(CliTest, ValuesMayBeNegativeOrJoinedWithAnEqualsSign) {
    EXPECT_EQ(run({"write", "--offset", "-2,5", "--name=--x--"}), kSuccess);
    // The decimal comma is read as a point: -2.5 as a 32-bit IEEE 754 float is C0200000 in
    // hexadecimal, which follows the letter D in the frame. The name goes out as its own
    // characters after H.
    EXPECT_EQ(writesTo(*board), (QStringList{"(DC0200000)", "(H--x--)"}));
}

// An argument of 100 000 characters is not repeated whole, wherever a message repeats it.
TEST_F(CliTest, LongArgumentsAreCutWhereMessagesRepeatThem) {
    const QString huge(100000, QLatin1Char('A'));
    // A cut echo keeps the first 60 characters and states the length of the whole argument.
    const QString cut = QString(60, QLatin1Char('A')) + QStringLiteral("… (100000 caracteres)");
    // Exactly as long as the limit, so it must appear whole, without the ellipsis or the count.
    const QString border(Terminal::kLongestEcho, QLatin1Char('B'));
    // The 60 characters include whatever precedes the letters. /dev/ takes 5 and leaves 55, out of
    // 100005 in all; the two hyphens of the unknown option leave 58, out of 100002. An escape
    // character counts as one, though it is shown as the four characters \x1b, so 59 letters
    // follow it.
    const struct {
        const char* what;
        QStringList arguments;
        QString message;
    } cases[] = {
        {"command", {huge}, QStringLiteral("comando desconhecido \"") + cut + QLatin1Char('"')},
        {"option",
         {"read", "--" + huge},
         "opção desconhecida --" + huge.left(58) + "… (100002 caracteres) para read"},
        {"option with a value", {"read", "--" + huge + "=x"}, "opção desconhecida --" + cut},
        {"name", {"write", "--name", huge}, "--name \"" + cut + "\": no máximo 25 caracteres"},
        {"value after an equals sign", {"write", "--input=" + huge}, "desconhecido \"" + cut},
        {"port",
         {"read", "--port", "/dev/" + huge},
         "abrir /dev/" + huge.left(55) + "… (100005 caracteres)"},
        {"control characters before the cut",
         {"watch", "--count", "\x1b" + huge},
         "não \"\\x1b" + huge.left(59) + "… (100001 caracteres)\""},
        {"at the limit, whole", {"write", "--name", border}, "--name \"" + border + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only failure is asked for, because the cases do not fail alike: the one with the port is
        // a valid command line that fails on opening the port.
        EXPECT_NE(run(c.arguments), kSuccess);
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1);
        // The text shown on a failure is itself shortened, so that a broken cut does not flood the
        // test log.
        EXPECT_TRUE(err.contains(c.message)) << err.left(400).toStdString();
        // Finding the cut text does not prove that the argument is not also repeated whole
        // elsewhere in the message; the limit on the size does.
        EXPECT_LT(err.size(), 2000);
    }
}

}  // namespace
}  // namespace qlx::cli

namespace qlx::cli {
namespace {

// --operator and --work-order each stand in place of their environment variable; a blank one
// leaves the variable's value.
TEST(OnDutyOptionsTest, AnOptionStandsInPlaceOfItsVariable) {
    // An empty string in a variable's column stands for a variable without a value. The two names
    // are settled separately: in optionsWin the operator comes from the option, while the work
    // order, which has no option there, remains the variable's 4712.
    const struct {
        const char* name;
        QStringList arguments;
        const char* operatorVariable;
        const char* workOrderVariable;
        const char* operatorName;
        const char* workOrder;
    } cases[] = {
        {"options", {"write", "--operator", "Ana", "--work-order", "4711"}, "", "", "Ana", "4711"},
        {"variables", {"write"}, "Bruno", "4712", "Bruno", "4712"},
        {"optionsWin",
         {"report", "--operator=Ana", "--pdf", "r.pdf"},
         "Bruno",
         "4712",
         "Ana",
         "4712"},
        {"blankOptionLeavesTheVariable", {"write", "--operator", " "}, "Bruno", "", "Bruno", ""},
        {"trimmed", {"write", "--work-order", " 4711 "}, "  Ana ", "", "Ana", "4711"},
        {"neither", {"write"}, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedArguments parsed = parseArguments(c.arguments);
        // Filled by hand, so the result does not depend on the variables of the process running
        // the tests.
        Environment environment;
        environment.operatorName = QString::fromUtf8(c.operatorVariable);
        environment.workOrder = QString::fromUtf8(c.workOrderVariable);
        const OnDutyNames names = onDutyOf(parsed.invocation, environment);
        // Surrounding spaces are dropped from either source: the option value " 4711 " gives 4711
        // and the variable "  Ana " gives Ana. With neither source the name is empty, not an
        // error.
        EXPECT_EQ(names.operatorName, QString::fromUtf8(c.operatorName));
        EXPECT_EQ(names.workOrder, QString::fromUtf8(c.workOrder));
    }
}

}  // namespace
}  // namespace qlx::cli
