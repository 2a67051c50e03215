// Tests qlx4200-sim: frame splitting, options, frame log and serving on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <bit>
#include <csignal>
#include <cstdint>
#include <thread>

#include "applied_input_file.h"
#include "frame_log.h"
#include "pty_server.h"
#include "sim_options.h"

namespace qlx {
namespace {

// Bytes go in through append() and whole frames come out of next() one at a time. Text outside a
// frame is dropped, while a frame whose end has not come yet waits for the next append().
TEST(FrameSplitterTest, CutsFramesOutOfTheByteStream) {
    FrameSplitter splitter;
    splitter.append("noise(a)(H");
    EXPECT_EQ(splitter.next(), QByteArray("(a)"));
    // The "(H" is still open, so nullopt here means "no whole frame yet" and is not an error.
    EXPECT_EQ(splitter.next(), std::nullopt);
    splitter.append("Forno)(b(c)");
    // "Forno)" completes the "(H" kept from the first append(), so a frame may arrive cut at any
    // byte.
    EXPECT_EQ(splitter.next(), QByteArray("(HForno)"));
    EXPECT_EQ(splitter.next(), QByteArray("(c)"));  // the unfinished "(b" was line noise
    EXPECT_EQ(splitter.next(), std::nullopt);
}

// A plan reads letter:fault, then optionally :count and :milliseconds. "i:late:2:6000" gives
// letter i, Fault::late, count 2 and 6000 ms. A count left out comes back as -1 and a delay left
// out as 0.
TEST(SimOptionsTest, FaultPlanTexts) {
    // The defaults let a rejected row give just its text and false; its other fields are not
    // compared.
    struct Case {
        const char* text;
        bool valid;
        char letter = 'a';
        Fault fault = Fault::none;
        int count = -1;
        int lateMs = 0;
    };
    const Case cases[] = {
        {"i:late:2:6000", true, 'i', Fault::late, 2, 6000},
        {"A:refuse", true, 'A', Fault::refuse, -1, 0},
        {"g:nonhex:1", true, 'g', Fault::nonHex, 1, 0},
        {"a:shortReply:-1:0", true, 'a', Fault::shortReply, -1, 0},
        {"i:stray:3", true, 'i', Fault::stray, 3, 0},
        {"G:lostReply", true, 'G', Fault::lostReply, -1, 0},
        {"a", false},
        {"ab:silent", false},
        {"a:sometimes", false},
        {"a:late:x", false},
        {"a:late:1:-5", false},
        {"a:late:1:5:9", false},
    };
    for (const Case& c : cases) {
        const std::optional<FaultOption> option = parseFaultOption(QString::fromLatin1(c.text));
        // ASSERT ends the test at a wrong row, so the lines below do not dereference an empty
        // optional.
        ASSERT_EQ(option.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(option->commandLetter, c.letter) << c.text;
            EXPECT_EQ(option->fault, c.fault) << c.text;
            EXPECT_EQ(option->count, c.count) << c.text;
            EXPECT_EQ(option->lateMs, c.lateMs) << c.text;
        }
    }
}

// One parser serves several command lines in turn, and each parse() starts afresh: the bad
// --sampling-time of the second does not spoil the third. Options take effect in two steps,
// readSimOptions() to validate them and applySimOptions() to put them on a board.
TEST(SimOptionsTest, CommandLineSetsTheBoard) {
    QCommandLineParser parser;
    addSimOptions(parser);
    // parse() reports failure by its result, where process() would end the test program. The first
    // string stands for the program's name and is not read as an option.
    ASSERT_TRUE(
        parser.parse({"qlx4200-sim", "--input", "S", "--range-max", "20", "--name", "Linha 3",
                      "--fault", "i:silent:1", "--fault", "A:refuse", "--live-value", "12.5",
                      "--go-away-after", "4", "--frame-log", "/tmp/frames.log"}));
    QString error;
    const std::optional<SimOptions> options = readSimOptions(parser, error);
    ASSERT_TRUE(options.has_value()) << error.toStdString();
    SimulatedBoard board;
    applySimOptions(*options, board);
    EXPECT_EQ(board.config().inputLetter, 'S');
    EXPECT_EQ(board.config().rangeMaximum, 20.0F);
    EXPECT_EQ(board.config().name, "Linha 3");
    // --sampling-time was not given, so this is the value a board has without it.
    EXPECT_EQ(board.config().samplingTime, 1);
    EXPECT_EQ(options->frameLogPath, "/tmp/frames.log");
    // Taken from the board object and not by a frame, since the one silent fault planned for "i"
    // has to be left for the next line.
    EXPECT_EQ(board.currentLiveValue(), 12.5F);
    EXPECT_TRUE(board.handleFrame("(i)").bytes.isEmpty());
    // A refused setting is answered with its own letter and a "-", where an accepted one gets a
    // "+".
    EXPECT_EQ(board.handleFrame("(AA)").bytes, "(A-)");

    // The command line itself is well formed, so parse() succeeds; it is readSimOptions() that
    // rejects the value and names both option and text in the error.
    ASSERT_TRUE(parser.parse({"qlx4200-sim", "--sampling-time", "five"}));
    EXPECT_FALSE(readSimOptions(parser, error).has_value());
    EXPECT_EQ(error, "Bad value for --sampling-time: five");

    ASSERT_TRUE(parser.parse({"qlx4200-sim", "--live-counter", "--fault", "i:stray:1"}));
    const std::optional<SimOptions> counting = readSimOptions(parser, error);
    ASSERT_TRUE(counting.has_value()) << error.toStdString();
    SimulatedBoard countingBoard;
    applySimOptions(*counting, countingBoard);
    // The fault puts two FF bytes before the whole reply. The eight digits are the bits of a
    // 32-bit float in hexadecimal, highest byte first. In the literal, the "(" ends the \xFF
    // escape, as it is no hexadecimal digit.
    EXPECT_EQ(countingBoard.handleFrame("(i)").bytes, "\xFF\xFF(i3F800000)");  // 1.0
    // The fault's count of 1 is used up, so this reply has no stray bytes. The faulty frame was
    // still counted, hence 2.0.
    EXPECT_EQ(countingBoard.handleFrame("(i)").bytes, "(i40000000)");          // 2.0

    ASSERT_TRUE(parser.parse({"qlx4200-sim", "--live-counter", "--live-value", "3"}));
    EXPECT_FALSE(readSimOptions(parser, error).has_value());
    EXPECT_EQ(error, "--live-value and --live-counter exclude each other");
}

TEST(SimOptionsTest, AppliedInputAndTheBoardsErrors) {
    // A row states just what differs from a plain start: without an error text it must be
    // accepted, with no applied input and no measurement errors unless given.
    struct Case {
        QStringList arguments;
        QString error{};  // empty: accepted
        std::optional<double> applied{};
        MeasurementErrors errors{};
        QString appliedFile{};
    };
    // The number formats differ by option: --applied takes a decimal comma ("-12,5" is -12.5),
    // --error-offset does not. --error-gain is a factor or a percentage, with or without a blank
    // before the sign: "0.2%" is 0.2 / 100 = 0.002. Infinity, NaN, negative noise and a negative
    // or fractional sample count are refused.
    const Case cases[] = {
        {{}, {}, std::nullopt, {}},
        {{"--applied", "25.5"}, {}, 25.5, {}},
        {{"--applied", "-12,5"}, {}, -12.5, {}},
        {{"--applied", "0", "--error-gain", "0.002", "--error-offset", "-0.6", "--noise", "0.05",
          "--settle-samples", "4"},
         {},
         0.0,
         {.gain = 0.002, .offset = -0.6, .noise = 0.05, .settleSamples = 4}},
        {{"--error-gain", "0.2%"}, {}, std::nullopt, {.gain = 0.002}},
        {{"--error-gain", "-1.5%"}, {}, std::nullopt, {.gain = -0.015}},
        {{"--applied-file", "/tmp/calibrador"}, {}, std::nullopt, {}, "/tmp/calibrador"},
        {{"--applied", "vinte"}, "Bad value for --applied: vinte"},
        {{"--applied", "inf"}, "Bad value for --applied: inf"},
        {{"--error-gain", "2 %"}, {}, std::nullopt, {.gain = 0.02}},
        {{"--error-gain", "2%%"}, "Bad value for --error-gain: 2%%"},
        {{"--error-gain", "%"}, "Bad value for --error-gain: %"},
        {{"--error-offset", "0,6"}, "Bad value for --error-offset: 0,6"},
        {{"--noise", "-0.1"}, "Bad value for --noise: -0.1"},
        {{"--noise", "nan"}, "Bad value for --noise: nan"},
        {{"--settle-samples", "-1"}, "Bad value for --settle-samples: -1"},
        {{"--settle-samples", "2.5"}, "Bad value for --settle-samples: 2.5"},
        {{"--applied", "1", "--live-value", "3"},
         "--applied and --applied-file exclude --live-value and --live-counter"},
        {{"--applied-file", "/tmp/calibrador", "--live-counter"},
         "--applied and --applied-file exclude --live-value and --live-counter"},
    };
    for (const Case& c : cases) {
        const std::string shown = c.arguments.join(QLatin1Char(' ')).toStdString();
        QCommandLineParser parser;
        addSimOptions(parser);
        ASSERT_TRUE(parser.parse(QStringList{"qlx4200-sim"} + c.arguments)) << shown;
        QString error;
        const std::optional<SimOptions> options = readSimOptions(parser, error);
        // Accepted rows are compared too, so readSimOptions() must leave the error empty when it
        // succeeds.
        EXPECT_EQ(error.toStdString(), c.error.toStdString()) << shown;
        ASSERT_EQ(options.has_value(), c.error.isEmpty()) << shown;
        // A rejected row has been checked in full by now, and there are no options to apply.
        if (!options) {
            continue;
        }
        SimulatedBoard board;
        applySimOptions(*options, board);
        EXPECT_EQ(board.appliedInput(), c.applied) << shown;
        // Compared with a tolerance of a few units in the last place, because a gain worked out
        // from a percentage need not have the same bits as the decimal literal.
        EXPECT_DOUBLE_EQ(board.measurementErrors().gain, c.errors.gain) << shown;
        EXPECT_DOUBLE_EQ(board.measurementErrors().offset, c.errors.offset) << shown;
        EXPECT_DOUBLE_EQ(board.measurementErrors().noise, c.errors.noise) << shown;
        EXPECT_EQ(board.measurementErrors().settleSamples, c.errors.settleSamples) << shown;
        // The path stays with the options: in the row that gives a file alone, the board's applied
        // input is expected to be empty.
        EXPECT_EQ(options->appliedInputPath, c.appliedFile) << shown;
    }
}

// read() has three outcomes: a value; no value and no text, for a missing file or an empty line;
// or no value with the offending line in unreadText, so that the caller can report it.
TEST(AppliedInputFileTest, TheFirstWordOfTheFirstLineIsTheInput) {
    struct Case {
        QByteArray content;
        std::optional<double> value{};
        QString unreadText{};
    };
    // A comma serves as decimal sign, but "1,000.5" has both signs and is refused. What follows
    // the number, such as a unit or a second line, is ignored, and the line break may be missing.
    // An unreadable line comes back whole, not just its first word.
    const Case cases[] = {
        {"25.5\n", 25.5, {}},
        {"  -3,25  \n", -3.25, {}},
        {"100 °C\n", 100.0, {}},
        {"7", 7.0, {}},
        {"12\n99\n", 12.0, {}},
        {"", std::nullopt, {}},
        {"\n", std::nullopt, {}},
        {"vinte graus\n", std::nullopt, "vinte graus"},
        {"1,000.5\n", std::nullopt, "1,000.5"},
        {"nan\n", std::nullopt, "nan"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const AppliedInputFile file(dir.filePath(QStringLiteral("calibrador")));
    // Filled beforehand so that the check after the first read() shows the old text being cleared.
    QString unreadText = QStringLiteral("left over");
    EXPECT_EQ(file.read(unreadText), std::nullopt) << "no file yet";
    EXPECT_EQ(unreadText, QString());
    for (const Case& c : cases) {
        QFile written(file.path());
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(c.content);
        // Closing flushes the content to disk before read() opens the file by itself.
        written.close();
        EXPECT_EQ(file.read(unreadText), c.value) << c.content.toStdString();
        EXPECT_EQ(unreadText, c.unreadText) << c.content.toStdString();
    }
}

// Bytes that would break or blur a line become \x and two lowercase hexadecimal digits. A
// backslash in the frame is doubled, so it cannot be taken for the start of such an escape.
TEST(FrameLogTest, OneLinePerFrameWhateverItsBytes) {
    const struct {
        QByteArray frame;
        QByteArray line;
    } cases[] = {
        {"(G5)", "(G5)"},
        {QByteArray("(HA\nB)"), "(HA\\x0aB)"},
        {QByteArray("(h\0)", 4), "(h\\x00)"},
        {"(Ha\\b)", "(Ha\\\\b)"},
        {"(H\xc3\xa9)", "(H\\xc3\\xa9)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameLog::lineOf(c.frame), c.line) << c.frame.toStdString();
    }
}

// Reads what the board sends until `count` bytes came or `timeoutMs` passed.
QByteArray readReply(int fd, int count, int timeoutMs) {
    // Returns what has come so far when time runs out, so callers compare the whole reply.
    // Expecting "" with a count above zero waits the full time and thereby proves silence.
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (reply.size() < count && clock.elapsed() < timeoutMs) {
        // The short wait of 10 ms brings the loop back to its clock even if the board sends
        // nothing.
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, 10) > 0) {
            char byte = 0;
            // Reading single bytes never takes more than count, so a following reply stays in the
            // terminal for the next call.
            if (::read(fd, &byte, 1) == 1) {
                reply.append(byte);
            }
        }
    }
    return reply;
}

TEST(PtyServerTest, AnswersOnTheTerminalAndDelaysLateRepliesInOrder) {
    QString error;
    std::optional<PtyServer> server = PtyServer::open(error);
    ASSERT_TRUE(server.has_value()) << error.toStdString();
    SimulatedBoard board;
    // Only the first "(b)" is delayed, by 300 ms.
    board.setFault('b', Fault::late, 1, 300);
    // Shared between this thread and the serving one, hence atomic; serve() runs until it turns
    // true.
    std::atomic<bool> stop{false};
    std::thread serving([&] { server->serve(board, stop); });

    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, whose hang-up
    // could send signals to the test.
    const int fd = ::open(server->devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "(a)", 3), 3);
    EXPECT_EQ(readReply(fd, 4, 2000), "(aD)");
    ASSERT_EQ(::write(fd, "(b)", 3), 3);
    ASSERT_EQ(::write(fd, "(c)", 3), 3);
    // Not yet: the reply to (b) is due after 300 ms, and the one to (c) does not overtake it.
    EXPECT_EQ(readReply(fd, 4, 100), "");
    // Two replies of four bytes each, in the order of their frames.
    EXPECT_EQ(readReply(fd, 8, 2000), "(bA)(cL)");
    ASSERT_EQ(::write(fd, "(HA\nB)", 6), 6);  // raw: the newline passes unchanged
    EXPECT_EQ(readReply(fd, 4, 2000), "(H+)");
    ::close(fd);

    stop = true;
    // The serving thread uses the board, so it must have ended before the configuration is read
    // below.
    serving.join();
    EXPECT_EQ(board.config().name, QByteArray("A\nB"));
}

// The program itself: every frame lands in the log at once, and SIGUSR1 pulls and puts back the
// cable.
TEST(SimProgramTest, LogsFramesAndFallsSilentOnSignal) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("frames.log"));
    QProcess sim;
    sim.start(QStringLiteral(QLX_SIM_PROGRAM), {QStringLiteral("--frame-log"), logPath});
    // The program prints its terminal's path as its first line, so output means that the terminal
    // can be opened.
    ASSERT_TRUE(sim.waitForReadyRead(5000)) << sim.readAllStandardError().toStdString();
    const QByteArray device = sim.readLine().trimmed();
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << device.toStdString();

    // Takes frames of exactly three bytes. EXPECT is used because ASSERT cannot stand in a lambda
    // that returns a value.
    const auto ask = [fd](const char* frame, int replyLength, int timeoutMs) {
        EXPECT_EQ(::write(fd, frame, 3), 3);
        return readReply(fd, replyLength, timeoutMs);
    };
    EXPECT_EQ(ask("(a)", 4, 2000), "(aD)");
    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR1);
    EXPECT_EQ(ask("(b)", 4, 300), "");
    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR1);
    EXPECT_EQ(ask("(c)", 4, 2000), "(cL)");
    ::close(fd);

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // "(b)" is in the log although it got no answer: a pulled cable silences the replies, not the
    // log.
    EXPECT_EQ(log.readAll(), "(a)\n(b)\n(c)\n");  // read while the program still runs
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));
}

// A script moves the calibrator's input by writing the file, as a check's --apply-command does;
// the board's error and its configured offset come on top.
TEST(SimProgramTest, FollowsTheAppliedInputFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString inputPath = dir.filePath(QStringLiteral("calibrador"));
    QProcess sim;
    sim.start(QStringLiteral(QLX_SIM_PROGRAM), {"--applied", "10", "--applied-file", inputPath,
                                                "--error-offset", "0.5", "--offset", "0.25"});
    ASSERT_TRUE(sim.waitForReadyRead(5000)) << sim.readAllStandardError().toStdString();
    const QByteArray device = sim.readLine().trimmed();
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << device.toStdString();
    // The reply has 11 bytes: "(i", eight hexadecimal digits and ")". The digits are the float's
    // bits, so "(i412C0000)" is 10.75.
    const auto liveValue = [fd] {
        EXPECT_EQ(::write(fd, "(i)", 3), 3);
        const QByteArray reply = readReply(fd, 11, 2000);
        return std::bit_cast<float>(
            static_cast<std::uint32_t>(reply.mid(2, 8).toUInt(nullptr, 16)));
    };
    // execute() waits for the shell to end, so the file has changed before the next live value is
    // asked for.
    const auto apply = [&inputPath](const char* command) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("sh"),
                                    {"-c", QString::fromLatin1(command).arg(inputPath)}),
                  0);
    };
    // 10 applied + 0.5 error + 0.25 configured offset = 10.75. The same 0.75 is added to each
    // input below.
    EXPECT_FLOAT_EQ(liveValue(), 10.75F) << "no file yet: --applied";
    apply("echo 25 > '%1'");
    EXPECT_FLOAT_EQ(liveValue(), 25.75F);
    apply("echo '50,5 °C' > '%1'");
    EXPECT_FLOAT_EQ(liveValue(), 51.25F);
    apply("echo quente > '%1'");
    EXPECT_FLOAT_EQ(liveValue(), 51.25F) << "no number: the input stays";
    apply("rm '%1'");
    EXPECT_FLOAT_EQ(liveValue(), 51.25F) << "no file: the input stays";
    ::close(fd);
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));
    // Read after the program has ended, so the output is complete. The two lines must adjoin,
    // which shows that nothing else was reported between the two moves.
    const QByteArray errors = sim.readAllStandardError();
    EXPECT_TRUE(errors.contains("qlx4200-sim: applied 25\nqlx4200-sim: applied 50.5\n"))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("no number in " + inputPath.toLocal8Bit() + ": quente\n"))
        << errors.toStdString();
}

// SIGUSR2 unplugs: the open terminal hangs up (a write fails with EIO, as on a real unplug);
// the next one plugs the same board in on a new terminal, printed on a new line.
TEST(SimProgramTest, UnplugsAndPlugsInAgainOnSignal) {
    QProcess sim;
    sim.start(QStringLiteral(QLX_SIM_PROGRAM), {QStringLiteral("--name"), QStringLiteral("Forno")});
    ASSERT_TRUE(sim.waitForReadyRead(5000)) << sim.readAllStandardError().toStdString();
    const QByteArray first = sim.readLine().trimmed();
    const int fd = ::open(first.constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << first.toStdString();
    EXPECT_EQ(::write(fd, "(a)", 3), 3);
    EXPECT_EQ(readReply(fd, 4, 2000), "(aD)");

    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR2);
    QElapsedTimer waited;
    waited.start();
    ssize_t written = 0;
    // The signal takes effect at some later moment, so writes that still succeed are repeated
    // until one fails or 5 s have passed.
    while ((written = ::write(fd, "(a)", 3)) >= 0 && waited.elapsed() < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Tells a hang-up from a loop that merely ran out of time, where the last write succeeded.
    EXPECT_LT(written, 0);
    EXPECT_EQ(errno, EIO);
    ::close(fd);

    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR2);
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    // The path is read anew, as the new terminal need not have the old one's name.
    const QByteArray second = sim.readLine().trimmed();
    const int again = ::open(second.constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(again, 0) << second.toStdString();
    EXPECT_EQ(::write(again, "(h)", 3), 3);
    // Just the start is compared: the name given at launch is still there after the replug,
    // whatever follows it in the reply.
    EXPECT_TRUE(readReply(again, 28, 2000).startsWith("(hForno"));
    ::close(again);
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));
    EXPECT_TRUE(
        sim.readAllStandardError().contains("qlx4200-sim: unplugged\nqlx4200-sim: plugged in\n"));
}

}  // namespace
}  // namespace qlx
