// watch: one poll a second, the board's update rate, the terminal lines and the CSV file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>

#include "cli_fixture.h"
#include "exit_codes.h"
#include "held_tiny_disk.h"

namespace qlx::cli {
namespace {

class WatchTest : public CliTest {
  protected:
    // Counts frames as the board received them, so a poll that is repeated for want of an answer
    // counts once per attempt.
    [[nodiscard]] int liveRequests() const {
        return static_cast<int>(framesOf(*board).count(QStringLiteral("(i)")));
    }

    // Opened without text mode, so the line ends reach the tests as the bytes on disk. The check
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value; a file
    // that fails to open also gives empty bytes.
    [[nodiscard]] QByteArray csvBytes() const {
        QFile file(csvPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Every file in the folder, the run's temporary ones included.
    [[nodiscard]] static QStringList filesIn(const QString& path) {
        // Hidden and System bring in dot files and special files such as named pipes, which a
        // plain listing would leave out; a leftover of either kind would then go unnoticed.
        QStringList names = QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

    // Must stay declared before csvPath, whose initializer asks it for a path; members are
    // initialized in order of declaration.
    QTemporaryDir folder;
    QString csvPath = folder.filePath(QStringLiteral("registro.csv"));
};

// A desktop CSV data row as watch writes it for the simulated board.
const QRegularExpression kDataRow(
    QStringLiteral("^QLX Demo,\\d{1,2}:\\d{1,2}:\\d{1,2},[0-9.]+,[0-9.]+$"));
// Without a line end on purpose: in a file the line end comes before each sample's row, not after
// it. N samples therefore give N line ends, and the last row has none.
const QByteArray kHeader = "Placa,Tempo,Indicacao,Retransmissao";

// What "N amostras gravadas em" says.
qlonglong samplesReported(const QString& out) {
    // Gives -1 when the sentence is missing, a value no real count can equal, so a lost report
    // fails the comparison instead of passing as zero samples.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(": (\\d+) amostras gravadas em ")).match(out);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Run in the tiny disk's child: a record there before the disk is made full or read-only, and
// one page held by a file the test removes to free exactly that much.
void prepareOldRecordAndReserve(const std::string& folder) {
    // The names carry the slash because the folder is joined to them as it is. Both files get the
    // same 17 bytes, and the tests later compare registro.csv with exactly that text.
    for (const char* name : {"/registro.csv", "/reserva"}) {
        FILE* file = std::fopen((folder + name).c_str(), "w");
        if (file != nullptr) {
            std::fputs("registro anterior", file);
            std::fclose(file);
        }
    }
}

// A port list that lets the test look at the folder while the board is being found.
class LookingBackend final : public SerialPortBackend {
  public:
    // Wraps the fixture's own backend and passes the calls on to it. The look runs on listing
    // ports and on fetching one, two moments that come before a board can have answered.
    LookingBackend(std::shared_ptr<SerialPortBackend> inner, std::function<void()> look)
        : inner_(std::move(inner)), look_(std::move(look)) {}
    std::optional<QStringList> listPortNames() override {
        // Looks before forwarding, so what is seen is the folder's state as the search for the
        // board begins.
        look_();
        return inner_->listPortNames();
    }
    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        look_();
        return inner_->portByName(name);
    }
    PortError lastError() override { return inner_->lastError(); }

  private:
    std::shared_ptr<SerialPortBackend> inner_;
    std::function<void()> look_;
};

TEST_F(WatchTest, OneLinePerSampleWithTheLivePanelsTexts) {
    // Halfway through the 0 to 100 range, so the 4...20 mA output is 4 + 16 × 0.5 = 12.000 mA. The
    // board's reply carries 50.0 as the hexadecimal bits of a 32-bit float, 42480000, which the
    // verbose log is checked for below.
    board->setLiveValue(50.0);
    EXPECT_EQ(run({"--verbose", "watch", "--count", "3"}), kSuccess);
    const QStringList lines = outLines();
    // Stops here on a wrong count, since the loop below would pass without checking anything if
    // there were no lines.
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression sample(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  50\\.0°C  12\\.000mA$"));
    for (const QString& line : lines) {
        EXPECT_TRUE(sample.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_EQ(liveRequests(), 3);
    EXPECT_TRUE(console.contains(QStringLiteral("command: (i) | Received: (i42480000)")));
}

TEST_F(WatchTest, PollsEverySecondAndShowsEveryUpdateRateTh) {
    BoardConfig config;
    // With a rate of 3, polls 1, 4 and 7 give the rows, so three rows take 1 + 2 × 3 = 7 polls.
    // The polls in between still go to the board.
    config.samplingTime = 3;
    board->setConfig(config);
    EXPECT_EQ(run({"watch", "--count", "3"}), kSuccess);
    // The first sample at once, then one every third poll.
    EXPECT_EQ(outLines().size(), 3);
    EXPECT_EQ(liveRequests(), 7);
    EXPECT_EQ(ticks, 7);
}

TEST_F(WatchTest, SensorErrorsShowAsTheirWordsWithoutUnit) {
    // A reply whose value cannot be read as hexadecimal counts as a sensor error, not a broken
    // link: the sample is shown with words in both columns and the run still succeeds.
    board->setFault('i', Fault::nonHex);
    EXPECT_EQ(run({"watch", "--count", "1"}), kSuccess);
    EXPECT_TRUE(outLines().at(0).endsWith(QStringLiteral("  Erro Sensor  Erro Sensor")));
    // The fault would otherwise hide the value set next, and the second run would show the sensor
    // error again.
    board->clearFaults();
    board->setLiveValue(105.0);  // within the K thermocouple, beyond the 0...100 range
    EXPECT_EQ(run({"watch", "--count", "1"}), kSuccess);
    EXPECT_TRUE(outLines().at(0).endsWith(QStringLiteral("  Fora da faixa  Fora da faixa")));
}

TEST_F(WatchTest, CsvFileInTheDesktopToolsFormat) {
    BoardConfig config;
    // The name holds a comma and quotes, so its field must be put in quotes with the inner ones
    // doubled: Forno, "leste" becomes "Forno, ""leste""". The reading of 25.0 is a quarter of the
    // range, giving 4 + 16 × 0.25 = 8.000 mA.
    config.name = "Forno, \"leste\"";
    board->setConfig(config);
    board->setLiveValue(25.0);
    EXPECT_EQ(run({"watch", "--count", "2", "--csv", csvPath}), kSuccess);
    // Splitting at the line feed leaves a carriage return on the parts before the last. Three
    // parts are the header and two rows; a line end after the last row would make a fourth, empty
    // part.
    const QList<QByteArray> rows = csvBytes().split('\n');
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0), QByteArray("Placa,Tempo,Indicacao,Retransmissao\r"));
    const QRegularExpression row(
        QStringLiteral("^\"Forno, \"\"leste\"\"\",\\d{1,2}:\\d{1,2}:\\d{1,2},25\\.0,8\\.000$"));
    // The first row still has its carriage return, which is cut off before matching; the last row
    // is matched as it stands.
    EXPECT_TRUE(row.match(QString::fromUtf8(rows.at(1)).chopped(1)).hasMatch())
        << rows.at(1).data();
    EXPECT_TRUE(row.match(QString::fromUtf8(rows.at(2))).hasMatch()) << rows.at(2).data();
    EXPECT_EQ(outLines(),
              QStringList{QStringLiteral("/dev/ttyACM0: 2 amostras gravadas em ") + csvPath});
}

TEST_F(WatchTest, CtrlCEndsWithACompleteFile) {
    interruptAtTick = 4;
    // Without --count, Ctrl+C is the normal way to end watch, hence success and not the exit code
    // for an interrupted command.
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kSuccess);
    // The tick under way when Ctrl+C came still gave its row.
    EXPECT_EQ(csvBytes().count("\r\n"), 4);
    // Four line ends and none at the end of the file mean the header plus four whole rows.
    EXPECT_FALSE(csvBytes().endsWith("\r\n"));
    EXPECT_EQ(liveRequests(), 4);
}

TEST_F(WatchTest, ABoardThatStopsAnsweringEndsTheRunWithItsRowsKept) {
    // The board answers 13 commands and then nothing. The 11 of the read and two polls use them
    // up, so the third poll is the first to go unanswered.
    board->goAwayAfter(11 + 2);  // the read, then two polls
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kLinkFailure);
    EXPECT_EQ(csvBytes().count("\r\n"), 2);
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: a placa parou de responder\n"));
    // Two answered polls and one sent three times before giving up make five requests on the
    // board's side.
    EXPECT_EQ(liveRequests(), 2 + 3);  // the last one three times
}

// Faults in the framing, length or echo of a reply end the run, unlike an unreadable value inside
// a good reply, which is shown as a sensor error. The message tells silence, a short reply, a
// malformed one and a foreign one apart.
TEST_F(WatchTest, AFailedLiveRequestEndsTheRunSayingWhatTheBoardDid) {
    const struct {
        const char* name;
        Fault fault;
        QString message;
    } cases[] = {
        {"silent", Fault::silent, "a placa parou de responder"},
        {"short reply", Fault::shortReply,
         "a placa enviou uma resposta incompleta ao pedido do valor atual"},
        {"unframed", Fault::unframed,
         "a placa enviou uma resposta fora do formato ao pedido do valor atual"},
        {"stray bytes", Fault::stray,
         "a placa enviou uma resposta fora do formato ao pedido do valor atual"},
        {"wrong echo", Fault::wrongEcho,
         "a placa respondeu a outro comando em vez do pedido do valor atual"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, so the fault set in the previous case does not disturb the
        // read that precedes the first poll.
        board = std::make_shared<SimulatedBoard>();
        backend = makeInProcessBackend(board);
        // The tick count carries on from the cases before, so this run's third tick is number
        // before + 3.
        const int before = ticks;
        onTick = [&](int tick) {
            if (tick == before + 3) {
                board->setFault('i', c.fault);  // the first two polls were answered
            }
        };
        EXPECT_EQ(run({"watch", "--count", "10", "--csv", csvPath}), kLinkFailure);
        EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: ") + c.message + '\n');
        EXPECT_EQ(csvBytes().count("\r\n"), 2);
        // The count told to the user must agree with the rows found in the file, also when the run
        // ends in an error.
        EXPECT_EQ(samplesReported(out), 2);
    }
}

// The path is checked before the board gets a single frame, and a bad one is reported as a wrong
// argument rather than a failure of the link.
TEST_F(WatchTest, AnythingButARegularOrNewFileIsRefusedBeforeTheBoardIsAsked) {
    const QString fifo = folder.filePath(QStringLiteral("fila"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A reader, so that a program that opened the pipe would not wait for ever.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the reading side open at once although nobody writes to the pipe yet; a
    // plain open would block the test right here.
    ASSERT_GE(reader, 0);
    const struct {
        const char* name;
        QString path;
        QString reason;
    } cases[] = {
        {"missing folder", folder.filePath(QStringLiteral("no/such/folder.csv")),
         "a pasta não existe"},
        {"folder", folder.path(), "o caminho escolhido é uma pasta"},
        {"named pipe", fifo, "o caminho escolhido não é um arquivo comum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run({"watch", "--csv", c.path}), kInvalidArguments);
        // Both texts go into one arg() call, which fills %1 and %2 in a single pass, so a percent
        // sign in the path cannot be taken for a place marker.
        EXPECT_EQ(
            err,
            QStringLiteral("qlx4200-cli: não foi possível gravar %1: %2\n").arg(c.path, c.reason));
        EXPECT_TRUE(board->receivedFrames().isEmpty());
    }
    ::close(reader);
    // Besides the pipe made by the test nothing may be left in the folder, so the refused runs did
    // not leave a temporary file either.
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("fila")});
}

TEST_F(WatchTest, NothingIsCreatedUntilTheBoardHasAnswered) {
    QStringList seen;
    // The wrapper takes the fixture's backend as its inner one before the assignment replaces it.
    // The names seen at every look are added up, so a file that existed for just one of them would
    // still show.
    backend = std::make_shared<LookingBackend>(backend, [&] { seen += filesIn(folder.path()); });
    // Ends the run after its first sample; the record must then appear in the folder under its
    // final name.
    interruptAtTick = 1;
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kSuccess);
    EXPECT_EQ(seen, QStringList{}) << "a file a signal would leave behind";
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("registro.csv")});
}

TEST_F(WatchTest, DashWritesTheCsvToStandardOutput) {
    board->setLiveValue(25.0);
    // On standard output the line end follows each row, the last included, unlike in a file. The
    // summary sentence may not appear there, or the output would not split into exactly a header
    // and two rows.
    EXPECT_EQ(run({"watch", "--count", "2", "--csv", "-"}), kSuccess);
    // Ends with a line end, so `while read` sees the last row too.
    ASSERT_TRUE(out.endsWith(QStringLiteral("\r\n"))) << out.toStdString();
    // Cutting the final two characters first keeps the split from yielding an empty fourth row.
    const QStringList rows = out.chopped(2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 3) << out.toStdString();
    EXPECT_EQ(rows.at(0).toUtf8(), kHeader);
    EXPECT_TRUE(kDataRow.match(rows.at(1)).hasMatch()) << rows.at(1).toStdString();
    EXPECT_TRUE(kDataRow.match(rows.at(2)).hasMatch()) << rows.at(2).toStdString();
    EXPECT_EQ(filesIn(folder.path()), QStringList{});
}

TEST_F(WatchTest, AFullDiskKeepsTheWholeRowsCountsOnlyThemAndSaysWhy) {
    const HeldTinyDisk disk(TinyDiskState::full, prepareOldRecordAndReserve);
    QLX_REQUIRE_TINY_DISK(disk.status());
    // Has to succeed for the test to mean anything: with no page free, the run would fail before
    // its first row, which is the case of the next test.
    ASSERT_TRUE(QFile::remove(disk.path(QStringLiteral("reserva"))));  // one page free
    const QString target = disk.path(QStringLiteral("registro.csv"));
    // The 1000 samples are there to overrun the freed page: at 20-odd bytes a row they need more
    // than 20 kB. The disk fills up during the run, hence the exit code differs from the one for a
    // disk that takes nothing from the start.
    EXPECT_EQ(run({"watch", "--count", "1000", "--csv", target}), kLinkFailure);
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: não foi possível gravar %1: não há espaço livre "
                                  "no disco\n")
                       .arg(target));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().split('\n');
    // Asks for the header and at least two rows, so the loop below has rows to check and the run
    // got past its start.
    ASSERT_GT(rows.size(), 2);
    EXPECT_EQ(rows.first(), kHeader + '\r');
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // Only the parts before the last one still carry a carriage return to cut off.
        const QByteArray row = i + 1 < rows.size() ? rows.at(i).chopped(1) : rows.at(i);
        EXPECT_TRUE(kDataRow.match(QString::fromUtf8(row)).hasMatch()) << row.data();
    }
    // The header is one of the parts, so the samples are one fewer.
    EXPECT_EQ(samplesReported(out), rows.size() - 1);
    // The record has replaced the old one and no temporary file remains beside it.
    EXPECT_EQ(filesIn(disk.folder()), QStringList{QStringLiteral("registro.csv")});
}

// Where no row can be kept, the old record has to survive byte for byte. A read-only disk is
// noticed before the board is asked; a full one shows only afterwards, because the new file is not
// created until the board has answered.
TEST_F(WatchTest, ADiskThatTakesNothingLeavesTheOldRecordAndNoNewFile) {
    const struct {
        const char* name;
        TinyDiskState state;
        const char* file;
        int code;
        QString reason;
        bool boardAsked;
    } cases[] = {
        {"full, old record", TinyDiskState::full, "registro.csv", kInvalidArguments,
         "não há espaço livre no disco", true},
        {"full, new file", TinyDiskState::full, "novo.csv", kInvalidArguments,
         "não há espaço livre no disco", true},
        {"read-only, old record", TinyDiskState::readOnly, "registro.csv", kInvalidArguments,
         "sem permissão para gravar nesse local", false},
        {"read-only, new file", TinyDiskState::readOnly, "novo.csv", kInvalidArguments,
         "sem permissão para gravar nesse local", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a file left behind by one run cannot change the listing
        // taken for the next.
        const HeldTinyDisk disk(c.state, prepareOldRecordAndReserve);
        QLX_REQUIRE_TINY_DISK(disk.status());
        const QStringList before = filesIn(disk.folder());
        const QString target = disk.path(QString::fromLatin1(c.file));
        // The board is shared by the four cases; without this, frames from an earlier run would
        // make a read-only case look as if the board had been asked.
        board->clearReceivedFrames();
        EXPECT_EQ(run({"watch", "--count", "3", "--csv", target}), c.code);
        EXPECT_EQ(
            err,
            QStringLiteral("qlx4200-cli: não foi possível gravar %1: %2\n").arg(target, c.reason));
        EXPECT_EQ(!board->receivedFrames().isEmpty(), c.boardAsked);
        EXPECT_EQ(filesIn(disk.folder()), before);
        QFile old(disk.path(QStringLiteral("registro.csv")));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("registro anterior"));
    }
}

#ifdef QLX_CLI_PROGRAM
// The real program: SIGTERM and Ctrl+C end the run with the file in place, a second one at once.
TEST_F(WatchTest, SignalsLeaveTheRowsWrittenSoFarInPlace) {
    const struct {
        const char* name;
        QList<int> sent;
    } cases[] = {
        {"SIGTERM", {SIGTERM}},
        {"Ctrl+C", {SIGINT}},
        {"Ctrl+C, then SIGTERM at once", {SIGINT, SIGTERM}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record of the previous case already holds line ends, so rowWritten would be true
        // before the new process had written anything.
        QFile::remove(csvPath);
        QProcess cli;
        cli.start(
            QStringLiteral(QLX_CLI_PROGRAM),
            {QStringLiteral("--sim"), QStringLiteral("watch"), QStringLiteral("--csv"), csvPath});
        ASSERT_TRUE(cli.waitForStarted());
        // The first sample comes at once, into the temporary file beside the target.
        const auto rowWritten = [&] {
            // Looks into every file present because the temporary file's name is not known here. A
            // line end is enough as a sign, since the first one comes between the header and the
            // first row.
            for (const QString& name : filesIn(folder.path())) {
                QFile part(folder.filePath(name));
                if (part.open(QIODevice::ReadOnly) && part.readAll().contains("\r\n")) {
                    return true;
                }
            }
            return false;
        };
        // Waits up to 500 × 10 ms, five seconds, and leaves the loop as soon as the row is there.
        for (int i = 0; i < 500 && !rowWritten(); ++i) {
            QThread::msleep(10);
        }
        ASSERT_TRUE(rowWritten());
        // Sent back to back without a pause, so the second signal may arrive while the first is
        // still being handled.
        for (const int signal : c.sent) {
            ::kill(static_cast<pid_t>(cli.processId()), signal);
        }
        ASSERT_TRUE(cli.waitForFinished(10000));
        // With two signals the process may end by the second one instead of returning, so its exit
        // status is left open. The record must be in place either way.
        if (c.sent.size() == 1) {
            EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(cli.exitCode(), kSuccess);
        }
        EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("registro.csv")});
        const QList<QByteArray> rows = csvBytes().split('\n');
        // The header and at least one row; as the file has no final line end, the last part is a
        // row and not an empty text.
        ASSERT_GE(rows.size(), 2);
        EXPECT_EQ(rows.first(), kHeader + '\r');
        EXPECT_TRUE(kDataRow.match(QString::fromUtf8(rows.last())).hasMatch())
            << rows.last().data();
    }
}
#endif

TEST_F(WatchTest, NoBoardLeavesNoNewFileAndAnOldOneUntouched) {
    board->setPluggedIn(false);
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kLinkFailure);
    // Has to be checked before the old record is planted, since afterwards the file exists anyway.
    EXPECT_FALSE(QFile::exists(csvPath));

    QFile old(csvPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("registro anterior");
    // Closing writes out the buffered text, so the run finds the complete old record on disk.
    old.close();
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kLinkFailure);
    EXPECT_EQ(csvBytes(), QByteArray("registro anterior"));
}

}  // namespace
}  // namespace qlx::cli
