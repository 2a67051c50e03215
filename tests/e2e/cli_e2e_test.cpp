// qlx4200-cli as a program, through the real libserialport against qlx4200-sim on the
// pseudo-terminal that run_e2e.sh presents as the USB port /dev/ttyACM0. Run through that
// script. The program under test is qlx4200-cli built with the modem-line shim, which a
// pseudo-terminal needs; everything else is the installed program's code.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result runCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(QLX_CLI_PROGRAM), arguments);
    // A read that the board answers takes milliseconds; an unanswered one would take minutes.
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class CliEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QLX_E2E_NAMESPACE")) {
            GTEST_SKIP() << "needs the namespace that tests/e2e/run_e2e.sh sets up";
        }
    }
};

// The values are those run_e2e.sh starts qlx4200-sim with.
TEST_F(CliEndToEndTest, ListReadWriteAndWatchTheBoard) {
    const Result list = runCli({"list"});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains(QRegularExpression(
        QStringLiteral("/dev/ttyACM0 +sim +0483:5740 +KORVAN - KVQLX4200 +QLX-4200\n"))))
        << list.out.toStdString();

    const Result read = runCli({"read"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    for (const char* line :
         {"Porta:                /dev/ttyACM0\n", "Nome:                 E2E Forno\n",
          "Número de série:      KV420099887766\n", "Versão de firmware:   2.10\n",
          "Entrada:              Termopar tipo J (C)\n",
          "Saída:                Tensão (0...10 V) (G)\n", "Offset:               1.5 °C\n",
          "Faixa mínima:         -10.0 °C\n", "Faixa máxima:         250.0 °C\n",
          "Sinal de erro:        Faixa máxima (max)\n", "Taxa de atualização:  5 s\n"}) {
        EXPECT_TRUE(read.out.contains(QString::fromUtf8(line))) << line;
    }
    // The link's diagnostic lines go to standard error with --verbose alone, never into the
    // results: by default standard error holds only the program's problems.
    EXPECT_EQ(read.err, QString()) << read.err.toStdString();
    const Result verbose = runCli({"--verbose", "read"});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err.toStdString();
    EXPECT_TRUE(verbose.err.contains(QStringLiteral("command: (a) | Received: (aC)\n")));
    EXPECT_FALSE(verbose.out.contains(QStringLiteral("command:")));
    EXPECT_EQ(verbose.out, read.out);

    const Result refused = runCli({"write", "--max", "1200.1"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("nada foi enviado")));

    const Result write = runCli({"write", "--name", "Caldeira 2", "--rate", "1", "--max", "300"});
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_EQ(write.out, QStringLiteral("/dev/ttyACM0: Faixa máxima: 250.0 -> 300.0: confirmado\n"
                                        "/dev/ttyACM0: Nome: \"E2E Forno\" -> \"Caldeira 2\": "
                                        "confirmado\n"
                                        "/dev/ttyACM0: Taxa de atualização: 5 s -> 1 s: "
                                        "confirmado\n"));

    const Result json = runCli({"read", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonObject board = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(board.value(QStringLiteral("name")), QStringLiteral("Caldeira 2"));
    EXPECT_EQ(board.value(QStringLiteral("rangeMax")), 300.0);
    EXPECT_EQ(board.value(QStringLiteral("updateRate")), 1);

    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("registro.csv"));
    const Result watch = runCli({"watch", "--count", "1", "--csv", csv});
    EXPECT_EQ(watch.exitCode, 0) << watch.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll())
                    .contains(QRegularExpression(QStringLiteral(
                        "^Placa,Tempo,Indicacao,Retransmissao\r\nCaldeira 2,\\d+:\\d+:\\d+,25.0,"
                        "1.129$"))));
}

TEST_F(CliEndToEndTest, APortThatIsNotThereIsOneLineAndExitCodeOne) {
    const Result read = runCli({"read", "--port", "/dev/ttyACM7"});
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_TRUE(
        read.err.endsWith(QStringLiteral("qlx4200-cli: não foi possível abrir /dev/ttyACM7: "
                                         "dispositivo inexistente\n")))
        << read.err.toStdString();
    EXPECT_TRUE(read.out.isEmpty());
}

// The profile read from the first board, in the folder run_e2e.sh shares between groups.
QString sharedProfilePath() {
    return qEnvironmentVariable("QLX_E2E_SHARED") + QStringLiteral("/forno.json");
}

class ProfileEndToEndTest : public CliEndToEndTest {
  protected:
    void SetUp() override {
        CliEndToEndTest::SetUp();
        if (!IsSkipped() && !qEnvironmentVariableIsSet("QLX_E2E_SHARED")) {
            GTEST_SKIP() << "run_e2e.sh runs it against two boards in turn";
        }
    }
};

// The first board (J thermocouple) read with read --json, its offset then given more decimals
// than the sensor shows.
TEST_F(ProfileEndToEndTest, ReadFromOneBoard) {
    const Result read = runCli({"read", "--json"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QJsonObject profile = QJsonDocument::fromJson(read.out.toUtf8()).object();
    EXPECT_EQ(profile.value(QStringLiteral("format")), QStringLiteral("qlx4200-profile"));
    EXPECT_EQ(profile.value(QStringLiteral("version")), 1);
    profile.insert(QStringLiteral("offset"), 1.25);
    QFile file(sharedProfilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(profile).toJson());
}

// Applied to the second board (K thermocouple, another configuration), which then reads back as
// the profile on every configuration key.
TEST_F(ProfileEndToEndTest, AppliedToAnother) {
    QFile file(sharedProfilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "ReadFromOneBoard runs first";
    const QJsonObject profile = QJsonDocument::fromJson(file.readAll()).object();

    const Result write = runCli({"write", "--profile", sharedProfilePath()});
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_TRUE(
        write.out.contains(QStringLiteral("/dev/ttyACM0: Offset: -3.0 -> 1.25: "
                                          "confirmado\n")))
        << write.out.toStdString();
    EXPECT_TRUE(
        write.out.contains(QStringLiteral("/dev/ttyACM0: Nome: \"E2E Outra\": já na "
                                          "placa")));

    const Result read = runCli({"read", "--json"});
    ASSERT_EQ(read.exitCode, 0);
    const QJsonObject board = QJsonDocument::fromJson(read.out.toUtf8()).object();
    for (const char* key : {"input", "inputLetter", "output", "outputLetter", "offset", "rangeMin",
                            "rangeMax", "errorSignal", "updateRate"}) {
        EXPECT_EQ(board.value(QLatin1String(key)), profile.value(QLatin1String(key))) << key;
    }
    EXPECT_EQ(board.value(QStringLiteral("offset")), 1.25);
    EXPECT_EQ(board.value(QStringLiteral("name")), QStringLiteral("E2E Outra"));
}

}  // namespace

// A board with an offset error on the simulated calibrator run_e2e.sh starts, whose input is
// the file QLX_E2E_CALIBRATOR names: the check's own --apply-command moves it.
class CheckEndToEndTest : public CliEndToEndTest {
  protected:
    void SetUp() override {
        CliEndToEndTest::SetUp();
        if (!IsSkipped() && !qEnvironmentVariableIsSet("QLX_E2E_CALIBRATOR")) {
            GTEST_SKIP() << "run_e2e.sh runs it against the board with a calibrator";
        }
    }
};

// Through the real libserialport: as found fails by the board's 0.8 offset error, the offset
// correction is written and verified, and as left passes; the applied values come from the
// command and from a file, never from a terminal.
TEST_F(CheckEndToEndTest, AnOffsetErrorIsFoundCorrectedAndLeftPassing) {
    const QString calibrator = qEnvironmentVariable("QLX_E2E_CALIBRATOR");
    QTemporaryDir folder;
    const QString applied = folder.filePath(QStringLiteral("aplicados.txt"));
    QFile values(applied);
    ASSERT_TRUE(values.open(QIODevice::WriteOnly));
    values.write("\n\n\n\n\n\n");
    values.close();
    const QString pdf = folder.filePath(QStringLiteral("certificado.pdf"));
    const Result check =
        runCli({"check", "--points", "0,50,100%", "--samples", "2", "--reference", "Calibrador E2E",
                "--correct", "--certificate", pdf, "--applied-from", applied, "--apply-command",
                QStringLiteral("sh -c \"echo {valor} > %1\"").arg(calibrator)});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString() << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral(
        "Ponto 2 de 3: referência 50 °C, indicação 50.8 °C, erro +0.8, tolerância ±0.5 °C: "
        "Reprovado")))
        << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("/dev/ttyACM0: Como encontrada: Reprovada")));
    EXPECT_TRUE(
        check.out.contains(QStringLiteral("/dev/ttyACM0: Offset: 0.0 -> -0.8: confirmado")));
    EXPECT_TRUE(check.out.contains(QStringLiteral("/dev/ttyACM0: Como deixada: Aprovada")));
    EXPECT_TRUE(QFile::exists(pdf));

    const Result read = runCli({"read", "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(read.out.toUtf8()).object().value(QStringLiteral("offset")),
              -0.8);
}
