// What the window says about a running recording where it matters: why the configuration is
// locked, that an unplug keeps it, why its save dialog opens by itself, and where samples are
// missing. The saved file stays as it was.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "board_config_page.h"
#include "connection_failure_page.h"
#include "recording.h"
#include "save_record.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

constexpr int kLookMs = 2;

class RecordingNotesTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        portScanMs = kLookMs;
    }

    HomePage* startRecording() {
        start();
        auto* home = shown<HomePage>();
        EXPECT_NE(home, nullptr);
        if (home != nullptr) {
            home->topMenu()->recordButton()->click();
            tick();
        }
        return home;
    }

    template <typename Page>
    Page* waitFor() {
        const QuietConsole quiet;
        processEventsUntil([this] { return shown<Page>() != nullptr; });
        flushDeletions();
        return shown<Page>();
    }

    // Unplugs the board, waits for the failure page, then plugs in a board of `serialNumber`.
    HomePage* replugAs(const QByteArray& serialNumber) {
        board->setPluggedIn(false);
        EXPECT_NE(waitFor<PaginaDeFalhaNaConexao>(), nullptr);
        BoardConfig after;
        after.serialNumber = serialNumber;
        board->setConfig(after);
        board->setPluggedIn(true);
        return waitFor<HomePage>();
    }
};

TEST_F(RecordingNotesTest, TheConfigurationPageSaysWhyItsFieldsAreLocked) {
    HomePage* home = startRecording();
    ASSERT_NE(home, nullptr);
    auto* note = home->configPage()->findChild<QLabel*>(QStringLiteral("recordingNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(home));
    EXPECT_EQ(note->text(), QStringLiteral("Gravação do registro em andamento: pare o registro "
                                           "para editar a configuração."));
    EXPECT_FALSE(
        home->configPage()->findChild<QLineEdit*>(QStringLiteral("offsetField"))->isEnabled());
    home->topMenu()->recordButton()->click();
    EXPECT_FALSE(note->isVisibleTo(home));
}

TEST_F(RecordingNotesTest, TheFailurePageSaysTheRecordingIsKeptDuringAnUnplug) {
    ASSERT_NE(startRecording(), nullptr);
    board->setPluggedIn(false);
    auto* failure = waitFor<PaginaDeFalhaNaConexao>();
    ASSERT_NE(failure, nullptr);
    auto* kept = failure->findChild<QLabel*>(QStringLiteral("recordingKept"));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isVisibleTo(failure));
    EXPECT_EQ(kept->text(),
              QStringLiteral("O registro em andamento foi mantido (1 amostra, com cópia em "
                             "disco): continua quando a mesma placa voltar; outra placa o "
                             "encerra e pede onde salvá-lo."));
    board->setPluggedIn(true);
    ASSERT_NE(waitFor<HomePage>(), nullptr);
    EXPECT_TRUE(deviceState().registroEmAndamento.value());
}

// Without a recording the failure page says nothing about one.
TEST_F(RecordingNotesTest, TheFailurePageSaysNothingWithoutARecording) {
    start();
    board->setPluggedIn(false);
    auto* failure = waitFor<PaginaDeFalhaNaConexao>();
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(
        failure->findChild<QLabel*>(QStringLiteral("recordingKept"))->isVisibleTo(failure));
}

struct DialogCase {
    const char* name;
    QByteArray serialAfter;
    QString title;
};

class AnotherBoardTest : public RecordingNotesTest,
                         public ::testing::WithParamInterface<DialogCase> {};

TEST_P(AnotherBoardTest, TheSaveDialogSaysWhyItOpened) {
    ASSERT_NE(startRecording(), nullptr);
    ASSERT_NE(replugAs(GetParam().serialAfter), nullptr);
    ASSERT_EQ(recordDialogs.size(), 1U);
    EXPECT_EQ(recordDialogs.back().title, GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, AnotherBoardTest,
    ::testing::Values(
        DialogCase{"anotherBoard", "KV420099887766",
                   QStringLiteral("Outra placa foi conectada (placa KV420099887766): o registro "
                                  "da placa KV420012345678 foi encerrado. ") +
                       kSaveDialogTitle},
        DialogCase{"blankSerial", "              ",
                   QStringLiteral("Outra placa foi conectada (placa sem número de série "
                                  "legível): o registro da placa KV420012345678 foi "
                                  "encerrado. ") +
                       kSaveDialogTitle}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// Stopped by the user, the dialog asks as it always did.
TEST_F(RecordingNotesTest, TheSaveDialogOfAStopAsksPlainly) {
    HomePage* home = startRecording();
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    ASSERT_EQ(recordDialogs.size(), 1U);
    EXPECT_EQ(recordDialogs.back().title, kSaveDialogTitle);
}

// Samples missing (a reconnection, a pause in polling) are marked beside the record button; the
// saved file holds the samples as they were taken, in the usual columns.
TEST_F(RecordingNotesTest, AGapIsMarkedOnScreenAndNotInTheSavedFile) {
    HomePage* home = startRecording();
    ASSERT_NE(home, nullptr);
    QLabel* mark = home->topMenu()->recordingGapMark();
    ASSERT_NE(mark, nullptr);
    tick();
    EXPECT_FALSE(mark->isVisibleTo(home));

    // The next sample a minute after the last one, as after a long reconnection.
    const qint64 lastMs = deviceState().tabelaCSV.sampleAt(deviceState().tabelaCSV.size() - 1).atMs;
    PlotSample late;
    late.atMs = lastMs + 60'000;
    appendRecordedRow(deviceState().tabelaCSV.last(), late);
    tick();
    EXPECT_TRUE(mark->isVisibleTo(home));
    EXPECT_TRUE(mark->text().startsWith(QStringLiteral("Lacuna no registro: 60 s sem amostras")))
        << mark->text().toStdString();

    home->topMenu()->recordButton()->click();
    EXPECT_FALSE(mark->isVisibleTo(home));
    ASSERT_EQ(pendingSaves.size(), 1U);
    const QTemporaryDir folder;
    pendingSaves.front()(folder.filePath(QStringLiteral("dados")));
    QFile saved(folder.filePath(QStringLiteral("dados.csv")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);  // the header and four samples
    EXPECT_EQ(lines.front(), QByteArray("Placa,Tempo,Indicacao,Retransmissao\r"));
    for (const QByteArray& line : lines) {
        EXPECT_EQ(line.count(','), 3) << line.toStdString();
    }

    // A new recording starts without a mark.
    home->topMenu()->recordButton()->click();
    tick();
    EXPECT_FALSE(mark->isVisibleTo(home));
}

}  // namespace
}  // namespace qlx::ui::shell_testing
