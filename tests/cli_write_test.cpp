// write: the configuration page's checks, then the desktop tool's save.
#include "cli_fixture.h"
#include "exit_codes.h"

namespace qlx::cli {
namespace {

// The simulated board starts as a K thermocouple (-210 to 1373 °C), 4...20 mA, offset 0,
// range 0 to 100, error at the minimum, "QLX Demo", 1 s.

TEST_F(CliTest, SendsOnlyWhatDiffersInTheDesktopToolsOrder) {
    EXPECT_EQ(run({"write", "--rate", "5", "--name", "Forno 3", "--error", "MAX", "--max", "100",
                   "--offset", "1,5", "--output", "Tensão (0...10 V)", "--input", "C"}),
              kSuccess);
    // --max 100 is the board's value already, so it is not sent.
    EXPECT_EQ(writesTo(*board),
              (QStringList{"(AC)", "(BG)", "(D3FC00000)", "(CH)", "(HForno 3)", "(G5)"}));
    QStringList lines = outLines();
    for (QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("/dev/ttyACM0: ")));
        line.remove(0, 14);
    }
    EXPECT_EQ(lines, (QStringList{
                         "input: Termopar tipo K (D) -> Termopar tipo J (C): acknowledged",
                         "output: Corrente (4...20 mA) (A) -> Tensão (0...10 V) (G): acknowledged",
                         "offset: 0.0 -> 1.5: acknowledged",
                         "error: Faixa mínima -> Faixa máxima: acknowledged",
                         "name: \"QLX Demo\" -> \"Forno 3\": acknowledged",
                         "rate: 1 s -> 5 s: acknowledged",
                     }));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(board->config().name, QByteArray("Forno 3"));
    EXPECT_EQ(board->config().samplingTime, 5);
}

TEST_F(CliTest, NothingToChangeSendsNothing) {
    EXPECT_EQ(run({"write", "--input", "Termopar tipo K", "--min", "0", "--name", "QLX Demo"}),
              kSuccess);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    EXPECT_EQ(outLines(), QStringList{"/dev/ttyACM0: nothing to change"});
}

TEST_F(CliTest, DryRunShowsTheChangesAndSendsNothing) {
    EXPECT_EQ(run({"write", "--input", "ma", "--dry-run"}), kSuccess);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    // A new input type moves the range into its limits, as the configuration page does.
    EXPECT_EQ(outLines(), (QStringList{
                              "/dev/ttyACM0: input: Termopar tipo K (D) -> Corrente (mA) (S): "
                              "would be sent",
                              "/dev/ttyACM0: max: 100.0 -> 20.0: would be sent",
                          }));
}

struct InvalidValue {
    const char* name;
    QStringList options;
    const char* message;
};

class InvalidValueTest : public CliTest, public ::testing::WithParamInterface<InvalidValue> {};

TEST_P(InvalidValueTest, SaysWhyAndSendsNothing) {
    const InvalidValue& c = GetParam();
    QStringList arguments{"write"};
    arguments.append(c.options);
    EXPECT_EQ(run(arguments), kInvalidArguments);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    EXPECT_TRUE(err.endsWith(QStringLiteral("/dev/ttyACM0: nothing was sent\n")));
}

INSTANTIATE_TEST_SUITE_P(
    ConfigurationPageRules, InvalidValueTest,
    ::testing::Values(
        InvalidValue{"minBelowSensor",
                     {"--min", "-210.5"},
                     "--min -210.5: outside the permitted range -210.0 to 1373.0 °C for "
                     "Termopar tipo K (D)"},
        InvalidValue{"maxAboveSensor", {"--max", "1373.1"}, "--max 1373.1: outside"},
        InvalidValue{"minNotBelowMax",
                     {"--min", "100"},
                     "--min 100: the range minimum must stay below the range maximum"},
        InvalidValue{"maxNotAboveMin", {"--max", "0"}, "--max 0: the range minimum must stay"},
        InvalidValue{"boundsCrossed", {"--min", "50", "--max", "40"}, "must stay below"},
        InvalidValue{"limitsOfTheNewInput",
                     {"--input", "Corrente (mA)", "--max", "20,01"},
                     "--max 20,01: outside the permitted range 0.0 to 20.0 mA for Corrente (mA)"},
        InvalidValue{
            "offsetBeyondBoardLimits", {"--offset", "1000.5"}, "outside -1000.0 to 1000.0"},
        InvalidValue{"offsetLoneSign", {"--offset", "-"}, "--offset -: not a number"},
        InvalidValue{"minTwoPoints", {"--min", "1.2.3"}, "--min 1.2.3: not a number"},
        InvalidValue{"rateZero", {"--rate", "00"}, "--rate 00: the update rate is 1 to 60"},
        InvalidValue{"rateAboveSixty", {"--rate", "61"}, "--rate 61"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, BothBoundsMayMoveBeyondTheOldRange) {
    // The page takes the maximum first here (1000 > old maximum 100 as a minimum would fail).
    EXPECT_EQ(run({"write", "--min", "500", "--max", "1000"}), kSuccess);
    EXPECT_EQ(writesTo(*board), (QStringList{"(E43FA0000)", "(F447A0000)"}));
    // And the minimum first when the maximum goes below the old minimum.
    EXPECT_EQ(run({"write", "--min", "-200", "--max", "-100"}), kSuccess);
    EXPECT_EQ(board->config().rangeMin, -200.0F);
    EXPECT_EQ(board->config().rangeMax, -100.0F);
}

TEST_F(CliTest, ARefusedFieldIsReportedAndTheOthersAreWritten) {
    board->setFault('B', Fault::refuse);
    EXPECT_EQ(run({"write", "--output", "G", "--rate", "10"}), kFieldNotWritten);
    EXPECT_EQ(writesTo(*board), (QStringList{"(BG)", "(G10)"}));
    EXPECT_EQ(outLines(),
              (QStringList{
                  "/dev/ttyACM0: output: Corrente (4...20 mA) (A) -> Tensão (0...10 V) (G): "
                  "refused",
                  "/dev/ttyACM0: rate: 1 s -> 10 s: acknowledged",
              }));
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: the board refused or did not "
                                  "acknowledge 1 of 2 fields; they keep their old values\n"));
    EXPECT_TRUE(console.contains(QStringLiteral("Error String: (B-)")));
}

TEST_F(CliTest, ABoardThatGoesSilentMidWriteGetsOnlyWholeFrames) {
    board->goAwayAfter(11 + 1);  // the read, then one write
    EXPECT_EQ(run({"write", "--offset", "2", "--min", "-5", "--name", "Linha 4"}),
              kFieldNotWritten);
    EXPECT_EQ(outLines(), (QStringList{
                              "/dev/ttyACM0: offset: 0.0 -> 2.0: acknowledged",
                              "/dev/ttyACM0: min: 0.0 -> -5.0: refused",
                              "/dev/ttyACM0: name: \"QLX Demo\" -> \"Linha 4\": refused",
                          }));
    EXPECT_TRUE(err.contains(QStringLiteral("2 of 3 fields"))) << err.toStdString();
    // Every unanswered write went out whole, three times, as the desktop tool sends it.
    EXPECT_EQ(writesTo(*board),
              (QStringList{"(D40000000)", "(EC0A00000)", "(EC0A00000)", "(EC0A00000)", "(HLinha 4)",
                           "(HLinha 4)", "(HLinha 4)"}));
}

TEST_F(CliTest, WriteToEveryBoardReportsTheWorstOutcome) {
    auto refusing = std::make_shared<SimulatedBoard>();
    refusing->setFault('G', Fault::refuse);
    InProcessPortInfo secondPort;
    secondPort.portName = QStringLiteral("/dev/ttyACM1");
    backend =
        makeInProcessBackend(QList<FakePort>{boardPort(board), boardPort(refusing, secondPort)});

    EXPECT_EQ(run({"write", "--all", "--rate", "3"}), kFieldNotWritten);
    EXPECT_EQ(outLines(), (QStringList{"/dev/ttyACM0: rate: 1 s -> 3 s: acknowledged",
                                       "/dev/ttyACM1: rate: 1 s -> 3 s: refused"}));
    EXPECT_EQ(board->config().samplingTime, 3);
}

}  // namespace
}  // namespace qlx::cli
