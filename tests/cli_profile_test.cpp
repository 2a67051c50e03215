// write --profile and read --json: a board's configuration saved, edited, applied to another
// board and verified by reading back.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_fixture.h"
#include "exit_codes.h"
#include "profile_sources.h"

namespace qlx::cli {
namespace {

// Board A is the default simulated board (K thermocouple, 4...20 mA, offset 0, 0 to 100, error
// at the minimum, "QLX Demo", 1 s); board B another configuration on a second port.
class ProfileTest : public CliTest {
  protected:
    // The base setup runs first, then the backend is replaced by one with two ports, so a test
    // picks a board by its port name.
    void SetUp() override {
        CliTest::SetUp();
        // Each of the seven fields that a profile write sends differs from board A's, so applying
        // A's profile must send them all, and one skipped by mistake shows in the frames.
        BoardConfig other;
        other.inputLetter = 'C';  // J thermocouple
        other.outputLetter = 'G';
        other.errorSignalLetter = 'H';
        other.offset = -3.0F;
        other.rangeMinimum = -10.0F;
        other.rangeMaximum = 250.0F;
        other.name = "Estufa 2";
        other.samplingTime = 7;
        other.serialNumber = "KV420000000002";
        boardB = std::make_shared<SimulatedBoard>(other);
        InProcessPortInfo second;
        second.portName = QStringLiteral("/dev/ttyACM1");
        backend =
            makeInProcessBackend(QList<FakePort>{boardPort(board), boardPort(boardB, second)});
    }

    // Board A's read --json, with `edit` applied, saved as a file; returns its path.
    QString savedProfile(const std::function<void(QJsonObject&)>& edit = {}) {
        // EXPECT and not ASSERT, because ASSERT works only in a function that returns void. The
        // run also replaces out, so a caller must use an earlier run's output before calling this.
        EXPECT_EQ(run({"read", "--port", "/dev/ttyACM0", "--json"}), kSuccess);
        QJsonObject json = QJsonDocument::fromJson(out.toUtf8()).object();
        // The default argument is an empty std::function, and calling one throws; without an edit
        // the profile is saved as it was read.
        if (edit) {
            edit(json);
        }
        const QString path = dir.filePath(QStringLiteral("forno.json"));
        // Closed by its destructor on return, so the whole document is written before the next run
        // opens the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(json).toJson());
        return path;
    }

    // Goes through the program like savedProfile, so it too overwrites out and adds reading frames
    // to the board's list.
    QJsonObject readJson(const char* port) {
        EXPECT_EQ(run({"read", "--port", port, "--json"}), kSuccess);
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }

    // Shared with the backend's port, so a fault or configuration set here between runs is what
    // the next run meets.
    std::shared_ptr<SimulatedBoard> boardB;
    QTemporaryDir dir;
};

// The name and the serial number are left out: they belong to each board, and a plain profile
// write does not carry them over.
const char* const kConfigurationKeys[] = {"input",        "inputLetter", "output",
                                          "outputLetter", "offset",      "rangeMin",
                                          "rangeMax",     "errorSignal", "updateRate"};

TEST_F(ProfileTest, ABoardsReadAppliedToAnotherBoardReadsBackTheSame) {
    // An offset with more decimals than the K thermocouple shows (one).
    const QString path = savedProfile([](QJsonObject& json) {
        EXPECT_EQ(json.value(QStringLiteral("format")).toString(),
                  QStringLiteral("qlx4200-profile"));
        // 12.25 is exact in a 32-bit float as well as in a double, so the value read back can be
        // compared for equality.
        json.insert(QStringLiteral("offset"), 12.25);
    });
    boardB->clearReceivedFrames();
    EXPECT_EQ(run({"write", "--profile", path, "--port", "/dev/ttyACM1"}), kSuccess)
        << err.toStdString();
    // Numbers travel as the hexadecimal digits of a 32-bit float: 12.25 is 41440000, 0 is 00000000
    // and 100 is 42C80000. The error signal (C) goes after both range limits, and there is no
    // frame for the name.
    EXPECT_EQ(writesTo(*boardB), (QStringList{"(AD)", "(BA)", "(D41440000)", "(E00000000)",
                                              "(F42C80000)", "(CL)", "(G1)"}));
    EXPECT_EQ(boardB->config().name, QByteArray("Estufa 2"));  // its own name stays
    // Taken now, because readJson below replaces out. There is one line for each of the seven
    // fields sent and one for the name, which is only compared.
    const QStringList lines = outLines();
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.at(2), QStringLiteral("/dev/ttyACM1: Offset: -3.0 -> 12.25: confirmado"));
    EXPECT_EQ(lines.at(6),
              QStringLiteral("/dev/ttyACM1: Nome: \"Estufa 2\": já na placa (conferido lendo de "
                             "volta)"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject profile = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject onB = readJson("/dev/ttyACM1");
    for (const char* key : kConfigurationKeys) {
        EXPECT_EQ(onB.value(QLatin1String(key)), profile.value(QLatin1String(key))) << key;
    }
}

TEST_F(ProfileTest, WithNameTheProfilesNameIsWrittenToo) {
    const QString path = savedProfile();
    // The same write without --with-name leaves "Estufa 2" on the board, as the test above shows.
    EXPECT_EQ(run({"write", "--profile", path, "--port", "/dev/ttyACM1", "--with-name"}), kSuccess);
    EXPECT_EQ(boardB->config().name, QByteArray("QLX Demo"));
}

TEST_F(ProfileTest, ABoardHoldingTheProfileIsVerifiedWithoutWrites) {
    const QString path = savedProfile();
    // Drops the frames of savedProfile's own read, which would otherwise be added to the count
    // below.
    board->clearReceivedFrames();
    EXPECT_EQ(run({"write", "--profile", path, "--port", "/dev/ttyACM0"}), kSuccess);
    EXPECT_TRUE(writesTo(*board).isEmpty());
    // The connection's read, then the verifying one.
    EXPECT_EQ(framesOf(*board).size(), 11 + 8);
}

TEST_F(ProfileTest, AnAcknowledgedWriteTheBoardIgnoredIsNamed) {
    const QString path = savedProfile();
    // The capital letter is the write command, so reading the maximum still gives the board's real
    // value. The board acknowledges 100.0 but keeps 250.0, and only reading back tells the two
    // apart.
    boardB->setFault('F', Fault::keepsOldValue);
    EXPECT_EQ(run({"write", "--profile", path, "--port", "/dev/ttyACM1"}), kFieldNotWritten);
    EXPECT_TRUE(
        out.contains(QStringLiteral("/dev/ttyACM1: Faixa máxima: 250.0 -> 100.0: "
                                    "confirmado, mas lido de volta diferente: a placa tem "
                                    "250.0")))
        << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("a placa não gravou 1 de 7 campos")))
        << err.toStdString();
}

TEST_F(ProfileTest, AFactoryFreshBoardGetsEveryField) {
    const QString path = savedProfile();
    // Starts from a copy of the current configuration, so nothing but the sampling time changes.
    BoardConfig fresh = boardB->config();
    fresh.samplingTime = 0;  // not plausible: the desktop tool would not connect
    boardB->setConfig(fresh);
    boardB->clearReceivedFrames();
    EXPECT_EQ(run({"write", "--profile", path, "--port", "/dev/ttyACM1"}), kSuccess)
        << err.toStdString();
    // Every field, the name its own (kept without --with-name).
    EXPECT_EQ(writesTo(*boardB).size(), 8);
    EXPECT_EQ(boardB->config().name, QByteArray("Estufa 2"));
    EXPECT_EQ(boardB->config().samplingTime, 1);
    EXPECT_TRUE(out.contains(QStringLiteral("não é plausível (placa nova?)")));
}

TEST_F(ProfileTest, ABadProfileSendsNothing) {
    // Two mistakes in one profile: the single refusal must name both, not stop at the first.
    const QString path = savedProfile([](QJsonObject& json) {
        json.insert(QStringLiteral("rangeMax"), 2000);
        json.insert(QStringLiteral("extra"), true);
    });
    board->clearReceivedFrames();
    boardB->clearReceivedFrames();
    // --all would reach both boards. The checks use receivedFrames and not writesTo, because not
    // even a reading command may go out.
    EXPECT_EQ(run({"write", "--profile", path, "--all"}), kInvalidArguments);
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_TRUE(boardB->receivedFrames().isEmpty());
    EXPECT_TRUE(err.contains(QStringLiteral("chave desconhecida \"extra\""))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("\"rangeMax\": 2000.0 fora da faixa permitida")));
    EXPECT_TRUE(err.endsWith(QStringLiteral("perfil recusado; nada foi enviado\n")));

    // read --all --json prints an array, which is not one profile.
    EXPECT_EQ(run({"read", "--all", "--json"}), kSuccess);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out.toUtf8());
    // The file object is still in scope here, so it is closed by hand to flush the array before
    // the program reads it.
    file.close();
    EXPECT_EQ(run({"write", "--profile", path}), kInvalidArguments);
    EXPECT_TRUE(err.contains(QStringLiteral("uma lista de 2 perfis"))) << err.toStdString();
}

// Neither a pipe (which would block past --timeout) nor a device (read without end) stops the
// program: each is refused at once, as the desktop tool refuses it.
TEST_F(ProfileTest, AFileThatIsNoProfileToReadIsRefusedAndNothingSent) {
    // The bytes of a valid profile, so a refusal has to come from the kind of source and not from
    // its content.
    const QByteArray document = QJsonDocument(readJson("/dev/ttyACM0")).toJson();
    for (const RefusedProfileSource& source : refusedProfileSources(QDir(dir.path()), document)) {
        SCOPED_TRACE(source.what);
        boardB->clearReceivedFrames();
        EXPECT_EQ(run({"write", "--profile", source.path, "--port", "/dev/ttyACM1"}),
                  kInvalidArguments);
        EXPECT_TRUE(err.contains(source.path + QStringLiteral(": ") + source.problem))
            << err.toStdString();
        EXPECT_TRUE(err.endsWith(QStringLiteral("perfil recusado; nada foi enviado\n")));
        EXPECT_TRUE(boardB->receivedFrames().isEmpty());
    }
}

TEST_F(ProfileTest, OtherVersionsAreAppliedWithAWarning) {
    const QString path = savedProfile(
        [](QJsonObject& json) { json.insert(QStringLiteral("firmwareVersion"), "9.99"); });
    // A dry run still connects and reads the board, which is how it can show the old offset and
    // the board's firmware version. That is why only writes are checked to be absent.
    EXPECT_EQ(run({"write", "--profile", path, "--port", "/dev/ttyACM1", "--dry-run"}), kSuccess);
    EXPECT_TRUE(
        err.contains(QStringLiteral("/dev/ttyACM1: aviso: o perfil foi lido de uma placa "
                                    "com versão de firmware 9.99; esta placa tem 1.03")))
        << err.toStdString();
    EXPECT_TRUE(writesTo(*boardB).isEmpty());
    EXPECT_TRUE(out.contains(QStringLiteral("Offset: -3.0 -> 0.0: seria enviado")));
}

}  // namespace
}  // namespace qlx::cli
