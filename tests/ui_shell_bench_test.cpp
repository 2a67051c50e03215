// Bench mode: the profile applied and verified on each board its connection reaches, the result
// in the band, a factory-fresh board configured and connected.
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "bench_band.h"
#include "bench_mode.h"
#include "board_config_page.h"
#include "config_profile.h"
#include "history.h"
#include "label_markup.h"
#include "profile_sources.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

class BenchTest : public ShellTest {
  protected:
    // The default simulated board's configuration with a J thermocouple, 0...10 V, offset 1.25
    // (more decimals than type J shows), 5 s.
    static ConfigProfile profile() {
        ConfigProfile result;
        FieldValues& values = result.values;
        values[BoardField::input] = enumIndex(ListaIndicesDeEntrada::tipoJ);
        values[BoardField::output] = enumIndex(ListaIndicesDeSaida::v0_10);
        values[BoardField::offset] = 1.25;
        values[BoardField::rangeMinimum] = 0.0;
        values[BoardField::rangeMaximum] = 100.0;
        values[BoardField::errorSignal] = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
        values[BoardField::name] = QStringLiteral("Perfil");
        values[BoardField::samplingTime] = integer{5};
        result.origin = {QStringLiteral("bancada.json"), QStringLiteral("5ha256")};
        return result;
    }

    // The writes the history file holds, newest first.
    [[nodiscard]] QList<history::StoredWrite> keptWrites() const {
        history::History history({historyPath(), QString(), {}, {}});
        QString problem;
        QList<history::StoredWrite> kept = history.writes({}, &problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return kept;
    }

    void startInBenchMode() { startInBenchMode(config()); }
    void startInBenchMode(const AppConfig& appConfig) {
        app = std::make_unique<MyApp>(appConfig);
        app->pageFlow().startBench(profile(), false);
        const QuietConsole quiet;
        app->show();
        processEventsUntil([this] {
            return qobject_cast<InitializationScreen*>(top()) == nullptr &&
                   app->pageFlow().benchMode()->boardsDone() > 0;
        });
    }

    [[nodiscard]] BenchBand* band() const { return app->window()->findChild<BenchBand*>(); }

    [[nodiscard]] QStringList writes() const {
        QStringList frames;
        for (const QByteArray& frame : board->receivedFrames()) {
            if (frame.size() > 1 && QChar::fromLatin1(frame.at(1)).isUpper()) {
                frames.append(QString::fromLatin1(frame));
            }
        }
        return frames;
    }
};

TEST_F(BenchTest, AConnectedBoardGetsTheProfileAndIsVerified) {
    startInBenchMode();
    ASSERT_NE(shown<HomePage>(), nullptr);
    EXPECT_EQ(writes(), (QStringList{"(AC)", "(BG)", "(D3FA00000)", "(G5)"}));
    EXPECT_EQ(board->config().name, QByteArray("QLX Demo"));
    ASSERT_NE(band(), nullptr);
    EXPECT_TRUE(band()->isVisibleTo(app->window()));
    EXPECT_EQ(band()->resultText(), QStringLiteral("KV420012345678: configurada e verificada"));
    EXPECT_EQ(band()->shade(), BenchBand::Shade::verified);
    EXPECT_EQ(band()->findChild<QLabel*>(QStringLiteral("benchCount"))->text(),
              QStringLiteral("Placas: 1\nverificadas: 1"));
    // The page shows what the board now holds, with nothing left to send.
    EXPECT_EQ(deviceState().tipoDeEntradaEditado, enumIndex(ListaIndicesDeEntrada::tipoJ));
    EXPECT_TRUE(deviceState().falhaNoEnvio == false);
    // In the history with the profile's file, each field verified by the read back.
    const QList<history::StoredWrite> kept = keptWrites();
    ASSERT_EQ(kept.size(), 1);
    const history::WriteRecord& write = kept.first().record;
    EXPECT_EQ(write.board.serialNumber, QStringLiteral("KV420012345678"));
    EXPECT_EQ(write.profileName, QStringLiteral("bancada.json"));
    EXPECT_EQ(write.profileSha256, QStringLiteral("5ha256"));
    ASSERT_EQ(write.fields.size(), 4);
    for (const history::FieldWrite& field : write.fields) {
        EXPECT_TRUE(field.verified) << fieldIndex(field.field);
    }
}

// The band names a simulated board (--demo with --bench) as one, as its history does.
TEST_F(BenchTest, ASimulatedBoardIsNamedSimuladaInTheBand) {
    AppConfig demo = config();
    demo.simulatedBoard = true;
    startInBenchMode(demo);
    ASSERT_NE(band(), nullptr);
    EXPECT_EQ(band()->resultText(),
              QStringLiteral("KV420012345678 (simulada): configurada e verificada"));
    EXPECT_TRUE(keptWrites().isEmpty()) << "the real history is not touched";
}

TEST_F(BenchTest, ABoardHoldingTheProfileIsOnlyVerified) {
    BoardConfig held = board->config();
    held.inputLetter = 'C';
    held.outputLetter = 'G';
    held.offset = 1.25F;
    held.samplingTime = 5;
    board->setConfig(held);
    startInBenchMode();
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(band()->resultText(), QStringLiteral("KV420012345678: configurada e verificada"));
    EXPECT_TRUE(keptWrites().isEmpty()) << "nothing written, nothing recorded";
}

TEST_F(BenchTest, ABoardThatKeepsAnOldValueIsShownInRed) {
    board->setFault('G', Fault::keepsOldValue);
    startInBenchMode();
    EXPECT_EQ(band()->shade(), BenchBand::Shade::failed);
    EXPECT_EQ(
        band()->resultText(),
        QStringLiteral("KV420012345678: falhou: Taxa de atualização mantém o valor anterior"));
    EXPECT_EQ(band()->findChild<QLabel*>(QStringLiteral("benchCount"))->text(),
              QStringLiteral("Placas: 1\nverificadas: 0"));
}

// A serial number is the board's own text: shown as it is, never as markup that would show an
// image or hide the verdict after it.
TEST_F(BenchTest, ASerialNumberThatLooksLikeMarkupIsShownAsItIs) {
    for (const QByteArray& serial : {QByteArray("<img src=q>123"), QByteArray("<b></b>ABC<!--")}) {
        SCOPED_TRACE(serial.toStdString());
        BoardConfig held = board->config();
        held.serialNumber = serial;
        board->setConfig(held);
        board->setFault('G', Fault::keepsOldValue);
        startInBenchMode();
        QLabel* result = band()->findChild<QLabel*>(QStringLiteral("benchResult"));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->text(),
                  QString::fromLatin1(serial) +
                      QStringLiteral(": falhou: Taxa de atualização mantém o valor anterior"));
        EXPECT_FALSE(showsMarkup(result));
        app.reset();
    }
}

TEST_F(BenchTest, AFactoryFreshBoardGetsEveryFieldAndIsConnected) {
    BoardConfig fresh = board->config();
    fresh.samplingTime = 0;  // fails the plausibility check
    board->setConfig(fresh);
    startInBenchMode();
    processEventsUntil([this] { return shown<HomePage>() != nullptr; });
    ASSERT_NE(shown<HomePage>(), nullptr);
    EXPECT_EQ(writes().size(), 8);  // its own name too
    EXPECT_EQ(board->config().samplingTime, 5);
    EXPECT_EQ(band()->shade(), BenchBand::Shade::verified);
    EXPECT_EQ(deviceState().estadoDaConexao, enumIndex(ListaEstadosDaConexao::conectada));
    // Kept with what its implausible read found.
    const QList<history::StoredWrite> kept = keptWrites();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().record.fields.size(), 8);
    EXPECT_EQ(kept.first().record.asFound.at(fieldIndex(BoardField::samplingTime)).wire,
              QStringLiteral("0"));
    EXPECT_EQ(kept.first().record.asLeft.at(fieldIndex(BoardField::samplingTime)).wire,
              QStringLiteral("5"));
}

TEST_F(BenchTest, ModoBancadaAppliesTheOpenedProfileToTheBoardOnScreen) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("perfil.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(profileJson(profile().values, {})).toJson());
    file.close();
    home->configPage()->openProfile(path);
    board->clearReceivedFrames();
    QTest::mouseClick(
        home->configPage()->findChild<QPushButton*>(QStringLiteral("benchModeButton")),
        Qt::LeftButton);
    {
        const QuietConsole quiet;
        processEventsUntil([this] {
            return app->pageFlow().benchMode() != nullptr &&
                   app->pageFlow().benchMode()->boardsDone() == 1;
        });
    }
    EXPECT_EQ(writes(), (QStringList{"(AC)", "(BG)", "(D3FA00000)", "(G5)"}));
    EXPECT_EQ(band()->resultText(), QStringLiteral("KV420012345678: configurada e verificada"));
}

struct PluggedBoardCase {
    const char* name;
    int samplingTime;  // 0: a factory-fresh board, whose configuration read is implausible
    qsizetype writes;
};

class BenchPlugTest : public BenchTest, public ::testing::WithParamInterface<PluggedBoardCase> {};

// The next board plugged into the socket is connected by itself and gets the profile with no
// click, the factory-fresh one every field, and both end on the home page.
TEST_P(BenchPlugTest, ABoardPluggedInIsConfiguredWithNoClick) {
    const PluggedBoardCase& c = GetParam();
    portScanMs = 2;
    startInBenchMode();
    ASSERT_EQ(app->pageFlow().benchMode()->boardsDone(), 1);
    {
        const QuietConsole quiet;
        board->setPluggedIn(false);
        ASSERT_TRUE(
            processEventsUntil([this] { return shown<PaginaDeFalhaNaConexao>() != nullptr; }));
        BoardConfig next;
        next.serialNumber = "KV420099887766";
        next.samplingTime = c.samplingTime;
        board->setConfig(next);
        board->clearReceivedFrames();
        board->setPluggedIn(true);
        ASSERT_TRUE(processEventsUntil([this] {
            return app->pageFlow().benchMode()->boardsDone() == 2 && shown<HomePage>() != nullptr;
        }));
    }
    EXPECT_EQ(writes().size(), c.writes);
    EXPECT_EQ(board->config().samplingTime, 5);
    EXPECT_EQ(band()->resultText(), QStringLiteral("KV420099887766: configurada e verificada"));
    EXPECT_EQ(band()->findChild<QLabel*>(QStringLiteral("benchCount"))->text(),
              QStringLiteral("Placas: 2\nverificadas: 2"));
    EXPECT_EQ(deviceState().estadoDaConexao, enumIndex(ListaEstadosDaConexao::conectada));
}

INSTANTIATE_TEST_SUITE_P(Boards, BenchPlugTest,
                         ::testing::Values(PluggedBoardCase{"plausible", 1, 4},
                                           PluggedBoardCase{"factoryFresh", 0, 8}),
                         [](const ::testing::TestParamInfo<PluggedBoardCase>& info) {
                             return std::string(info.param.name);
                         });

// Unplugging is the bench's normal course; the next board, if it never answers, is named by
// its port in red instead of leaving the last board's green in the band.
TEST_F(BenchTest, AnUnplugIsCalmAndASilentNextBoardIsNamedInRed) {
    portScanMs = 2;
    startInBenchMode();
    ASSERT_EQ(band()->shade(), BenchBand::Shade::verified);
    const QuietConsole quiet;
    board->setPluggedIn(false);
    ASSERT_TRUE(processEventsUntil([this] {
        return band()->resultText() == QStringLiteral("Placa removida — aguardando a próxima");
    }));
    EXPECT_EQ(band()->shade(), BenchBand::Shade::waiting);

    board->goAwayAfter(0);
    board->setPluggedIn(true);
    ASSERT_TRUE(processEventsUntil([this] { return band()->shade() == BenchBand::Shade::failed; }));
    EXPECT_EQ(band()->resultText(), QStringLiteral("Placa em /dev/ttyACM0 não responde"));
    EXPECT_EQ(app->pageFlow().benchMode()->boardsDone(), 1);
}

TEST_F(BenchTest, OutsideBenchModeAFactoryFreshBoardKeepsTheFailurePage) {
    BoardConfig fresh = board->config();
    fresh.samplingTime = 0;
    board->setConfig(fresh);
    start();
    EXPECT_NE(shown<PaginaDeFalhaNaConexao>(), nullptr);
    EXPECT_TRUE(writes().isEmpty());
}

// The real program started with --bench: what the command line and "Abrir perfil…" refuse,
// it refuses before the window opens, neither blocking on a pipe nor taking a part of a file.
TEST_F(BenchTest, TheBenchOptionRefusesWhatNoProfileReaderReads) {
    const QByteArray document = QJsonDocument(profileJson(profile().values, {})).toJson();
    for (const RefusedProfileSource& source :
         refusedProfileSources(QDir(dataFolder.path()), document)) {
        SCOPED_TRACE(source.what);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dataFolder.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QLX_TOOLKIT_PROGRAM),
                      {QStringLiteral("--bench"), source.path});
        if (!program.waitForFinished(30'000)) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "still running: the window opened or the read blocks";
            continue;
        }
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 2) << errors.toStdString();
        EXPECT_TRUE(errors.contains(
            QStringLiteral("qlx4200-toolkit: %1: %2").arg(source.path, source.problem)))
            << errors.toStdString();
        EXPECT_TRUE(errors.endsWith(
            QStringLiteral("qlx4200-toolkit: perfil recusado; nada foi enviado\n")));
    }
}

// Qt's parser would name these mistakes in English; the program names them in Portuguese and
// ends with 2 before any window or port is opened.
TEST(ToolkitCommandLine, MistakesAreNamedInPortuguese) {
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{QStringLiteral("--frobnicate")}, "opção desconhecida \"--frobnicate\""},
        {{QStringLiteral("-x")}, "opção desconhecida \"-x\""},
        {{QStringLiteral("--bench")}, "falta o valor depois de \"--bench\""},
        {{QStringLiteral("--demo"), QStringLiteral("--history")},
         "falta o valor depois de \"--history\""},
    };
    const QTemporaryDir home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QLX_TOOLKIT_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30'000));
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitCode(), 2) << errors.toStdString();
        EXPECT_EQ(errors, QStringLiteral("qlx4200-toolkit: %1 (veja qlx4200-toolkit --help)\n")
                              .arg(QString::fromUtf8(c.message)));
    }
}

}  // namespace
}  // namespace qlx::ui::shell_testing
