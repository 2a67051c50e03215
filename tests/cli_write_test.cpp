// write: the configuration page's checks, then the desktop tool's save.
#include "cli_fixture.h"
#include "exit_codes.h"

#include <functional>
#include <memory>

namespace qlx::cli {
namespace {

// The simulated board starts as a K thermocouple (-210 to 1373 °C), 4...20 mA, offset 0,
// range 0 to 100, error at the minimum, "QLX Demo", 1 s.

TEST_F(CliTest, SendsOnlyWhatDiffersInTheDesktopToolsOrder) {
    // The options come in another order than the commands, which go out as A, B, D, C, H, G
    // whatever was typed first. The offset is typed with a decimal comma and sent as the bits of a
    // 32-bit float: 1.5 is 3FC00000.
    EXPECT_EQ(run({"write", "--rate", "5", "--name", "Forno 3", "--error", "MAX", "--max", "100",
                   "--offset", "1,5", "--output", "Tensão (0...10 V)", "--input", "C"}),
              kSuccess);
    // --max 100 is the board's value already, so it is not sent.
    EXPECT_EQ(writesTo(*board),
              (QStringList{"(AC)", "(BG)", "(D3FC00000)", "(CH)", "(HForno 3)", "(G5)"}));
    QStringList lines = outLines();
    for (QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("/dev/ttyACM0: ")));
        // Removes the 14 characters of "/dev/ttyACM0: ", checked just before, so the expected
        // texts below can do without them.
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
    // The frames show what was sent; this shows that the board took it over.
    EXPECT_EQ(board->config().name, QByteArray("Forno 3"));
    EXPECT_EQ(board->config().samplingTime, 5);
}

TEST_F(CliTest, NothingToChangeSendsNothing) {
    // Each value equals what the board holds, also where it is written differently: "0" is
    // compared as a number with 0.0. With nothing to send the command still succeeds.
    EXPECT_EQ(run({"write", "--input", "Termopar tipo K", "--min", "0", "--name", "QLX Demo"}),
              kSuccess);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    EXPECT_EQ(outLines(), QStringList{"/dev/ttyACM0: nada a alterar"});
}

TEST_F(CliTest, DryRunShowsTheChangesAndSendsNothing) {
    // "ma" is the value name of the current input in lower case. Its limits are 0 to 20 mA, so the
    // old maximum of 100.0 comes down to 20.0, while the minimum of 0 already fits and gets no
    // line.
    EXPECT_EQ(run({"write", "--input", "ma", "--dry-run"}), kSuccess);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    // A new input type moves the range into its limits, as the configuration page does.
    EXPECT_EQ(outLines(), (QStringList{
                              "/dev/ttyACM0: Entrada: Termopar tipo K (D) -> Corrente (mA) (S): "
                              "seria enviado",
                              "/dev/ttyACM0: Faixa máxima: 100.0 -> 20.0: seria enviado",
                          }));
}

// One refused command line: `options` follow the word write, and `message` is a piece of the
// expected error text, not the whole of it.
struct InvalidValue {
    const char* name;
    QStringList options;
    const char* message;
};

class InvalidValueTest : public CliTest, public ::testing::WithParamInterface<InvalidValue> {};

// The checks are made against the board's present configuration, so the board is read but gets no
// write. Standard output stays empty and the last error line says that nothing was sent.
TEST_P(InvalidValueTest, SaysWhyAndSendsNothing) {
    const InvalidValue& c = GetParam();
    QStringList arguments{"write"};
    arguments.append(c.options);
    EXPECT_EQ(run(arguments), kInvalidArguments);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    // Decoded as UTF-8 because the messages hold accents and the degree sign.
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    EXPECT_TRUE(err.endsWith(QStringLiteral("/dev/ttyACM0: nada foi enviado\n")));
}

// The values sit just past a limit: 1373.1 against 1373.0, 61 against 60, a minimum of 100 equal
// to the maximum. 20,01 would fit the old K thermocouple, so its refusal shows that the limits of
// the new input apply. The names become part of the test names and may therefore hold only letters
// and digits.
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

// The two bounds are judged together as a new pair. Measured against the old range of 0 to 100, a
// minimum of 500 alone would be refused.
TEST_F(CliTest, BothBoundsMayMoveBeyondTheOldRange) {
    // The page takes the maximum first here (1000 > old maximum 100 as a minimum would fail).
    EXPECT_EQ(run({"write", "--min", "500", "--max", "1000"}), kSuccess);
    // E carries the minimum and F the maximum, each as float bits: 500 is 43FA0000 and 1000 is
    // 447A0000.
    EXPECT_EQ(writesTo(*board), (QStringList{"(E43FA0000)", "(F447A0000)"}));
    // And the minimum first when the maximum goes below the old minimum.
    EXPECT_EQ(run({"write", "--min", "-200", "--max", "-100"}), kSuccess);
    // Exact comparison is fine here, as -200 and -100 have an exact form as floats.
    EXPECT_EQ(board->config().rangeMinimum, -200.0F);
    EXPECT_EQ(board->config().rangeMaximum, -100.0F);
}

// The read that verifies every write: the configuration commands in the read's order, without
// the identity.
const QStringList kReadBack{"(a)", "(b)", "(d)", "(e)", "(f)", "(c)", "(h)", "(g)"};

// The frames sent after the first write command.
QStringList fromFirstWrite(const QStringList& frames) {
    // Write commands have a capital after the bracket, "(G5)", and read commands a small letter,
    // "(g)". The result begins with the first write itself, which cuts away the read at the start
    // of the command.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // The length test comes first because at(1) must not be called on a frame of a single
        // character.
        if (frames.at(i).size() > 1 && frames.at(i).at(1).isUpper()) {
            return frames.mid(i);
        }
    }
    // With no write among the frames the result is empty, so a comparison with expected frames
    // fails.
    return {};
}

// A write of the update rate whose reply is disturbed, next to a name the board acknowledges.
struct AckCase {
    const char* name;
    Fault fault;
    int storedRate;       // what the board holds afterwards
    const char* outcome;  // the rate's line ends with it
    int exitCode;
    const char* problem;  // on standard error
};

// GoogleTest finds this by overload and prints the case's name when a test fails; otherwise it
// would dump the struct's bytes.
void PrintTo(const AckCase& c, std::ostream* os) { *os << c.name; }

class UncleanAckTest : public CliTest, public ::testing::WithParamInterface<AckCase> {};

// The fault sits on G alone, so the name, sent first with H, is acknowledged as usual. The outcome
// for the rate is then decided by what is read back and not by the disturbed reply.
TEST_P(UncleanAckTest, ReadsBackAndTellsWhatTheBoardHolds) {
    const AckCase& c = GetParam();
    board->setFault('G', c.fault);
    EXPECT_EQ(run({"write", "--name", "Linha 4", "--rate", "5"}), c.exitCode);
    // Asks the simulated board itself, so the reported outcome is checked against what is really
    // stored.
    EXPECT_EQ(board->config().samplingTime, c.storedRate);
    EXPECT_EQ(outLines(), (QStringList{
                              "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": confirmado",
                              QStringLiteral("/dev/ttyACM0: Taxa de atualização: 1 s -> 5 s: ") +
                                  QString::fromUtf8(c.outcome),
                          }));
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: ") + QString::fromUtf8(c.problem) +
                       QLatin1Char('\n'));
    EXPECT_FALSE(err.contains(QStringLiteral("anteriores")));
    // The read-back comes after the last write, whatever the write's attempts were.
    const QStringList frames = fromFirstWrite(framesOf(*board));
    EXPECT_EQ(frames.first(), "(HLinha 4)");
    // Compares just the last eight frames, because the number of G frames before them depends on
    // how often the fault makes the write repeat.
    EXPECT_EQ(frames.mid(frames.size() - kReadBack.size()), kReadBack);
}

// The ending of the rate's line and the closing line on standard error, first for a value that was
// stored, then for one that was not. "1 de 2" counts the rate among the two fields of the command,
// name and rate.
const char* const kNewValue = "a placa tem o novo valor (confirmação perdida)";
const char* const kLostAck =
    "1 de 2 campos sem confirmação limpa; lidos de volta, a placa tem os novos valores";
const char* const kPreviousValue = "não gravado: a placa manteve o valor anterior";
const char* const kNotWritten = "a placa não gravou 1 de 2 campos (conferido lendo de volta)";

// lostReply and silent look the same from outside, as no answer comes to the write. Only the
// read-back tells them apart: the first finds 5 and counts as success, the second finds 1 and ends
// with kFieldNotWritten.
INSTANTIATE_TEST_SUITE_P(
    Faults, UncleanAckTest,
    ::testing::Values(
        // The board stored the value; only its acknowledgement was lost.
        AckCase{"shortReply", Fault::shortReply, 5, kNewValue, kSuccess, kLostAck},
        AckCase{"unframed", Fault::unframed, 5, kNewValue, kSuccess, kLostAck},
        AckCase{"wrongEcho", Fault::wrongEcho, 5, kNewValue, kSuccess, kLostAck},
        AckCase{"strayBytes", Fault::stray, 5, kNewValue, kSuccess, kLostAck},
        AckCase{"lostReply", Fault::lostReply, 5, kNewValue, kSuccess, kLostAck},
        // The board did not store it.
        AckCase{"refused", Fault::refuse, 1, kPreviousValue, kFieldNotWritten, kNotWritten},
        AckCase{"unanswered", Fault::silent, 1, kPreviousValue, kFieldNotWritten, kNotWritten}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, ACleanSaveIsVerifiedByReadingBack) {
    EXPECT_EQ(run({"write", "--rate", "5"}), kSuccess);
    // The whole sequence is compared here: one write, not repeated after its clean
    // acknowledgement, then the eight read commands and nothing more.
    EXPECT_EQ(fromFirstWrite(framesOf(*board)), QStringList{"(G5)"} + kReadBack);
}

TEST_F(CliTest, AnAcknowledgedValueTheBoardDidNotKeepFailsVerification) {
    // The board acknowledges the write but stays at 1 s. Without the read-back this would pass as
    // a successful save.
    board->setFault('G', Fault::keepsOldValue);
    // The rate is typed first, yet the name's line comes first below, since the lines follow the
    // order of sending.
    EXPECT_EQ(run({"write", "--rate", "5", "--name", "Linha 4"}), kFieldNotWritten);
    EXPECT_EQ(outLines(), (QStringList{
                              "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": confirmado",
                              "/dev/ttyACM0: Taxa de atualização: 1 s -> 5 s: confirmado, mas "
                              "lido de volta diferente: a placa tem 1 s",
                          }));
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: a placa não gravou 1 de 2 campos "
                                  "(conferido lendo de volta)\n"));
}

TEST_F(CliTest, ARefusedFieldIsReportedAndTheOthersAreWritten) {
    // The board answers the output command with "(B-)", which the verbose log is checked for at
    // the end.
    board->setFault('B', Fault::refuse);
    EXPECT_EQ(run({"--verbose", "write", "--output", "G", "--rate", "10"}), kFieldNotWritten);
    // A refusal is an answer, so the command is not repeated, unlike one that gets no reply. The
    // rate is still written after it.
    EXPECT_EQ(writesTo(*board), (QStringList{"(BG)", "(G10)"}));
    EXPECT_EQ(outLines(),
              (QStringList{
                  "/dev/ttyACM0: Saída: Corrente (4...20 mA) (A) -> Tensão (0...10 V) (G): "
                  "não gravado: a placa manteve o valor anterior",
                  "/dev/ttyACM0: Taxa de atualização: 1 s -> 10 s: confirmado",
              }));
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: a placa não gravou 1 de 2 campos "
                                  "(conferido lendo de volta)\n"));
    EXPECT_TRUE(console.contains(QStringLiteral("Error String: (B-)")));
}

TEST_F(CliTest, AReadBackThatFailsClaimsNothingAboutTheBoard) {
    // The read, then the rate's first attempt, which the board carries out without replying;
    // after it the board answers nothing, the read-back included: a link failure.
    board->goAwayAfter(11 + 1);
    // The lost reply makes the program repeat G5 to a board that is already gone: three attempts,
    // then three of the first read command, "(a)", where the read-back gives up.
    board->setFault('G', Fault::lostReply);
    // A link failure and not kFieldNotWritten, because nothing is known about the field.
    EXPECT_EQ(run({"write", "--rate", "5"}), kLinkFailure);
    // The board did store the 5, which the program cannot see. This is why its message speaks of a
    // missing confirmation and not of a failed write.
    EXPECT_EQ(board->config().samplingTime, 5);
    EXPECT_EQ(outLines(), QStringList{"/dev/ttyACM0: Taxa de atualização: 1 s -> 5 s: sem "
                                      "confirmação: não foi possível ler de volta"});
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: a leitura de volta falhou; não se "
                                  "sabe o que a placa tem em 1 campo\n"));
    // The read-back ends with its first unanswered command.
    EXPECT_EQ(fromFirstWrite(framesOf(*board)),
              (QStringList{"(G5)", "(G5)", "(G5)", "(a)", "(a)", "(a)"}));
}

TEST_F(CliTest, ABoardThatGoesSilentMidWriteGetsOnlyWholeFrames) {
    board->goAwayAfter(11 + 1);  // the read, then one write
    // The offset is acknowledged, the minimum is the first write without an answer, and the name
    // is still tried after it. As float bits 2 is 40000000 and -5 is C0A00000.
    EXPECT_EQ(run({"write", "--offset", "2", "--min", "-5", "--name", "Linha 4"}), kLinkFailure);
    EXPECT_EQ(outLines(),
              (QStringList{
                  "/dev/ttyACM0: Offset: 0.0 -> 2.0: confirmado, mas não foi possível ler de "
                  "volta",
                  "/dev/ttyACM0: Faixa mínima: 0.0 -> -5.0: sem confirmação: não foi possível "
                  "ler de volta",
                  "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": sem confirmação: não foi "
                  "possível ler de volta",
              }));
    // The offset is among the three: it was acknowledged, but without a read-back its value counts
    // as unknown too.
    EXPECT_TRUE(err.contains(QStringLiteral("em 3 campos"))) << err.toStdString();
    // Every unanswered write went out whole, three times, as the desktop tool sends it.
    EXPECT_EQ(writesTo(*board),
              (QStringList{"(D40000000)", "(EC0A00000)", "(EC0A00000)", "(EC0A00000)", "(HLinha 4)",
                           "(HLinha 4)", "(HLinha 4)"}));
}

TEST_F(CliTest, WriteToEveryBoardReportsTheWorstOutcome) {
    auto refusing = std::make_shared<SimulatedBoard>();
    // Only the second board refuses the rate, so the two boards end with different outcomes and
    // the exit code has to choose between them.
    refusing->setFault('G', Fault::refuse);
    InProcessPortInfo secondPort;
    // Two simulated ports need different names, as the report lines are told apart by them.
    secondPort.portName = QStringLiteral("/dev/ttyACM1");
    backend =
        makeInProcessBackend(QList<FakePort>{boardPort(board), boardPort(refusing, secondPort)});

    // The first board succeeds, the second does not, and the worse result becomes the exit code of
    // the whole command.
    EXPECT_EQ(run({"write", "--all", "--rate", "3"}), kFieldNotWritten);
    EXPECT_EQ(outLines(), (QStringList{"/dev/ttyACM0: Taxa de atualização: 1 s -> 3 s: confirmado",
                                       "/dev/ttyACM1: Taxa de atualização: 1 s -> 3 s: não "
                                       "gravado: a placa manteve o valor anterior"}));
    // The second board's refusal does not undo or hinder the write to the first.
    EXPECT_EQ(board->config().samplingTime, 3);
}

// Ports whose writes are watched: `onWrite` sees every frame as it goes out.
class WatchedBackend final : public SerialPortBackend {
  public:
    // Everything is forwarded to the inner backend; just the ports it hands out are wrapped, so
    // the program under test runs as it would without the watcher.
    WatchedBackend(std::shared_ptr<SerialPortBackend> inner,
                   std::function<void(const QByteArray&)> onWrite)
        : inner_(std::move(inner)), onWrite_(std::move(onWrite)) {}

    std::optional<QStringList> listPortNames() override { return inner_->listPortNames(); }
    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        // A port that is not found must stay null. Wrapping it would give the caller a port whose
        // first call goes through a null pointer.
        std::unique_ptr<SerialPortHandle> port = inner_->portByName(name);
        return port ? std::make_unique<Port>(std::move(port), onWrite_) : nullptr;
    }
    PortError lastError() override { return inner_->lastError(); }

  private:
    // Owns the wrapped port and holds its own copy of the callback, so it does not need the
    // backend to stay alive. Whatever the callback refers to must outlive the port.
    class Port final : public SerialPortHandle {
      public:
        Port(std::unique_ptr<SerialPortHandle> inner,
             std::function<void(const QByteArray&)> onWrite)
            : inner_(std::move(inner)), onWrite_(std::move(onWrite)) {}
        UsbDescriptors usbDescriptors() override { return inner_->usbDescriptors(); }
        bool open() override { return inner_->open(); }
        bool configure115200_8N1() override { return inner_->configure115200_8N1(); }
        int nonblockingWrite(const QByteArray& bytes) override {
            // The callback runs before the bytes are passed on, so an interrupt set in it is
            // already there while the board's answer to this same frame is awaited.
            onWrite_(bytes);
            return inner_->nonblockingWrite(bytes);
        }
        int blockingRead(QByteArray& into, int count, int timeoutMs) override {
            return inner_->blockingRead(into, count, timeoutMs);
        }
        int discardInput() override { return inner_->discardInput(); }
        void close() override { inner_->close(); }

      private:
        std::unique_ptr<SerialPortHandle> inner_;
        std::function<void(const QByteArray&)> onWrite_;
    };

    std::shared_ptr<SerialPortBackend> inner_;
    std::function<void(const QByteArray&)> onWrite_;
};

// One run over two boards with Ctrl+C at a chosen frame. `writes` and `lines` are the first
// board's frames and the report, and `problem` is the end of the error output.
struct InterruptCase {
    const char* name;
    const char* interruptAt;  // Ctrl+C while this frame is under way
    char lostAck;             // a write command whose acknowledgement comes with a wrong echo
    QStringList writes;
    QStringList lines;
    const char* problem;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class InterruptedWriteTest : public CliTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedWriteTest, StopsBetweenFieldsAndTellsHowFarItGot) {
    const InterruptCase& c = GetParam();
    auto second = std::make_shared<SimulatedBoard>();
    InProcessPortInfo secondPort;
    secondPort.portName = QStringLiteral("/dev/ttyACM1");
    // Zero stands for no disturbed acknowledgement.
    if (c.lostAck != 0) {
        board->setFault(c.lostAck, Fault::wrongEcho);
    }
    backend = std::make_shared<WatchedBackend>(
        makeInProcessBackend(QList<FakePort>{boardPort(board), boardPort(second, secondPort)}),
        [this, &c](const QByteArray& frame) { interrupted |= frame == c.interruptAt; });

    // Ctrl+C has its own exit code here, whether or not fields were left unsent, since the save
    // was not verified.
    EXPECT_EQ(run({"write", "--all", "--offset", "2", "--min", "-5", "--name", "Linha 4"}),
              kInterrupted);
    EXPECT_EQ(writesTo(*board), c.writes);
    EXPECT_EQ(outLines(), c.lines);
    EXPECT_TRUE(err.endsWith(QString::fromUtf8(c.problem) + QLatin1Char('\n')))
        << err.toStdString();
    // The boards after the interrupted one are not touched.
    EXPECT_TRUE(second->receivedFrames().isEmpty());
}

// In the first case the offset's frame is under way: it is finished and confirmed, and the two
// fields after it are not sent. In the second the interrupt comes with the last field, so three of
// three are out and only the read-back is dropped; the name's wrong echo then leaves it
// unconfirmed.
INSTANTIATE_TEST_SUITE_P(
    CtrlC, InterruptedWriteTest,
    ::testing::Values(
        InterruptCase{"afterTheFirstField",
                      "(D40000000)",
                      0,
                      {"(D40000000)"},
                      {"/dev/ttyACM0: Offset: 0.0 -> 2.0: confirmado; não lido de volta "
                       "(interrompido)",
                       "/dev/ttyACM0: Faixa mínima: 0.0 -> -5.0: não enviado (interrompido)",
                       "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": não enviado "
                       "(interrompido)"},
                      "/dev/ttyACM0: interrompido (Ctrl+C); 2 de 3 campos não foram enviados"},
        // An acknowledgement lost just before Ctrl+C: the read-back is not waited for.
        InterruptCase{"beforeTheReadBack",
                      "(HLinha 4)",
                      'H',
                      {"(D40000000)", "(EC0A00000)", "(HLinha 4)"},
                      {"/dev/ttyACM0: Offset: 0.0 -> 2.0: confirmado; não lido de volta "
                       "(interrompido)",
                       "/dev/ttyACM0: Faixa mínima: 0.0 -> -5.0: confirmado; não lido de volta "
                       "(interrompido)",
                       "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": sem confirmação: não "
                       "lido de volta (interrompido)"},
                      "/dev/ttyACM0: interrompido (Ctrl+C); os 3 campos já tinham sido enviados"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qlx::cli
