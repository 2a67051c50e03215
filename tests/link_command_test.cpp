// Tests sendCommand against the simulated board: every command, faults, retries and logs.
#include "link_fixture.h"

namespace qlx {
namespace {

// A payload each writing command's rule lets the simulated board take.
QString acceptedPayload(PayloadRule rule) {
    // There is no default branch: the text rule breaks out to the null string, so a writing
    // command under it would go out as a bare frame.
    switch (rule) {
        case PayloadRule::inputLetter:
            return QStringLiteral("D");
        case PayloadRule::outputLetter:
            return QStringLiteral("B");
        case PayloadRule::errorSignal:
            return QStringLiteral("H");
        case PayloadRule::hexReal:
            // 1.0 as the eight hex digits of an IEEE single: sign 0, exponent 127, fraction 0.
            return QStringLiteral("3F800000");
        case PayloadRule::seconds:
            return QStringLiteral("5");
        case PayloadRule::friendlyName:
            return QStringLiteral("Forno");
        case PayloadRule::text:
            break;
    }
    return {};
}

// Every row of the table, through the link to the simulated board: one frame each, writes
// acknowledged, reads answered with data of the row's length.
TEST_F(LinkTest, EveryCommandOfTheTableIsAnswered) {
    connect();
    for (const CommandEntry& entry : kCommandTable) {
        SCOPED_TRACE(entry.letter);
        // Each row is looked up by command and by letter, so two rows that share one of them but
        // differ in the other fail here.
        EXPECT_EQ(commandEntry(entry.command)->letter, entry.letter);
        EXPECT_EQ(commandEntryForLetter(entry.letter)->command, entry.command);
        // The frame check below compares the whole list with one frame, so the frames of earlier
        // rows must be gone.
        board->clearReceivedFrames();
        const QString payload = entry.writes() ? acceptedPayload(entry.payload) : QString();
        QString result;
        consoleLinesOf([&] { result = link.sendCommand(entry.command, payload); });
        EXPECT_EQ(framesSent(), QStringList{QStringLiteral("(") + QLatin1Char(entry.letter) +
                                            payload + QStringLiteral(")")});
        if (entry.writes()) {
            EXPECT_EQ(result, kCommandSuccess);
        } else {
            // The length counts the data without brackets and echoed letter: a reply of (aD) gives
            // "D", length 1.
            EXPECT_EQ(result.size(), entry.dataLength()) << result.toStdString();
        }
    }
}

TEST_F(LinkTest, ACommandOutsideTheTableIsRefusedUnsent) {
    connect();
    QString result;
    // The cast makes a command value that has no row. It must be turned away before a frame is
    // built, since there is no letter to send for it.
    EXPECT_EQ(consoleLinesOf([&] { result = link.sendCommand(static_cast<ComandosUART>(8)); }),
              QStringList{"Unknown command: 8"});
    EXPECT_EQ(result, kCommandError);
    EXPECT_TRUE(board->receivedFrames().isEmpty());
}

// How one command fares against one injected fault: its result and how often the frame went out.
struct FaultCase {
    const char* name;
    ComandosUART command;
    QString payload;
    char faultLetter;
    Fault fault;
    // How many frames the fault spoils before the board answers normally again; -1 keeps it on for
    // the whole test.
    int count;
    // The delay of a late reply in milliseconds; rows with other faults leave it at 0.
    int lateMs;
    QString result;
    // 1 when the first reply settles the command, up to 3 when attempts are used up.
    int framesSent;
    // The default lets rows that end in an answer leave this out, even when earlier attempts
    // failed: a success after a retry must report none.
    CommandFailure failure = CommandFailure::none;  // what the link says went wrong
};

class CommandFaultTest : public LinkTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CommandFaultTest, ResultAndAttempts) {
    const FaultCase& c = GetParam();
    connect();
    board->setFault(c.faultLetter, c.fault, c.count, c.lateMs);
    QString result;
    consoleLinesOf([&] { result = link.sendCommand(c.command, c.payload); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(board->receivedFrames().size(), c.framesSent);
    EXPECT_EQ(link.lastCommandFailure(), c.failure);
}

const ComandosUART kInput = ComandosUART::requisitaTipoDeEntrada;
const ComandosUART kSetInput = ComandosUART::defineTipoDeEntrada;
// Past the wait of the first attempt but within that of the second, so the reply to the first
// frame is read by the second attempt and two frames go out.
const int kLate = 2 * kTestReplyTimeoutMs;

// The rows separate final answers from lost ones. A refusal or a wrong echo is a complete reply,
// so it ends the command after one frame; silence, a short reply or bad framing is retried up to
// three frames. Data is not judged here: eight Z characters come back as they are. The last
// argument turns each name into part of the test's name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, CommandFaultTest,
    ::testing::Values(
        FaultCase{"answered", kInput, {}, 'a', Fault::none, -1, 0, "D", 1},
        FaultCase{"acknowledged", kSetInput, "C", 'A', Fault::none, -1, 0, "Success", 1},
        FaultCase{"refused", kSetInput, "C", 'A', Fault::refuse, -1, 0, "ERROR", 1,
                  CommandFailure::refused},
        FaultCase{"refuseOnlyTouchesWrites", kInput, {}, 'a', Fault::refuse, -1, 0, "D", 1},
        FaultCase{"wrongEcho",
                  kInput,
                  {},
                  'a',
                  Fault::wrongEcho,
                  -1,
                  0,
                  "ERROR",
                  1,
                  CommandFailure::wrongEcho},
        FaultCase{"lateOnceThenAnswered", kInput, {}, 'a', Fault::late, 1, kLate, "D", 2},
        FaultCase{"lateBytesCompleteTheNextRead", kInput, {}, 'a', Fault::late, -1, kLate, "D", 2},
        FaultCase{
            "lateWithinTimeout", kInput, {}, 'a', Fault::late, -1, kTestReplyTimeoutMs, "D", 1},
        FaultCase{"silentTwiceThenAnswered", kInput, {}, 'a', Fault::silent, 2, 0, "D", 3},
        FaultCase{
            "silent", kInput, {}, 'a', Fault::silent, -1, 0, "ERROR", 3, CommandFailure::noAnswer},
        FaultCase{"shortReply",
                  kInput,
                  {},
                  'a',
                  Fault::shortReply,
                  -1,
                  0,
                  "ERROR",
                  3,
                  CommandFailure::shortReply},
        FaultCase{"unframed",
                  kInput,
                  {},
                  'a',
                  Fault::unframed,
                  -1,
                  0,
                  "ERROR",
                  3,
                  CommandFailure::unframed},
        FaultCase{"strayBytesTwiceThenClean", kInput, {}, 'a', Fault::stray, 2, 0, "D", 3},
        FaultCase{"strayBytes",
                  kInput,
                  {},
                  'a',
                  Fault::stray,
                  -1,
                  0,
                  "ERROR",
                  3,
                  CommandFailure::unframed},
        FaultCase{"nonHexIsStillData",
                  ComandosUART::requisitaOffset,
                  {},
                  'd',
                  Fault::nonHex,
                  -1,
                  0,
                  "ZZZZZZZZ",
                  1}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The retry reads the late reply to the first frame; the reply to the repeated frame comes after
// it and is dropped before the next command goes out, so that command reads its own reply.
TEST_F(LinkTest, BytesLeftOverFromARetryAreDiscardedBeforeTheNextCommand) {
    connect();
    // With a count of 1 the first reply is late and the reply to the repeated frame comes at once
    // after it, leaving one whole reply unread.
    board->setFault('a', Fault::late, 1, kLate);
    EXPECT_EQ(link.sendCommand(ComandosUART::requisitaTipoDeEntrada), "D");
    QStringList lines;
    QString reply;
    lines = consoleLinesOf([&] { reply = link.sendCommand(ComandosUART::requisitaTipoDeSaida); });
    EXPECT_EQ(reply, "A");
    // The four bytes are the second (aD). Had they stayed, the read for (b) would have taken them
    // and seen the wrong letter.
    EXPECT_EQ(lines, (QStringList{"Discarded bytes waiting on the port: 4",
                                  "command: (b) | Received: (bA)"}));
}

// Two stray bytes shift the first reply; its last two bytes are dropped before the retry.
TEST_F(LinkTest, StrayBytesCostOneAttemptAndTheirRestIsDiscarded) {
    connect();
    board->setFault('a', Fault::stray, 1);
    QString reply;
    const QStringList lines =
        consoleLinesOf([&] { reply = link.sendCommand(ComandosUART::requisitaTipoDeEntrada); });
    EXPECT_EQ(reply, "D");
    // The read takes four bytes, the length of (aD). With two stray bytes in front it gets ÿÿ(a
    // and leaves D) behind, which are the two bytes dropped before the retry.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ERROR - String = 'ÿÿ(a'"),
                                  "Discarded bytes waiting on the port: 2",
                                  "command: (a) | Received: (aD)"}));
}

// Bytes still waiting when the port is opened again (a terminal keeps its input buffer while
// the other side stays open) are dropped at once.
TEST_F(LinkTest, OpeningDiscardsWhatIsWaiting) {
    connect();
    // Without a count the fault stays on, so each of the three attempts leaves two bytes. The rest
    // of the third has no retry after it to drop it and is still waiting when the port closes.
    board->setFault('a', Fault::stray);
    consoleLinesOf([&] { link.sendCommand(ComandosUART::requisitaTipoDeEntrada); });
    link.closePort();
    // The fault would otherwise spoil the last read too, and the test could not tell leftovers
    // from new stray bytes.
    board->clearFaults();
    EXPECT_EQ(consoleLinesOf([&] { connect(); }),
              QStringList{"Discarded bytes waiting on the port: 2"});
    // The first opening has emptied the input, so a further connect has nothing to report.
    EXPECT_EQ(consoleLinesOf([&] { connect(); }), QStringList{});
    EXPECT_EQ(link.sendCommand(ComandosUART::requisitaTipoDeEntrada), "D");
}

TEST_F(LinkTest, AReadingCommandSendsThreeBytes) {
    connect();
    EXPECT_EQ(link.sendCommand(ComandosUART::requisitaTipoDeSaida), "A");
    EXPECT_EQ(framesSent(), QStringList{"(b)"});
}

TEST_F(LinkTest, AnEmptyNameSendsTheBareFrame) {
    connect();
    // An empty name is a valid payload that clears the name on the board, not a missing argument.
    EXPECT_EQ(link.sendCommand(ComandosUART::defineNomeDaPlaca, QString()), "Success");
    EXPECT_EQ(framesSent(), QStringList{"(H)"});
    EXPECT_TRUE(board->config().name.isEmpty());
}

TEST_F(LinkTest, NameDataKeepsItsNulPadding) {
    connect();
    const QString data = link.sendCommand(ComandosUART::requisitaNomeDaPlaca);
    // The data is 25 characters, 8 of name and 17 of padding. The link hands it on untouched; the
    // configuration read is what takes the NULs out.
    EXPECT_EQ(data, QStringLiteral("QLX Demo") + QString(17, QChar(u'\0')));
}

TEST_F(LinkTest, ThreeSilentAttemptsLogEveryStep) {
    connect();
    board->setFault('a', Fault::silent);
    // One line for each failed attempt, then the outcome of the whole command, then the error
    // line. The discarded-bytes line is absent because nothing was left on the port.
    EXPECT_EQ(consoleLinesOf([&] { link.sendCommand(ComandosUART::requisitaTipoDeEntrada); }),
              (QStringList{"ERROR - String = ''", "ERROR - String = ''", "ERROR - String = ''",
                           "command: (a) | Received: ERROR", "Error String: ERROR"}));
}

TEST_F(LinkTest, AShortReplyIsLoggedWithWhatCame) {
    connect();
    board->setFault('a', Fault::shortReply, 1);
    // Three of the four bytes came, so the log shows them and the command is repeated. The second
    // reply is whole, and no error line follows.
    EXPECT_EQ(consoleLinesOf([&] { link.sendCommand(ComandosUART::requisitaTipoDeEntrada); }),
              (QStringList{"ERROR - String = '(aD'", "command: (a) | Received: (aD)"}));
}

TEST_F(LinkTest, ARefusalIsLoggedOnce) {
    connect();
    board->setFault('A', Fault::refuse);
    // The minus sign stands where the data would be, in a well-formed frame. The single command
    // line shows that a refusal is not retried.
    EXPECT_EQ(consoleLinesOf([&] {
                  link.sendCommand(ComandosUART::defineTipoDeEntrada, QStringLiteral("C"));
              }),
              (QStringList{"command: (AC) | Received: (A-)", "Error String: (A-)"}));
    // The letter is still the one the board started with, so the refused write changed nothing.
    EXPECT_EQ(board->config().inputLetter, 'D');
}

TEST_F(LinkTest, AWrongEchoIsLogged) {
    connect();
    board->setFault('a', Fault::wrongEcho);
    // The reply is framed correctly but carries b instead of a, so it is logged in full and not
    // repeated.
    EXPECT_EQ(consoleLinesOf([&] { link.sendCommand(ComandosUART::requisitaTipoDeEntrada); }),
              (QStringList{"command: (a) | Received: (bD)", "Error String: (bD)"}));
}

TEST_F(LinkTest, APayloadWithABracketIsNeverSent) {
    connect();
    // Sent as it is, the first payload would make (HForno)(G1), a name followed by a second frame
    // with a command of its own. The third puts U+0229, whose low byte 0x29 is the code of the
    // closing bracket, beside a plain opening one.
    const QString payloads[] = {QStringLiteral("Forno)(G1"), QStringLiteral("(x"),
                                QStringLiteral("a") + QChar(0x0229) + QStringLiteral("(A")};
    for (const QString& payload : payloads) {
        QString result;
        const QStringList lines = consoleLinesOf(
            [&] { result = link.sendCommand(ComandosUART::defineNomeDaPlaca, payload); });
        EXPECT_EQ(result, "ERROR");
        EXPECT_EQ(lines, QStringList{"Refused payload with frame characters: " + payload});
    }
    // Checked after the loop, so it covers the three payloads together: the refusal comes before
    // the port, not from the board.
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_EQ(board->config().name, "QLX Demo");
}

}  // namespace
}  // namespace qlx
