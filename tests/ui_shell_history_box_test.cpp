// The history box reads a board's history a page at a time, newest first and off the window's
// thread: the first page as soon as it is read, older ones as the table is scrolled, what waits
// for the server counted there too, and a box closed while it reads leaves nothing behind.
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>

#include "history_database.h"
#include "history_dialog.h"
#include "history_page.h"
#include "scoped_time_zone.h"
#include "seeded_checks.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

class HistoryBoxTest : public ShellTest {
  protected:
    [[nodiscard]] QString boardSerial() const {
        return QString::fromLatin1(board->config().serialNumber);
    }

    // `count` writes of one field for `serial`, four to each instant, stored before the window
    // opens the file; their stations name them in the order they were stored.
    void fill(const QString& serial, int count) {
        history::HistoryDatabase db;
        ASSERT_EQ(db.openLocal(historyPath()), QString());
        const QDateTime base(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        for (int i = 0; i < count; ++i) {
            history::WriteRecord write;
            write.time = base.addSecs(i / 4);
            write.station = QStringLiteral("bancada-%1").arg(i);
            write.user = QStringLiteral("ana");
            write.tool = QStringLiteral("qlx4200-toolkit");
            write.toolVersion = QStringLiteral("1.0");
            write.board = {serial, QStringLiteral("0102"), QStringLiteral("0304")};
            history::FieldWrite offset;
            offset.field = BoardField::offset;
            offset.before = {QStringLiteral("00000000"), QStringLiteral("0.0")};
            offset.sent = {QStringLiteral("3F800000"), QStringLiteral("1.0")};
            offset.acknowledged = true;
            write.fields = {offset};
            ASSERT_EQ(db.record(write), QString());
        }
    }

    HomePage* home(const QString& serverUrl = {}) {
        AppConfig configured = config();
        configured.historyServerUrl = serverUrl;
        app = std::make_unique<MyApp>(configured);
        {
            const QuietConsole quiet;
            app->show();
            processEventsUntil(
                [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
        }
        return shown<HomePage>();
    }

    static QString statusOf(const HistoryDialog* dialog) {
        return dialog->findChild<QLabel*>(QStringLiteral("historyStatus"))->text();
    }
};

TEST_F(HistoryBoxTest, ShowsTheNewestPageFirstAndOlderOnesAsTheTableIsScrolled) {
    fill(boardSerial(), 120);
    fill(QStringLiteral("KV420099999999"), 10);  // another board's, never shown
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    HistoryDialog* dialog = page->showHistory();
    EXPECT_EQ(statusOf(dialog), QStringLiteral("Carregando…"));
    ASSERT_TRUE(processEventsUntil([dialog] { return !dialog->loading(); }));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();  // no further page without a scroll
    }
    EXPECT_FALSE(dialog->loading());
    EXPECT_EQ(dialog->loadedWrites(), kHistoryPageSize);
    EXPECT_EQ(dialog->table()->rowCount(), kHistoryPageSize);
    EXPECT_EQ(statusOf(dialog), QStringLiteral("50 gravações; mais antigas ao rolar."));

    QScrollBar* bar = dialog->table()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (const int expected : {100, 120}) {
        SCOPED_TRACE(expected);
        bar->setValue(bar->maximum());
        EXPECT_TRUE(statusOf(dialog).contains(QStringLiteral("carregando as mais antigas")))
            << statusOf(dialog).toStdString();
        ASSERT_TRUE(processEventsUntil([dialog, expected] {
            return !dialog->loading() && dialog->loadedWrites() == expected;
        }));
    }
    bar->setValue(bar->maximum());
    EXPECT_FALSE(dialog->loading()) << "nothing older is left";
    EXPECT_EQ(statusOf(dialog), QStringLiteral("120 gravações."));
    // Every write once, newest first; those of one instant in the reverse of their storing.
    ASSERT_EQ(dialog->table()->rowCount(), 120);
    for (int row = 0; row < 120; ++row) {
        EXPECT_EQ(dialog->table()->item(row, 5)->text(),
                  QStringLiteral("bancada-%1").arg(119 - row))
            << row;
    }
}

// The board's measurement checks are rows among its writes, in time order across the pages,
// each once: its time, stage, points passed and verdict.
TEST_F(HistoryBoxTest, ShowsTheBoardsChecksAmongItsWritesInTimeOrder) {
    fill(boardSerial(), 120);  // 10:00:00 to 10:00:29, four to each second
    const QDateTime base(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    ASSERT_FALSE(
        recordSampleCheck(historyPath(), boardSerial(), base.addMSecs(20500), true).isEmpty());
    ASSERT_FALSE(
        recordSampleCheck(historyPath(), boardSerial(), base.addSecs(-3600), false).isEmpty());
    ASSERT_FALSE(
        recordSampleCheck(historyPath(), QStringLiteral("KV420099999999"), base.addSecs(10), false)
            .isEmpty());  // another board's
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    HistoryDialog* dialog = page->showHistory();
    ASSERT_TRUE(processEventsUntil([dialog] { return !dialog->loading(); }));
    QScrollBar* bar = dialog->table()->verticalScrollBar();
    while (dialog->loadedWrites() < 120) {
        const qsizetype before = dialog->loadedWrites();
        bar->setValue(bar->maximum());
        ASSERT_TRUE(processEventsUntil(
            [dialog, before] { return !dialog->loading() && dialog->loadedWrites() > before; }));
    }
    EXPECT_EQ(statusOf(dialog), QStringLiteral("120 gravações. 2 verificações."));
    QTableWidget* table = dialog->table();
    ASSERT_EQ(table->rowCount(), 122);
    // Writes 119 to 84 (10:00:29 to 10:00:21), the check of 10:00:20.5, writes 83 to 0, then
    // the check an hour before them all.
    const auto stationAt = [table](int row) { return table->item(row, 5)->text(); };
    EXPECT_EQ(stationAt(35), QStringLiteral("bancada-84"));
    EXPECT_EQ(table->item(36, 1)->text(), QStringLiteral("Verificação: Como deixada"));
    EXPECT_EQ(table->item(36, 3)->text(), QStringLiteral("3/3 pontos aprovados"));
    EXPECT_EQ(table->item(36, 4)->text(), QStringLiteral("Aprovada"));
    EXPECT_EQ(stationAt(36), QStringLiteral("bancada-1"));
    EXPECT_EQ(stationAt(37), QStringLiteral("bancada-83"));
    EXPECT_EQ(stationAt(120), QStringLiteral("bancada-0"));
    EXPECT_EQ(table->item(121, 1)->text(), QStringLiteral("Verificação: Como encontrada"));
    EXPECT_EQ(table->item(121, 4)->text(), QStringLiteral("Reprovada"));
}

// A person reads the time in the box: the local date and time with the offset, stored in UTC.
TEST_F(HistoryBoxTest, ShowsEachTimeInLocalTimeWithItsOffset) {
    const ScopedTimeZone saoPaulo("America/Sao_Paulo");
    fill(boardSerial(), 1);
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    HistoryDialog* dialog = page->showHistory();
    ASSERT_TRUE(processEventsUntil([dialog] { return !dialog->loading(); }));
    ASSERT_EQ(dialog->table()->rowCount(), 1);
    EXPECT_EQ(dialog->table()->horizontalHeaderItem(0)->text(), QStringLiteral("Hora"));
    EXPECT_EQ(dialog->table()->item(0, 0)->text(), QStringLiteral("2026-03-01 07:00:00 UTC-03:00"));
}

TEST_F(HistoryBoxTest, ABoardWithNoEntriesSaysSo) {
    fill(QStringLiteral("KV420099999999"), 3);
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    HistoryDialog* dialog = page->showHistory();
    EXPECT_EQ(statusOf(dialog), QStringLiteral("Carregando…"));
    ASSERT_TRUE(processEventsUntil([dialog] { return !dialog->loading(); }));
    EXPECT_EQ(statusOf(dialog), QStringLiteral("Nenhuma gravação desta placa no histórico."));
    EXPECT_EQ(dialog->table()->rowCount(), 0);
    EXPECT_FALSE(
        dialog->findChild<QPushButton*>(QStringLiteral("historyExportButton"))->isEnabled());
}

// The writes show and the entries waiting for a server that cannot be reached are counted off
// the window's thread.
TEST_F(HistoryBoxTest, AServerThatCannotBeReachedStillShowsTheWritesAndWhatWaits) {
    fill(boardSerial(), 3);
    HomePage* page = home(QStringLiteral("postgresql://bancada@127.0.0.1:1/historico"));
    ASSERT_NE(page, nullptr);
    HistoryDialog* dialog = page->showHistory();
    EXPECT_TRUE(statusOf(dialog).startsWith(QStringLiteral("Carregando…")))
        << statusOf(dialog).toStdString();
    EXPECT_FALSE(statusOf(dialog).contains(QStringLiteral("aguardam")));
    ASSERT_TRUE(processEventsUntil([dialog] {
        return statusOf(dialog).contains(QStringLiteral("3 entradas aguardam o servidor."));
    })) << statusOf(dialog).toStdString();
    EXPECT_TRUE(statusOf(dialog).startsWith(QStringLiteral("3 gravações.")))
        << statusOf(dialog).toStdString();
    EXPECT_EQ(dialog->table()->rowCount(), 3);
}

// A box closed while its page is read, and the window closed while another one reads: nothing
// is shown to a box that is gone, and the window does not wait on the read.
TEST_F(HistoryBoxTest, ClosingTheBoxOrTheWindowWhileAPageIsReadNeitherCrashesNorWaits) {
    fill(boardSerial(), 120);
    HomePage* page = home(QStringLiteral("postgresql://bancada@127.0.0.1:1/historico"));
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 3; ++i) {
        page->showHistory()->close();
        flushDeletions();
    }
    HistoryDialog* dialog = page->showHistory();
    ASSERT_TRUE(processEventsUntil([dialog] { return !dialog->loading(); }));
    EXPECT_EQ(dialog->loadedWrites(), kHistoryPageSize);
    dialog->close();
    flushDeletions();

    page->showHistory();
    QElapsedTimer closing;
    closing.start();
    {
        const QuietConsole quiet;
        EXPECT_TRUE(app->window()->close());
        app.reset();
    }
    EXPECT_LT(closing.elapsed(), 1500);
}

// The box says whether the local history's chain is whole, read off the window's thread, and
// names the first entry of a chain broken since; each row says who wrote, for which order and
// why, "não informado" when it was not given.
TEST_F(HistoryBoxTest, ShowsTheChainsStateAndWhoWroteForWhichOrderAndWhy) {
    fill(boardSerial(), 3);
    {
        history::HistoryDatabase db;
        ASSERT_EQ(db.openLocal(historyPath()), QString());
        history::WriteRecord write;
        write.time = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        write.station = QStringLiteral("bancada-0");
        write.board = {boardSerial(), QStringLiteral("0102"), QStringLiteral("0304")};
        history::FieldWrite rate;
        rate.field = BoardField::samplingTime;
        rate.sent = {QStringLiteral("3"), QStringLiteral("3 s")};
        write.fields = {rate};
        write.operatorName = QStringLiteral("Ana Souza");
        write.workOrder = QStringLiteral("OS-7");
        write.reason = QStringLiteral("troca do sensor");
        ASSERT_EQ(db.record(write), QString());
    }
    HomePage* page = home();
    ASSERT_NE(page, nullptr);
    const auto chainOf = [](const HistoryDialog* dialog) {
        return dialog->findChild<QLabel*>(QStringLiteral("historyChain"))->text();
    };
    HistoryDialog* dialog = page->showHistory();
    ASSERT_TRUE(processEventsUntil(
        [&] { return chainOf(dialog) != QStringLiteral("Cadeia do histórico: conferindo…"); }));
    EXPECT_EQ(chainOf(dialog), QStringLiteral("Cadeia do histórico: íntegra"));
    QTableWidget* table = dialog->table();
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(0, 8)->text(), QStringLiteral("Ana Souza"));
    EXPECT_EQ(table->item(0, 9)->text(), QStringLiteral("OS-7"));
    EXPECT_EQ(table->item(0, 10)->text(), QStringLiteral("troca do sensor"));
    EXPECT_EQ(table->item(1, 8)->text(), QStringLiteral("não informado"));
    EXPECT_EQ(table->item(1, 10)->text(), QStringLiteral("não informado"));
    dialog->close();
    flushDeletions();

    QString changed;
    {
        const QString name = QStringLiteral("tampering");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(historyPath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral(
                "SELECT uuid FROM history_writes WHERE station = 'bancada-0' AND reason = ''")));
            ASSERT_TRUE(query.next());
            changed = query.value(0).toString();
            ASSERT_TRUE(query.exec(
                QStringLiteral("UPDATE history_writes SET serial_number = 'X' WHERE uuid = '%1'")
                    .arg(changed)));
        }
        QSqlDatabase::removeDatabase(name);
    }
    dialog = page->showHistory();
    ASSERT_TRUE(processEventsUntil(
        [&] { return chainOf(dialog) != QStringLiteral("Cadeia do histórico: conferindo…"); }));
    EXPECT_EQ(chainOf(dialog),
              QStringLiteral("Cadeia do histórico: Entrada %1 da estação bancada-0: alterada")
                  .arg(changed));
}

}  // namespace
}  // namespace qlx::ui::shell_testing
