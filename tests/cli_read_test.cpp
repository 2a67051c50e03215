// list and read, the board's name on the terminal and in CSV files, and the ways a board can fail
// to connect.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>

#include "cli_fixture.h"
#include "csv_name_cells.h"
#include "exit_codes.h"

namespace qlx::cli {
namespace {

// Text that is not JSON fails the test here and yields an empty object, so later lookups find
// nothing instead of crashing. Arrays and objects are both accepted, since --all prints an array
// and a single read an object.
QJsonValue parsedJson(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Two boards and two ports that are not boards, in the order the system lists them.
class PortsTest : public CliTest {
  protected:
    PortsTest() {
        // Only the name and the input differ from a default BoardConfig, which is enough to tell
        // the two boards apart in the output.
        second->setConfig([] {
            BoardConfig config;
            config.name = "Forno 2";
            config.inputLetter = 'I';
            return config;
        }());
        InProcessPortInfo secondInfo;
        secondInfo.portName = QStringLiteral("/dev/ttyACM1");
        // A port that is no board comes first, so taking the first port instead of the first board
        // would be noticed. The ttyUSB0 entry has the right manufacturer text in lower case, to
        // catch a comparison that ignores case.
        backend = makeInProcessBackend(QList<FakePort>{
            FakePort{"/dev/ttyS0", std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr,
                     std::nullopt},
            boardPort(board),
            FakePort{"/dev/ttyUSB0", QByteArray("korvan - kvqlx4200"), QByteArray("Outro"), 0x0403,
                     0x6001, nullptr, std::nullopt},
            boardPort(second, secondInfo),
        });
    }

    std::shared_ptr<SimulatedBoard> second = std::make_shared<SimulatedBoard>();
};

TEST_F(PortsTest, ListMarksTheBoardsByTheExactManufacturer) {
    EXPECT_EQ(run({"list"}), kSuccess);
    EXPECT_EQ(outLines(), (QStringList{
                              "PORTA         QLX-4200  VID:PID    FABRICANTE          PRODUTO",
                              "/dev/ttyS0    não       -          -                   -",
                              "/dev/ttyACM0  sim       0483:5740  KORVAN - KVQLX4200  QLX-4200",
                              "/dev/ttyUSB0  não       0403:6001  korvan - kvqlx4200  Outro",
                              "/dev/ttyACM1  sim       0483:5740  KORVAN - KVQLX4200  QLX-4200",
                          }));
    // Listing works from the port descriptions alone: no frame reaches the board.
    EXPECT_TRUE(board->receivedFrames().isEmpty());

    EXPECT_EQ(run({"list", "--json"}), kSuccess);
    const QJsonArray ports = parsedJson(out).toArray();
    ASSERT_EQ(ports.size(), 4);
    // A default QJsonValue is null, while a missing key gives undefined, and the two are not
    // equal. So the key must be present with the value null.
    EXPECT_EQ(ports.at(0).toObject().value(QStringLiteral("manufacturer")), QJsonValue());
    EXPECT_EQ(ports.at(0).toObject().value(QStringLiteral("qlx4200")), false);
    // JSON carries the identifier as a number, 1155, where the table prints it as four hexadecimal
    // digits.
    EXPECT_EQ(ports.at(1).toObject().value(QStringLiteral("vendorId")), 0x0483);
    EXPECT_EQ(ports.at(1).toObject().value(QStringLiteral("qlx4200")), true);
}

TEST_F(PortsTest, ReadTakesTheFirstBoardAndAllTakesEachInTurn) {
    EXPECT_EQ(run({"read"}), kSuccess);
    EXPECT_EQ(outLines().at(0), QStringLiteral("Porta:                /dev/ttyACM0"));
    // Without --all the search ends at the first board; the second is not even asked for its
    // configuration.
    EXPECT_TRUE(second->receivedFrames().isEmpty());

    EXPECT_EQ(run({"read", "--all", "--json"}), kSuccess);
    const QJsonArray boards = parsedJson(out).toArray();
    ASSERT_EQ(boards.size(), 2);
    EXPECT_EQ(boards.at(0).toObject().value(QStringLiteral("name")), QStringLiteral("QLX Demo"));
    EXPECT_EQ(boards.at(1).toObject().value(QStringLiteral("port")),
              QStringLiteral("/dev/ttyACM1"));
    EXPECT_EQ(boards.at(1).toObject().value(QStringLiteral("input")),
              QStringLiteral("Termorresistência PT-100"));
}

TEST_F(PortsTest, OneFailingBoardDoesNotStopTheOthers) {
    // The small letter is the reading command. A reply that is not hexadecimal is taken as
    // -500000.0, which then fails the offset's validation, and that number is what the message
    // shows.
    board->setFault('d', Fault::nonHex);
    EXPECT_EQ(run({"read", "--all"}), kLinkFailure);
    EXPECT_TRUE(err.contains(QStringLiteral(
        "/dev/ttyACM0: nenhuma configuração válida lida (Could not validate OFFSET - Received: "
        "-500000.0)")))
        << err.toStdString();
    // The failed board's message goes to standard error, so standard output starts with the board
    // that could be read. The exit code still reports the failure.
    EXPECT_EQ(outLines().at(0), QStringLiteral("Porta:                /dev/ttyACM1"));

    EXPECT_EQ(run({"read", "--all", "--json"}), kLinkFailure);
    const QJsonArray boards = parsedJson(out).toArray();
    // In JSON the failed board keeps its place as an object with an error, so the entries still
    // follow the order of the ports.
    ASSERT_EQ(boards.size(), 2);
    EXPECT_TRUE(boards.at(0)
                    .toObject()
                    .value(QStringLiteral("error"))
                    .toString()
                    .contains(QStringLiteral("OFFSET")));
    EXPECT_EQ(boards.at(1).toObject().value(QStringLiteral("name")), QStringLiteral("Forno 2"));
}

TEST_F(CliTest, ReadShowsValuesAsTheDesktopToolDoes) {
    BoardConfig config;
    config.inputLetter = 'C';  // J thermocouple
    config.outputLetter = 'G';
    config.errorSignalLetter = 'H';
    config.offset = 1.5F;
    config.rangeMinimum = -10.0F;
    config.rangeMaximum = 250.0F;
    // A comma and quotation marks would need quoting in CSV; the text listing must print them
    // unchanged.
    config.name = "Forno, \"leste\"";
    config.samplingTime = 5;
    // Shown as "A123", without the leading zero, while the firmware version below is shown with
    // all its digits.
    config.hardwareVersion = "0A123";
    config.firmwareVersion = "10203";
    board->setConfig(config);

    EXPECT_EQ(run({"--verbose", "read"}), kSuccess);
    // The permitted range follows from the input type: letter C, type J, gives -210.0 to 1200.0,
    // whatever range is configured.
    EXPECT_EQ(outLines(), (QStringList{
                              "Porta:                /dev/ttyACM0",
                              "Nome:                 Forno, \"leste\"",
                              "Número de série:      KV420012345678",
                              "Versão de hardware:   A123",
                              "Versão de firmware:   10203",
                              "Entrada:              Termopar tipo J (C)",
                              "Saída:                Tensão (0...10 V) (G)",
                              "Offset:               1.5 °C",
                              "Faixa mínima:         -10.0 °C",
                              "Faixa máxima:         250.0 °C",
                              "Faixa permitida:      -210.0 a 1200.0 °C",
                              "Sinal de erro:        Faixa máxima (max)",
                              "Taxa de atualização:  5 s",
                          }));
    // The link's lines are the desktop tool's, in its reading order.
    EXPECT_EQ(console.first(), QStringLiteral("command: (a) | Received: (aC)"));
    EXPECT_EQ(console.last(), QStringLiteral("command: (k) | Received: (k10203)"));
    // The verbose lines are collected in console, so a successful verbose read still leaves
    // standard error empty.
    EXPECT_TRUE(err.isEmpty());

    EXPECT_EQ(run({"read", "--json"}), kSuccess);
    const QJsonObject json = parsedJson(out).toObject();
    // JSON has the bare number, without the unit or the fixed decimals of the text listing; 1.5 is
    // exact in binary, so comparing for equality works.
    EXPECT_EQ(json.value(QStringLiteral("offset")), 1.5);
    EXPECT_EQ(json.value(QStringLiteral("permittedMax")), 1200);
    EXPECT_EQ(json.value(QStringLiteral("outputLetter")), QStringLiteral("G"));
    EXPECT_EQ(json.value(QStringLiteral("errorSignal")), QStringLiteral("max"));
    EXPECT_EQ(json.value(QStringLiteral("updateRate")), 5);
}

// One way to fail, run as its own test. The name becomes the end of the test's name, so it must be
// unique and made of letters, digits or underscores. The message is a fragment to look for, not
// the whole line.
struct ConnectFailure {
    const char* name;
    // Called in the test body on the fixture itself, after SetUp, so it can change the board or
    // replace the whole backend.
    std::function<void(CliTest&)> arrange;
    QStringList arguments;
    const char* message;
};

class ConnectFailureTest : public CliTest, public ::testing::WithParamInterface<ConnectFailure> {};

TEST_P(ConnectFailureTest, OneLineAndExitCodeOne) {
    const ConnectFailure& c = GetParam();
    // Arranged once for up to four runs: read, watch, read --json and, without arguments, read
    // --all --json. The failure must therefore last and not wear off after the first run.
    c.arrange(*this);
    for (const char* command : {"read", "watch"}) {
        QStringList arguments{QString::fromLatin1(command)};
        arguments.append(c.arguments);
        EXPECT_EQ(run(arguments), kLinkFailure) << command;
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        // Exactly one line feed means one line of explanation, with no second message repeating it
        // from another layer.
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        EXPECT_TRUE(writesTo(*board).isEmpty());
    }
    // Scripts that parse standard output see what happened: one object, or one entry of --all.
    EXPECT_EQ(run(QStringList{QStringLiteral("read"), QStringLiteral("--json")} + c.arguments),
              kLinkFailure);
    const QJsonObject failure = parsedJson(out).toObject();
    EXPECT_TRUE(
        failure.value(QStringLiteral("error")).toString().contains(QString::fromUtf8(c.message)))
        << out.toStdString();
    // The object repeats the process's exit code, for a script that keeps only the output.
    EXPECT_EQ(failure.value(QStringLiteral("exitCode")), kLinkFailure);
    EXPECT_TRUE(failure.contains(QStringLiteral("port")));
    // The cases with arguments name a port with --port, which would contradict --all, so they are
    // left out.
    if (c.arguments.isEmpty()) {
        EXPECT_EQ(run({"read", "--all", "--json"}), kLinkFailure);
        const QJsonArray entries = parsedJson(out).toArray();
        // Even with no board plugged in there is one entry holding the error, not an empty array
        // that could pass for success.
        ASSERT_EQ(entries.size(), 1) << out.toStdString();
        EXPECT_TRUE(entries.first()
                        .toObject()
                        .value(QStringLiteral("error"))
                        .toString()
                        .contains(QString::fromUtf8(c.message)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectFailureTest,
    ::testing::Values(
        ConnectFailure{"noBoard",
                       [](CliTest& t) { t.board->setPluggedIn(false); },
                       {},
                       "nenhuma placa QLX-4200 encontrada"},
        ConnectFailure{"silentBoard",
                       [](CliTest& t) { t.board->goAwayAfter(0); },
                       {},
                       "/dev/ttyACM0: nenhuma configuração válida lida (Could not validate INPUT "
                       "TYPE - Received: -1)"},
        ConnectFailure{"nonHexRange",
                       [](CliTest& t) { t.board->setFault('f', Fault::nonHex); },
                       {},
                       "Could not validate MaxRng - Received: -500000.0"},
        ConnectFailure{"unknownPort",
                       [](CliTest&) {},
                       {"--port", "/dev/ttyUSB7"},
                       "não foi possível abrir /dev/ttyUSB7: dispositivo inexistente"},
        ConnectFailure{"unknownPortName",
                       [](CliTest&) {},
                       {"--port", "COM7"},
                       "não foi possível abrir COM7: Device not found"},
        ConnectFailure{"permissionDenied",
                       [](CliTest& t) {
                           // The error belongs to the port and not to the board, so the backend is
                           // rebuilt with a changed copy of the port.
                           FakePort port = boardPort(t.board);
                           port.openError = PortError{"Permission denied", EACCES, true};
                           t.backend = makeInProcessBackend(QList<FakePort>{port});
                       },
                       {},
                       // The rest is the desktop tool's advice for the device node's owner.
                       "Sem permissão para abrir /dev/ttyACM0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, ANameThatFailsToReadStillReads) {
    // The name is the one reply here that may be missing: the read succeeds and shows ERROR in its
    // place, whereas an unreadable input, offset or range fails the connection.
    board->setFault('h', Fault::silent);
    EXPECT_EQ(run({"read"}), kSuccess);
    EXPECT_EQ(outLines().at(1), QStringLiteral("Nome:                 ERROR"));
}

// Nothing that a terminal would obey: C0 controls but the line feed, DEL and C1 controls.
bool obeyedByTerminal(const QString& text) {
    // Other_Control covers U+0000 to U+001F and U+007F to U+009F, so one test catches all three
    // groups. A carriage return counts too, since it could overwrite the line already printed.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c != QLatin1Char('\n') && c.category() == QChar::Other_Control;
    });
}

// A name that retitles the terminal, rings, clears the screen through an 8-bit CSI and breaks the
// line: 25 bytes, the most the board keeps.
const QByteArray kHostileName =
    "\x1b]0;pwn\x07\x9b"
    "2J\x1b[31mA\nB\x7f\tC\rDE";
// Each control character becomes \x and two hexadecimal digits, so 0x9b shows as \x9b, and the
// line feed as \x0a because inside a name it would start a new line. Printable remains such as
// [31m stay: without the escape character they do nothing.
const QString kShownHostileName =
    QStringLiteral("\\x1b]0;pwn\\x07\\x9b2J\\x1b[31mA\\x0aB\\x7f\\x09C\\x0dDE");

TEST_F(CliTest, AHostileBoardNameIsShownWithItsControlCharactersEscaped) {
    // Guards the literal above, which is split after \x9b because a hexadecimal escape takes every
    // hex digit that follows and would swallow the 2. At 25 bytes the name fills the reply,
    // leaving no room for padding.
    ASSERT_EQ(kHostileName.size(), 25);
    BoardConfig config;
    config.name = kHostileName;
    board->setConfig(config);

    EXPECT_EQ(run({"--verbose", "read"}), kSuccess);
    EXPECT_FALSE(obeyedByTerminal(out)) << out.toStdString();
    // The same thirteen lines as for an ordinary name, so the line feed inside this one added
    // none.
    EXPECT_EQ(outLines().size(), 13);
    EXPECT_EQ(outLines().at(1), QStringLiteral("Nome:                 ") + kShownHostileName);
    // The link's line of the name reply: escaped the same way, no NUL padding for a full name.
    EXPECT_TRUE(console.contains(QStringLiteral("command: (h) | Received: (h") + kShownHostileName +
                                 QLatin1Char(')')))
        << console.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(obeyedByTerminal(console.join(QLatin1Char('\n'))));

    // JSON keeps the name exactly, in JSON's own escapes.
    EXPECT_EQ(run({"read", "--json"}), kSuccess);
    EXPECT_FALSE(obeyedByTerminal(out)) << out.toStdString();
    // The board's bytes are taken as Latin-1, so byte 0x9b must come back as U+009B.
    EXPECT_EQ(parsedJson(out).toObject().value(QStringLiteral("name")).toString(),
              QString::fromLatin1(kHostileName));
    // JSON itself requires escapes only below U+0020. U+009B may legally stand as it is, so its
    // escape has to be checked by name.
    EXPECT_TRUE(out.contains(QStringLiteral("\\u001b]0;pwn\\u0007\\u009b2J"))) << out.toStdString();
}

TEST_F(CliTest, TheNameReplysPaddingIsPrintedAsBefore) {
    EXPECT_EQ(run({"--verbose", "read"}), kSuccess);
    // "QLX Demo" has 8 characters, and 17 NULs fill it up to 25. These are control characters as
    // well, but as padding they are printed raw and not as \x00.
    EXPECT_TRUE(console.contains(QStringLiteral("command: (h) | Received: (hQLX Demo") +
                                 QString(17, QChar(u'\0')) + QLatin1Char(')')))
        << console.join(QLatin1Char('\n')).toStdString();
}

// watch --csv writes what the desktop tool saves: a name a spreadsheet would run is text there.
TEST_F(CliTest, WatchCsvWritesNamesThatASpreadsheetWouldRunAsText) {
    const QTemporaryDir folder;
    // Every pass uses the same path. The checks on the start of the file and on the row count hold
    // only if each run starts the file anew.
    const QString path = folder.filePath(QStringLiteral("registro.csv"));
    for (const NameCell& c : kNameCells) {
        SCOPED_TRACE(c.what);
        BoardConfig config;
        config.name = c.name;
        board->setConfig(config);
        ASSERT_EQ(run({"watch", "--count", "2", "--csv", path}), kSuccess) << err.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The header, then two rows with the name's cell first.
        EXPECT_TRUE(bytes.startsWith("Placa,Tempo,Indicacao,Retransmissao\r\n" + c.cell + ','))
            << bytes.toStdString();
        // Each match begins with the previous line's ending, so only cells at the start of a row
        // count: one after the header and one after the first row.
        EXPECT_EQ(bytes.count("\r\n" + c.cell + ','), 2) << bytes.toStdString();
    }
}

}  // namespace
}  // namespace qlx::cli
