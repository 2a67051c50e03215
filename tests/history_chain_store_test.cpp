// The local history's chain and what schema 5 added: who wrote, for which order and why, kept
// and read back; a file of schema 4 migrated with its entries chained; two programs writing one
// file at once keeping one chain.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <thread>

#include "chained_history.h"
#include "measurement_check_json.h"
#include "stored_check.h"

namespace qlx::history {
namespace {

// Runs statements on the file as another program would.
void runOn(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("raw");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

class HistoryChainStoreTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("historico.sqlite"));
};

// The operator, the order and the reason of a write, and the operator, the order and the user
// of a check, come back as they were kept: from the file, and through the side journal when
// the file could not take them.
TEST_F(HistoryChainStoreTest, WhoForWhichOrderAndWhyAreKeptAndReadBack) {
    MeasurementCheck check = sampleCheck(QStringLiteral("SN1"), QDateTime::currentDateTimeUtc());
    check.operatorName = QStringLiteral("Bia Lima");
    check.workOrder = QStringLiteral("OS-77");
    check.user = QStringLiteral("turno-b");
    const auto expectKept = [&](History& history) {
        QString problem;
        const QList<StoredWrite> writes = history.writes({}, &problem);
        ASSERT_EQ(writes.size(), 1) << problem.toStdString();
        EXPECT_EQ(writes.first().record.operatorName, QStringLiteral("Ana Souza"));
        EXPECT_EQ(writes.first().record.workOrder, QStringLiteral("OS-1"));
        EXPECT_EQ(writes.first().record.reason, QStringLiteral("ajuste 1"));
        const QList<StoredCheck> checks = history.checks({}, &problem);
        ASSERT_EQ(checks.size(), 1) << problem.toStdString();
        EXPECT_EQ(checks.first().check.operatorName, QStringLiteral("Bia Lima"));
        EXPECT_EQ(checks.first().check.workOrder, QStringLiteral("OS-77"));
        EXPECT_EQ(checks.first().check.user, QStringLiteral("turno-b"));
        const std::optional<ChainVerdict> verdict = history.verifyLocalChain(&problem);
        ASSERT_TRUE(verdict) << problem.toStdString();
        EXPECT_TRUE(verdict->intact()) << verdict->text.toStdString();
        EXPECT_EQ(verdict->entries, 2);
    };
    {
        History history({path, QString(), {}, {}});
        ASSERT_TRUE(history.record(chainedWrite(kChainStation, 1)).kept);
        ASSERT_TRUE(history.recordCheck(check).kept);
        expectKept(history);
    }
    // The columns, for a query of the table: the check's os_user is its own user.
    const QString name = QStringLiteral("columns");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "SELECT operator_name || '|' || work_order || '|' || os_user FROM history_checks")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("Bia Lima|OS-77|turno-b"));
        ASSERT_TRUE(query.exec(QStringLiteral(
            "SELECT operator_name || '|' || work_order || '|' || reason FROM history_writes")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("Ana Souza|OS-1|ajuste 1"));
    }
    QSqlDatabase::removeDatabase(name);

    // Through the side journal: a file of a newer schema takes nothing now.
    QFile::remove(path);
    { History first({path, QString(), {}, {}}); }
    runOn(path, {QStringLiteral("UPDATE history_schema_version SET version = 99")});
    {
        History refused({path, QString(), {}, {}});
        const RecordResult write = refused.record(chainedWrite(kChainStation, 1));
        const RecordResult kept = refused.recordCheck(check);
        EXPECT_FALSE(write.pendingPath.isEmpty()) << write.problem.toStdString();
        EXPECT_FALSE(kept.pendingPath.isEmpty()) << kept.problem.toStdString();
    }
    runOn(path,
          {QStringLiteral("UPDATE history_schema_version SET version = %1").arg(kSchemaVersion)});
    History repaired({path, QString(), {}, {}});
    expectKept(repaired);
}

// A file of schema 4 keeps every write and check, its entries chained station by station in the
// order of their times, so it verifies whole; a check kept then (no order, no user) still reads.
TEST_F(HistoryChainStoreTest, AFileOfSchema4KeepsItsEntriesAndVerifiesWhole) {
    QJsonObject olderCheck = checkJson(
        sampleCheck(QStringLiteral("SN2"), QDateTime(QDate(2026, 1, 5), QTime(8, 30), Qt::UTC)));
    olderCheck.remove(QStringLiteral("workOrder"));
    olderCheck.remove(QStringLiteral("user"));
    const QString checkText =
        QString::fromUtf8(QJsonDocument(olderCheck).toJson(QJsonDocument::Compact));
    const auto write = [](const char* uuid, const char* time, const char* station) {
        return QStringLiteral(
                   "INSERT INTO history_writes (uuid, written_at, station, os_user, tool, "
                   "tool_version, serial_number, hardware_version, firmware_version, as_found, "
                   "as_left, sent) VALUES ('%1', '%2', '%3', 'u', 't', '1.0', 'SN1', 'h', 'f', "
                   "'{}', '{}', 1)")
            .arg(QLatin1String(uuid), QLatin1String(time), QLatin1String(station));
    };
    runOn(path,
          {QStringLiteral("CREATE TABLE history_schema_version (version INTEGER NOT NULL)"),
           QStringLiteral("INSERT INTO history_schema_version VALUES (4)"),
           QStringLiteral(
               "CREATE TABLE history_writes (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT "
               "NULL UNIQUE, written_at TEXT NOT NULL, station TEXT NOT NULL, os_user TEXT NOT "
               "NULL, tool TEXT NOT NULL, tool_version TEXT NOT NULL, serial_number TEXT NOT "
               "NULL, hardware_version TEXT NOT NULL, firmware_version TEXT NOT NULL, "
               "profile_name TEXT NOT NULL DEFAULT '', profile_sha256 TEXT NOT NULL DEFAULT '', "
               "as_found TEXT NOT NULL, as_left TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0, "
               "check_uuid TEXT NOT NULL DEFAULT '')"),
           QStringLiteral(
               "CREATE TABLE history_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT "
               "NULL UNIQUE, write_uuid TEXT NOT NULL REFERENCES history_writes(uuid), position "
               "INTEGER NOT NULL, field TEXT NOT NULL, before_wire TEXT NOT NULL, before_shown "
               "TEXT NOT NULL, sent_wire TEXT NOT NULL, sent_shown TEXT NOT NULL, acknowledged "
               "INTEGER NOT NULL, read_back_wire TEXT, read_back_shown TEXT, verified INTEGER NOT "
               "NULL, not_sent INTEGER NOT NULL DEFAULT 0)"),
           QStringLiteral(
               "CREATE TABLE history_checks (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT "
               "NULL UNIQUE, serial_number TEXT NOT NULL, stage TEXT NOT NULL, verdict TEXT NOT "
               "NULL, started_at TEXT NOT NULL, ended_at TEXT NOT NULL, station TEXT NOT NULL, "
               "os_user TEXT NOT NULL, tool_version TEXT NOT NULL, simulated INTEGER NOT NULL, "
               "check_json TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0)"),
           write("w-1", "2026-01-05T08:00:00.000Z", "bancada-1"),
           write("w-2", "2026-01-05T09:00:00.000Z", "bancada-1"),
           write("w-3", "2026-01-05T08:10:00.000Z", "bancada-2"),
           QStringLiteral("INSERT INTO history_entries (uuid, write_uuid, position, field, "
                          "before_wire, before_shown, sent_wire, sent_shown, acknowledged, "
                          "verified) VALUES ('e-1', 'w-1', 0, 'offset', '0', '0.0', '40200000', "
                          "'2.5', 1, 1), ('e-2', 'w-2', 0, 'updateRate', '1', '1 s', '5', '5 s', "
                          "1, 0)"),
           QStringLiteral("INSERT INTO history_checks (uuid, serial_number, stage, verdict, "
                          "started_at, ended_at, station, os_user, tool_version, simulated, "
                          "check_json, sent) VALUES ('%1', 'SN2', 'asFound', 'passed', "
                          "'2026-01-05T08:30:00.000Z', '2026-01-05T08:31:35.000Z', 'bancada-1', "
                          "'ana', '1.2.3', 0, '%2', 1)")
               .arg(olderCheck.value(QStringLiteral("uuid")).toString(), checkText)});
    {
        History history({path, QString(), {}, {}});
        ASSERT_EQ(history.localProblem(), QString());
        QString problem;
        EXPECT_EQ(history.writes({}, &problem).size(), 3) << problem.toStdString();
        const QList<StoredCheck> checks = history.checks({}, &problem);
        ASSERT_EQ(checks.size(), 1) << problem.toStdString();
        EXPECT_EQ(checks.first().check.workOrder, QString());
        EXPECT_EQ(checks.first().check.user, QStringLiteral("ana"));
        // In the order of their times: the check between bancada-1's two writes.
        EXPECT_EQ(checks.first().chain.sequence, 2);
        std::optional<ChainVerdict> verdict = history.verifyLocalChain(&problem);
        ASSERT_TRUE(verdict) << problem.toStdString();
        EXPECT_TRUE(verdict->intact()) << verdict->text.toStdString();
        EXPECT_EQ(verdict->entries, 4);
        EXPECT_EQ(verdict->stations, 2);

        // A new entry goes on from the station's latest.
        ASSERT_TRUE(history.record(chainedWrite(QStringLiteral("bancada-1"), 9)).kept);
        const QList<StoredWrite> writes = history.writes({}, &problem);
        ASSERT_FALSE(writes.isEmpty());
        EXPECT_EQ(writes.first().chain.sequence, 4);
        verdict = history.verifyLocalChain(&problem);
        ASSERT_TRUE(verdict);
        EXPECT_TRUE(verdict->intact()) << verdict->text.toStdString();
        EXPECT_EQ(verdict->entries, 5);
    }
}

// Two programs writing one file at the same time each wait for the other's transaction and go on
// from the entry it stored: one chain, every write in the file, none in the side journal.
TEST_F(HistoryChainStoreTest, TwoProgramsWritingOneFileKeepOneChain) {
    { History first({path, QString(), {}, {}}); }
    constexpr int kEach = 40;
    const auto bench = [this](int offset, QStringList* waited) {
        History history({path, QString(), {}, {}});
        for (int n = 0; n < kEach; ++n) {
            const RecordResult result = history.record(chainedWrite(kChainStation, offset + n));
            if (!result.kept) {
                *waited << result.problem;
            }
        }
    };
    QStringList waitedA;
    QStringList waitedB;
    std::thread a(bench, 0, &waitedA);
    std::thread b(bench, 100, &waitedB);
    a.join();
    b.join();
    EXPECT_EQ(waitedA + waitedB, QStringList());
    History history({path, QString(), {}, {}});
    QString problem;
    const std::optional<ChainVerdict> verdict = history.verifyLocalChain(&problem);
    ASSERT_TRUE(verdict) << problem.toStdString();
    EXPECT_TRUE(verdict->intact()) << verdict->text.toStdString();
    EXPECT_EQ(verdict->entries, 2 * kEach);
}

}  // namespace
}  // namespace qlx::history
