// The desktop tool's history: a save is recorded, with its profile when one was opened,
// "Histórico" shows and exports this board's writes, and a past configuration as found is
// written back as a profile is applied and verified.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "board_config_page.h"
#include "config_profile.h"
#include "device_config_state.h"
#include "history_dialog.h"
#include "history_service.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

class HistoryShellTest : public ShellTest {
  protected:
    HomePage* home() {
        start();
        auto* page = shown<HomePage>();
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            page->configPage()->setSendDelay(std::chrono::milliseconds(0));
        }
        return page;
    }

    // Puts `values` into the configuration page's edits and saves them, and waits for the board.
    static void save(HomePage* page, const FieldValues& values) {
        const QuietConsole quiet;
        ASSERT_TRUE(page->configPage()->applyAndSave(ConfigProfile{values, {}, {}}, true));
        ASSERT_TRUE(processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); }));
    }

    // The writes the history file holds, newest first.
    [[nodiscard]] QList<history::StoredWrite> keptWrites() const {
        history::History history({historyPath(), QString(), {}, {}});
        QString problem;
        QList<history::StoredWrite> writes = history.writes({}, &problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return writes;
    }
};

TEST_F(HistoryShellTest, ASaveIsRecordedShownNewestFirstExportedAndItsAsFoundRestored) {
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    const FieldValues original = state::boardConfiguration(deviceState());
    FieldValues changed = original;
    changed[BoardField::offset] = 3.5;
    changed[BoardField::name] = QStringLiteral("Estufa");
    save(page, changed);
    EXPECT_EQ(deviceState().offsetPLACA, 3.5);

    HistoryDialog* dialog = page->showHistory();
    ASSERT_EQ(dialog->table()->rowCount(), 2);
    EXPECT_EQ(dialog->table()->item(0, 1)->text(), QStringLiteral("Offset"));
    EXPECT_EQ(dialog->table()->item(0, 3)->text(), QStringLiteral("3.5"));
    EXPECT_EQ(dialog->table()->item(1, 3)->text(), QStringLiteral("Estufa"));
    auto* restore = dialog->findChild<QPushButton*>(QStringLiteral("historyRestoreButton"));
    EXPECT_FALSE(restore->isEnabled());
    dialog->table()->selectRow(0);
    ASSERT_TRUE(restore->isEnabled());
    {
        const QuietConsole quiet;
        restore->click();
        ASSERT_TRUE(processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); }));
    }
    EXPECT_EQ(deviceState().offsetPLACA, original.get<double>(BoardField::offset));
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), original.get<QString>(BoardField::name));
    // Written back as a profile named after the write it undoes, and verified.
    const QList<history::StoredWrite> writes = keptWrites();
    ASSERT_EQ(writes.size(), 2);
    const history::WriteRecord& restored = writes.first().record;
    EXPECT_EQ(restored.profileName,
              QStringLiteral("como-encontrado-%1.json").arg(writes.last().uuid));
    EXPECT_EQ(restored.profileSha256.size(), 64);
    EXPECT_TRUE(writes.last().record.profileName.isEmpty());
    ASSERT_EQ(restored.fields.size(), 2);
    for (const history::FieldWrite& field : restored.fields) {
        EXPECT_TRUE(field.acknowledged && field.verified) << fieldIndex(field.field);
        ASSERT_TRUE(field.readBack.has_value());
        EXPECT_EQ(*field.readBack, field.sent);
    }
    EXPECT_EQ(restored.asLeft, writes.last().record.asFound);

    flushDeletions();
    dialog = page->showHistory();
    ASSERT_EQ(dialog->table()->rowCount(), 4);
    EXPECT_EQ(dialog->table()->item(0, 2)->text(), QStringLiteral("3.5")) << "newest first";
    pendingSaves.clear();
    dialog->findChild<QPushButton*>(QStringLiteral("historyExportButton"))->click();
    ASSERT_EQ(pendingSaves.size(), 1U);
    pendingSaves.front()(dataFolder.filePath(QStringLiteral("historico")));
    QFile csv(dataFolder.filePath(QStringLiteral("historico.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).startsWith("Hora (UTC),"));
    EXPECT_TRUE(lines.at(1).contains(",Offset,3.5,"));
}

// The board's own digits, though they look the same rounded: an offset of 1.25 on a sensor
// shown with one decimal is 1.3 on the page. Saving 1.3 sends it, the history keeps 1.25 as
// found, and restoring that writes 1.25 back.
TEST_F(HistoryShellTest, ARestoreWritesBackTheBoardsOwnDigits) {
    BoardConfig config;
    config.offset = 1.25F;
    board->setConfig(config);
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(deviceState().offsetPLACA, 1.3);
    FieldValues changed = state::boardConfiguration(deviceState());
    changed[BoardField::offset] = 1.3;
    board->clearReceivedFrames();
    save(page, changed);
    ASSERT_FALSE(board->receivedFrames().isEmpty());
    EXPECT_EQ(board->receivedFrames().first(), QByteArray("(D3FA66666)"));
    EXPECT_EQ(board->config().offset, 1.3F);
    const QList<history::StoredWrite> saved = keptWrites();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().record.asFound.at(fieldIndex(BoardField::offset)),
              (history::ValueTexts{QStringLiteral("3FA00000"), QStringLiteral("1.3")}));

    HistoryDialog* dialog = page->showHistory();
    dialog->table()->selectRow(0);
    board->clearReceivedFrames();
    {
        const QuietConsole quiet;
        dialog->findChild<QPushButton*>(QStringLiteral("historyRestoreButton"))->click();
        ASSERT_TRUE(processEventsUntil([page] { return !page->configPage()->envioEmAndamento(); }));
    }
    ASSERT_FALSE(board->receivedFrames().isEmpty());
    EXPECT_EQ(board->receivedFrames().first(), QByteArray("(D3FA00000)"));
    EXPECT_EQ(board->config().offset, 1.25F);
}

TEST_F(HistoryShellTest, AnOpenedProfilesSaveIsRecordedWithItsFileNameAndSha256) {
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    FieldValues values = state::boardConfiguration(deviceState());
    values[BoardField::rangeMax] = 80.0;
    const QByteArray document =
        QJsonDocument(profileJson(values, ProfileInformation{})).toJson(QJsonDocument::Indented);
    const QString path = dataFolder.filePath(QStringLiteral("estufa.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    MenuParteIndicacao* configuration = page->configPage();
    configuration->openProfile(path);
    {
        const QuietConsole quiet;
        configuration->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
        ASSERT_TRUE(
            processEventsUntil([configuration] { return !configuration->envioEmAndamento(); }));
    }
    EXPECT_EQ(deviceState().faixaMaximaPLACA, 80.0);
    FieldValues typed = state::boardConfiguration(deviceState());
    typed[BoardField::offset] = 2.0;
    save(page, typed);  // the next save is typed values: no profile

    const QList<history::StoredWrite> writes = keptWrites();
    ASSERT_EQ(writes.size(), 2);
    const history::WriteRecord& applied = writes.last().record;
    EXPECT_EQ(applied.profileName, QStringLiteral("estufa.json"));
    EXPECT_EQ(applied.profileSha256,
              QString::fromLatin1(
                  QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex()));
    ASSERT_EQ(applied.fields.size(), 1);
    EXPECT_EQ(applied.fields.first().field, BoardField::rangeMax);
    EXPECT_TRUE(applied.fields.first().verified);
    EXPECT_TRUE(writes.first().record.profileName.isEmpty());
    EXPECT_TRUE(writes.first().record.profileSha256.isEmpty());
}

TEST_F(HistoryShellTest, ASaveTheHistoryCannotKeepStillReachesTheBoardAndSaysSo) {
    QDir().mkpath(QFileInfo(historyPath()).absolutePath());
    QFile file(historyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    auto* notice = page->configPage()->findChild<QLabel*>(QStringLiteral("configNotice"));
    FieldValues changed = state::boardConfiguration(deviceState());
    changed[BoardField::offset] = 4.0;
    save(page, changed);
    EXPECT_EQ(deviceState().offsetPLACA, 4.0);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("NÃO está no histórico")))
        << notice->text().toStdString();
}

}  // namespace
}  // namespace qlx::ui::shell_testing

namespace qlx::ui::shell_testing {
namespace {

TEST_F(ShellTest, TheReportButtonSavesAPdfWhereChosen) {
    start();
    auto* page = shown<HomePage>();
    ASSERT_NE(page, nullptr);
    page->setStateMenu(1);
    auto* button = page->findChild<QPushButton*>(QStringLiteral("reportButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Relatório…"));
    button->click();
    ASSERT_EQ(pendingReports.size(), 1U);
    pendingReports.front()(dataFolder.filePath(QStringLiteral("placa")));
    QFile pdf(dataFolder.filePath(QStringLiteral("placa.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    auto* notice = page->findChild<QLabel*>(QStringLiteral("deviceNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Relatório gravado em")));
}

}  // namespace
}  // namespace qlx::ui::shell_testing

namespace qlx::ui::shell_testing {
namespace {

// A server that cannot be reached: the save still goes through, its entry waits in the local
// file, and the configuration page says so once.
TEST_F(ShellTest, TheWindowSaysOnceThatTheHistoryWaitsForTheServer) {
    AppConfig unreachable = config();
    unreachable.historyServerUrl = QStringLiteral("postgresql://bancada@127.0.0.1:1/historico");
    app = std::make_unique<MyApp>(unreachable);
    {
        const QuietConsole quiet;
        app->show();
        processEventsUntil(
            [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
    }
    auto* page = shown<HomePage>();
    ASSERT_NE(page, nullptr);
    MenuParteIndicacao* configuration = page->configPage();
    configuration->setSendDelay(std::chrono::milliseconds(0));
    auto* notice = configuration->findChild<QLabel*>(QStringLiteral("configNotice"));
    ASSERT_NE(notice, nullptr);
    FieldValues changed = state::boardConfiguration(deviceState());
    changed[BoardField::offset] = 6.0;
    {
        const QuietConsole quiet;
        ASSERT_TRUE(configuration->applyAndSave(ConfigProfile{changed, {}, {}}, true));
        ASSERT_TRUE(
            processEventsUntil([configuration] { return !configuration->envioEmAndamento(); }));
    }
    EXPECT_EQ(deviceState().offsetPLACA, 6.0);
    // The sender's pass after the save finds the server away.
    ASSERT_TRUE(processEventsUntil([notice] {
        return notice->isVisibleTo(notice->window()) &&
               notice->text().contains(QStringLiteral("esperando o servidor"));
    })) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(QStringLiteral("1 entradas aguardam")));
}

}  // namespace
}  // namespace qlx::ui::shell_testing

namespace qlx::ui {
namespace {

TEST(HistoryServiceTest, TheWaitingNoticeIsGivenOnceUntilTheServerIsReachedAgain) {
    const QTemporaryDir folder;
    HistoryService service(
        {folder.filePath(QStringLiteral("historico.sqlite")), QString(), {}, {}});
    const history::SenderStatus away{false, 3, QStringLiteral("recusada")};
    const history::SenderStatus back{true, 0, QString()};
    EXPECT_EQ(service.waitingNoticeOnce({false, 0, QStringLiteral("recusada")}), QString());
    EXPECT_TRUE(service.waitingNoticeOnce(away).contains(QStringLiteral("3 entradas aguardam")));
    EXPECT_EQ(service.waitingNoticeOnce(away), QString());
    EXPECT_EQ(service.waitingNoticeOnce(back), QString());
    EXPECT_FALSE(service.waitingNoticeOnce(away).isEmpty());
}

}  // namespace
}  // namespace qlx::ui
