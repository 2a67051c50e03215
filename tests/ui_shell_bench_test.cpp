// Bench mode: the profile applied and verified on each board its connection reaches, the result
// in the band, a factory-fresh board configured and connected.
#include <QCryptographicHash>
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
    void startInBenchMode(const AppConfig& appConfig,
                          const ConfigProfile& benchProfile = profile()) {
        const std::size_t asked = listQuestions.size();
        app = std::make_unique<MyApp>(appConfig);
        app->pageFlow().startBench(benchProfile, false);
        const QuietConsole quiet;
        app->show();
        ASSERT_TRUE(answerBenchQuestion(0, asked));
        processEventsUntil([this] {
            return qobject_cast<InitializationScreen*>(top()) == nullptr &&
                   app->pageFlow().benchMode()->turnsDone() > 0;
        });
    }

    // Waits for the question before bench mode's first board, asked after the `before` questions
    // already put, and answers it with `button` (0 "Iniciar modo bancada", 1 "Voltar"); false
    // when it was not asked.
    bool answerBenchQuestion(int button, std::size_t before = 0) {
        const bool asked = processEventsUntil([this, before] {
            return listQuestions.size() > before &&
                   listQuestions.back().question.title == QStringLiteral("Modo bancada");
        });
        if (asked) {
            listQuestions.back().answer(button);
        }
        return asked;
    }

    [[nodiscard]] QString countText() const {
        return band()->findChild<QLabel*>(QStringLiteral("benchCount"))->text();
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
    EXPECT_EQ(countText(), QStringLiteral("1 placa (1 conexão)\n1 verificada"));
    EXPECT_EQ(band()->findChild<QLabel*>(QStringLiteral("benchProfile"))->text(),
              QStringLiteral("Perfil bancada.json · SHA-256 5ha256"));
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
    EXPECT_EQ(countText(), QStringLiteral("1 placa (1 conexão)\n0 verificadas"));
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
        ASSERT_TRUE(answerBenchQuestion(0));
        processEventsUntil([this] {
            return app->pageFlow().benchMode() != nullptr &&
                   app->pageFlow().benchMode()->turnsDone() == 1;
        });
    }
    EXPECT_EQ(writes(), (QStringList{"(AC)", "(BG)", "(D3FA00000)", "(G5)"}));
    EXPECT_EQ(band()->resultText(), QStringLiteral("KV420012345678: configurada e verificada"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(12));
    EXPECT_EQ(band()->findChild<QLabel*>(QStringLiteral("benchProfile"))->text(),
              QStringLiteral("Perfil perfil.json · SHA-256 %1…").arg(sha));
}

// "Modo bancada" pressed again while a board's turn is on the wire leaves that turn to finish:
// its write reaches the history and the band, instead of going with the bench it belonged to.
TEST_F(BenchTest, ModoBancadaDuringATurnLetsTheTurnFinishAndBeRecorded) {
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
    auto* button = home->configPage()->findChild<QPushButton*>(QStringLiteral("benchModeButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    const QuietConsole quiet;
    ASSERT_TRUE(answerBenchQuestion(0));
    const BenchMode* first = app->pageFlow().benchMode();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->running());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(app->pageFlow().benchMode(), first);
    processEventsUntil([this] { return app->pageFlow().benchMode()->turnsDone() == 1; });
    EXPECT_EQ(app->pageFlow().benchMode()->turnsDone(), 1);
    EXPECT_EQ(keptWrites().size(), 1);
}

// A refused profile turns "Modo bancada" off, with the reason in its tooltip: the profile opened
// before is not the one just chosen. An accepted one turns it on again.
TEST_F(BenchTest, ModoBancadaIsOffAfterARefusedProfile) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("bom.json"));
    const QString bad = folder.filePath(QStringLiteral("ruim.json"));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
    goodFile.write(QJsonDocument(profileJson(profile().values, {})).toJson());
    goodFile.close();
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write("{\"format\": ");
    badFile.close();
    auto* button = home->configPage()->findChild<QPushButton*>(QStringLiteral("benchModeButton"));
    ASSERT_NE(button, nullptr);
    const struct {
        const QString& path;
        bool enabled;
    } steps[] = {{good, true}, {bad, false}, {good, true}, {bad, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.path.toStdString());
        home->configPage()->openProfile(step.path);
        EXPECT_EQ(button->isEnabled(), step.enabled);
        EXPECT_EQ(button->toolTip().contains(QStringLiteral("Abra um perfil aceito")),
                  !step.enabled)
            << button->toolTip().toStdString();
    }
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(app->pageFlow().benchMode(), nullptr);
    EXPECT_TRUE(listQuestions.empty());
}

struct PluggedBoardCase {
    const char* name;
    const char* serialNumber;  // the first board's is KV420012345678
    int samplingTime;          // 0: a factory-fresh board, whose configuration read is implausible
    qsizetype writes;
    const char* counts;
};

class BenchPlugTest : public BenchTest, public ::testing::WithParamInterface<PluggedBoardCase> {};

// The next board plugged into the socket is connected by itself and gets the profile with no
// click, the factory-fresh one every field, and both end on the home page.
TEST_P(BenchPlugTest, ABoardPluggedInIsConfiguredWithNoClick) {
    const PluggedBoardCase& c = GetParam();
    portScanMs = 2;
    startInBenchMode();
    ASSERT_EQ(app->pageFlow().benchMode()->turnsDone(), 1);
    {
        const QuietConsole quiet;
        board->setPluggedIn(false);
        ASSERT_TRUE(
            processEventsUntil([this] { return shown<PaginaDeFalhaNaConexao>() != nullptr; }));
        BoardConfig next;
        next.serialNumber = c.serialNumber;
        next.samplingTime = c.samplingTime;
        board->setConfig(next);
        board->clearReceivedFrames();
        board->setPluggedIn(true);
        ASSERT_TRUE(processEventsUntil([this] {
            return app->pageFlow().benchMode()->turnsDone() == 2 && shown<HomePage>() != nullptr;
        }));
    }
    EXPECT_EQ(writes().size(), c.writes);
    EXPECT_EQ(board->config().samplingTime, 5);
    EXPECT_EQ(band()->resultText(),
              QString::fromLatin1(c.serialNumber) + QStringLiteral(": configurada e verificada"));
    EXPECT_EQ(countText(), QString::fromUtf8(c.counts));
    EXPECT_EQ(deviceState().estadoDaConexao, enumIndex(ListaEstadosDaConexao::conectada));
    EXPECT_EQ(listQuestions.size(), 1U) << "asked once, before the first board";
}

INSTANTIATE_TEST_SUITE_P(Boards, BenchPlugTest,
                         ::testing::Values(PluggedBoardCase{"plausible", "KV420099887766", 1, 4,
                                                            "2 placas (2 conexões)\n2 verificadas"},
                                           PluggedBoardCase{"factoryFresh", "KV420099887766", 0, 8,
                                                            "2 placas (2 conexões)\n2 verificadas"},
                                           // Seated again: one board, two connections.
                                           PluggedBoardCase{"sameBoardAgain", "KV420012345678", 1,
                                                            4,
                                                            "1 placa (2 conexões)\n1 verificada"}),
                         [](const ::testing::TestParamInfo<PluggedBoardCase>& info) {
                             return std::string(info.param.name);
                         });

// Unplugging is the bench's normal course; the next board, if it never answers, is named by
// its port in red instead of leaving the last board's green in the band, counted as a
// connection, and let go after its first command instead of all eleven.
TEST_F(BenchTest, AnUnplugIsCalmAndASilentNextBoardIsNamedInRedAndReleased) {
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
    board->clearReceivedFrames();
    board->setPluggedIn(true);
    ASSERT_TRUE(processEventsUntil([this] { return band()->shade() == BenchBand::Shade::failed; }));
    EXPECT_EQ(band()->resultText(),
              QStringLiteral("Placa em /dev/ttyACM0 não responde; porta liberada"));
    EXPECT_EQ(app->pageFlow().benchMode()->turnsDone(), 1);
    EXPECT_EQ(countText(), QStringLiteral("1 placa (2 conexões)\n1 verificada"));
    // The first command's three attempts, nothing after them.
    EXPECT_EQ(board->receivedFrames(), (QList<QByteArray>{"(a)", "(a)", "(a)"}));
}

struct BenchStartCase {
    const char* name;
    int button;  // 0 "Iniciar modo bancada", 1 "Voltar"
    bool benchModeAfter;
    qsizetype writes;
};

class BenchStartTest : public BenchTest, public ::testing::WithParamInterface<BenchStartCase> {};

// Before its first board, bench mode names every field the profile sets, with its value, and
// asks once; nothing reaches the board before "Iniciar modo bancada", and "Voltar" leaves the
// tool in its normal use with the board as it was.
TEST_P(BenchStartTest, TheProfilesFieldsAreShownAndNothingIsWrittenBeforeTheAnswer) {
    const BenchStartCase& c = GetParam();
    app = std::make_unique<MyApp>(config());
    app->pageFlow().startBench(profile(), false);
    const QuietConsole quiet;
    app->show();
    ASSERT_TRUE(processEventsUntil([this] { return shown<HomePage>() != nullptr; }));
    ASSERT_EQ(listQuestions.size(), 1U);
    const ListQuestion& question = listQuestions.front().question;
    EXPECT_EQ(question.title, QStringLiteral("Modo bancada"));
    EXPECT_EQ(question.buttons,
              (QStringList{QStringLiteral("Iniciar modo bancada"), QStringLiteral("Voltar")}));
    EXPECT_EQ(question.defaultButton, 1) << "a stray Enter writes nothing";
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("Perfil bancada.json · SHA-256 5ha256\n")))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QStringLiteral("o nome de cada placa é mantido")));
    EXPECT_EQ(question.rows, (QList<QStringList>{
                                 {QStringLiteral("Entrada"), QStringLiteral("Termopar tipo J")},
                                 {QStringLiteral("Saída"), QStringLiteral("Tensão (0...10 V)")},
                                 {QStringLiteral("Offset"), QStringLiteral("1.25")},
                                 {QStringLiteral("Faixa mínima"), QStringLiteral("0.0")},
                                 {QStringLiteral("Faixa máxima"), QStringLiteral("100.0")},
                                 {QStringLiteral("Sinal de erro"), QStringLiteral("Faixa mínima")},
                                 {QStringLiteral("Taxa de atualização"), QStringLiteral("5 s")},
                             }));
    processEventsUntil([] { return false; });  // anything written too early would come now
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(band()->shade(), BenchBand::Shade::waiting);

    listQuestions.front().answer(c.button);
    processEventsUntil([this] {
        return app->pageFlow().benchMode() == nullptr ||
               app->pageFlow().benchMode()->turnsDone() > 0;
    });
    EXPECT_EQ(app->pageFlow().benchMode() != nullptr, c.benchModeAfter);
    EXPECT_EQ(band()->isVisibleTo(app->window()), c.benchModeAfter);
    EXPECT_EQ(writes().size(), c.writes);
    EXPECT_NE(shown<HomePage>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, BenchStartTest,
                         ::testing::Values(BenchStartCase{"iniciar", 0, true, 4},
                                           BenchStartCase{"voltar", 1, false, 0}),
                         [](const ::testing::TestParamInfo<BenchStartCase>& info) {
                             return std::string(info.param.name);
                         });

// Started with no board in the socket: no board is named or counted, and the band waits.
TEST_F(BenchTest, StartedWithNoBoardTheBandWaitsForOne) {
    setBoard(BoardCondition::absent);
    app = std::make_unique<MyApp>(config());
    app->pageFlow().startBench(profile(), false);
    const QuietConsole quiet;
    app->show();
    ASSERT_TRUE(processEventsUntil([this] { return !listQuestions.empty(); }));
    EXPECT_NE(shown<PaginaDePlacaDesconectada>(), nullptr);
    EXPECT_EQ(band()->resultText(), QStringLiteral("Modo bancada: confira os campos do perfil"));
    EXPECT_EQ(band()->shade(), BenchBand::Shade::waiting);
    ASSERT_TRUE(answerBenchQuestion(0));
    EXPECT_EQ(band()->resultText(), QStringLiteral("Modo bancada: conecte uma placa"));
    EXPECT_EQ(band()->shade(), BenchBand::Shade::waiting);
    EXPECT_EQ(countText(), QStringLiteral("0 placas (0 conexões)\n0 verificadas"));
}

// "Sair do modo bancada" is a button the keyboard reaches; pressed, the band goes and the next
// board plugged in is connected as usual, nothing written to it.
TEST_F(BenchTest, SairDoModoBancadaLeavesIt) {
    portScanMs = 2;
    startInBenchMode();
    auto* leave = band()->findChild<QPushButton*>(QStringLiteral("leaveBenchButton"));
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->text(), QStringLiteral("Sair do modo bancada"));
    EXPECT_TRUE(leave->isEnabled());
    EXPECT_TRUE((leave->focusPolicy() & Qt::TabFocus) != 0);
    leave->setFocus();
    QTest::keyClick(leave, Qt::Key_Space);
    EXPECT_EQ(app->pageFlow().benchMode(), nullptr);
    EXPECT_FALSE(band()->isVisibleTo(app->window()));

    const QuietConsole quiet;
    board->setPluggedIn(false);
    ASSERT_TRUE(processEventsUntil([this] { return shown<PaginaDeFalhaNaConexao>() != nullptr; }));
    BoardConfig next;
    next.serialNumber = "KV420099887766";
    board->setConfig(next);
    board->clearReceivedFrames();
    board->setPluggedIn(true);
    ASSERT_TRUE(processEventsUntil([this] { return shown<HomePage>() != nullptr; }));
    processEventsUntil([] { return false; });
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(listQuestions.size(), 1U);
}

struct VersionCase {
    const char* name;
    const char* hardware;  // as the profile names them; the board has 01.00 and 01.03
    const char* firmware;
    const char* warning;  // the band's line after the verdict; empty: none
};

class BenchVersionTest : public BenchTest, public ::testing::WithParamInterface<VersionCase> {};

// A board of other hardware or firmware than the profile was read from is named in the band,
// as the command line warns; the write goes on.
TEST_P(BenchVersionTest, AnotherVersionIsShownInTheBand) {
    const VersionCase& c = GetParam();
    ConfigProfile withVersions = profile();
    withVersions.identity.at(fieldIndex(IdentityField::hardwareVersion)) =
        QString::fromLatin1(c.hardware);
    withVersions.identity.at(fieldIndex(IdentityField::firmwareVersion)) =
        QString::fromLatin1(c.firmware);
    startInBenchMode(config(), withVersions);
    QString expected = QStringLiteral("KV420012345678: configurada e verificada");
    if (*c.warning != '\0') {
        expected += QStringLiteral("\nAviso: ") + QString::fromUtf8(c.warning);
    }
    EXPECT_EQ(band()->resultText().toStdString(), expected.toStdString());
    EXPECT_EQ(band()->shade(), BenchBand::Shade::verified);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, BenchVersionTest,
    ::testing::Values(
        VersionCase{"same", "01.00", "01.03", ""}, VersionCase{"noneNamed", "", "", ""},
        VersionCase{"otherHardware", "02.00", "01.03",
                    "o perfil foi lido de uma placa com versão de hardware 2.00; esta placa "
                    "tem 1.00"},
        VersionCase{"otherFirmware", "01.00", "01.07",
                    "o perfil foi lido de uma placa com versão de firmware 1.07; esta placa "
                    "tem 1.03"}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// The counts agree in number; the profile is named by its file and the start of its SHA-256.
TEST(BenchBandTexts, CountsAndProfile) {
    const struct {
        BenchCounts counts;
        const char* text;
    } counts[] = {
        {{0, 0, 0}, "0 placas (0 conexões)\n0 verificadas"},
        {{1, 1, 1}, "1 placa (1 conexão)\n1 verificada"},
        {{3, 4, 2}, "3 placas (4 conexões)\n2 verificadas"},
    };
    for (const auto& c : counts) {
        EXPECT_EQ(benchCountText(c.counts), QString::fromUtf8(c.text));
    }
    const QString sha = QStringLiteral("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(benchProfileText(QStringLiteral("linha 3.json"), sha),
              QStringLiteral("Perfil linha 3.json · SHA-256 0123456789ab…"));
    EXPECT_EQ(benchProfileText(QString(), QString()), QStringLiteral("Perfil sem arquivo"));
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
