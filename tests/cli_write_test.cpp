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
                         "Entrada: Termopar tipo K (D) -> Termopar tipo J (C): confirmado",
                         "Saída: Corrente (4...20 mA) (A) -> Tensão (0...10 V) (G): confirmado",
                         "Offset: 0.0 -> 1.5: confirmado",
                         "Sinal de erro: Faixa mínima -> Faixa máxima: confirmado",
                         "Nome: \"QLX Demo\" -> \"Forno 3\": confirmado",
                         "Taxa de atualização: 1 s -> 5 s: confirmado",
                     }));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(board->config().name, QByteArray("Forno 3"));
    EXPECT_EQ(board->config().samplingTime, 5);
}

TEST_F(CliTest, NothingToChangeSendsNothing) {
    EXPECT_EQ(run({"write", "--input", "Termopar tipo K", "--min", "0", "--name", "QLX Demo"}),
              kSuccess);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    EXPECT_EQ(outLines(), QStringList{"/dev/ttyACM0: nada a alterar"});
}

TEST_F(CliTest, DryRunShowsTheChangesAndSendsNothing) {
    EXPECT_EQ(run({"write", "--input", "ma", "--dry-run"}), kSuccess);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    // A new input type moves the range into its limits, as the configuration page does.
    EXPECT_EQ(outLines(), (QStringList{
                              "/dev/ttyACM0: Entrada: Termopar tipo K (D) -> Corrente (mA) (S): "
                              "seria enviado",
                              "/dev/ttyACM0: Faixa máxima: 100.0 -> 20.0: seria enviado",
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
    EXPECT_TRUE(err.endsWith(QStringLiteral("/dev/ttyACM0: nada foi enviado\n")));
}

INSTANTIATE_TEST_SUITE_P(
    ConfigurationPageRules, InvalidValueTest,
    ::testing::Values(
        InvalidValue{"minBelowSensor",
                     {"--min", "-210.5"},
                     "--min -210.5: fora da faixa permitida de -210.0 a 1373.0 °C para "
                     "Termopar tipo K (D)"},
        InvalidValue{"maxAboveSensor", {"--max", "1373.1"}, "--max 1373.1: fora"},
        InvalidValue{"minNotBelowMax",
                     {"--min", "100"},
                     "--min 100: a faixa mínima deve ficar abaixo da faixa máxima"},
        InvalidValue{"maxNotAboveMin", {"--max", "0"}, "--max 0: a faixa mínima deve ficar"},
        InvalidValue{"boundsCrossed", {"--min", "50", "--max", "40"}, "deve ficar abaixo"},
        InvalidValue{"limitsOfTheNewInput",
                     {"--input", "Corrente (mA)", "--max", "20,01"},
                     "--max 20,01: fora da faixa permitida de 0.0 a 20.0 mA para Corrente (mA)"},
        InvalidValue{"offsetBeyondBoardLimits", {"--offset", "1000.5"}, "fora de -1000.0 a 1000.0"},
        InvalidValue{"offsetLoneSign", {"--offset", "-"}, "--offset -: não é um número"},
        InvalidValue{"minTwoPoints", {"--min", "1.2.3"}, "--min 1.2.3: não é um número"},
        InvalidValue{"rateZero", {"--rate", "00"}, "--rate 00: a taxa de atualização é de 1 a 60"},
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
                  "/dev/ttyACM0: Saída: Corrente (4...20 mA) (A) -> Tensão (0...10 V) (G): "
                  "recusado",
                  "/dev/ttyACM0: Taxa de atualização: 1 s -> 10 s: confirmado",
              }));
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: a placa recusou ou não confirmou "
                                  "1 de 2 campos; eles mantêm os valores anteriores\n"));
    EXPECT_TRUE(console.contains(QStringLiteral("Error String: (B-)")));
}

TEST_F(CliTest, ABoardThatGoesSilentMidWriteGetsOnlyWholeFrames) {
    board->goAwayAfter(11 + 1);  // the read, then one write
    EXPECT_EQ(run({"write", "--offset", "2", "--min", "-5", "--name", "Linha 4"}),
              kFieldNotWritten);
    EXPECT_EQ(outLines(), (QStringList{
                              "/dev/ttyACM0: Offset: 0.0 -> 2.0: confirmado",
                              "/dev/ttyACM0: Faixa mínima: 0.0 -> -5.0: recusado",
                              "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": recusado",
                          }));
    EXPECT_TRUE(err.contains(QStringLiteral("2 de 3 campos"))) << err.toStdString();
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
    EXPECT_EQ(outLines(), (QStringList{"/dev/ttyACM0: Taxa de atualização: 1 s -> 3 s: confirmado",
                                       "/dev/ttyACM1: Taxa de atualização: 1 s -> 3 s: recusado"}));
    EXPECT_EQ(board->config().samplingTime, 3);
}

}  // namespace
}  // namespace qlx::cli
