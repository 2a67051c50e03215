// The shared history on a real PostgreSQL server: entries arrive once each, wait while the
// server is down, two benches' entries meet there, and a bench needs no more than adding and
// reading them.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <mutex>
#include <thread>

#include "chained_history.h"
#include "history.h"
#include "history_database.h"
#include "history_sender.h"
#include "history_texts.h"
#include "measurement_check_json.h"
#include "sample_check.h"
#include "stalled_server.h"
#include "stored_check.h"
#include "throwaway_postgres.h"

namespace qlx::history {
namespace {

// Short enough for several passes within the tests' waits, so a sender that failed once soon tries
// again.
constexpr std::chrono::milliseconds kQuickRetry{50};

// Two fields are written, offset and sampling time, so each write counts as two entries; the entry
// counts in the tests below follow from that.
WriteRecord benchWrite(const QString& station, const QString& serial) {
    WriteRecord write;
    stampWrite(write, QStringLiteral("qlx4200-cli"));
    // The station is set after the stamp, so the name given here stands and two benches can be
    // played on one machine.
    write.station = station;
    write.board = {serial, QStringLiteral("0102"), QStringLiteral("0304")};
    FieldValues found;
    write.asFound = configurationTexts(found);
    write.asLeft = write.asFound;
    FieldWrite offset;
    offset.field = BoardField::offset;
    offset.before = valueTexts(BoardField::offset, 0.0);
    offset.sent = valueTexts(BoardField::offset, 2.0);
    offset.acknowledged = true;
    FieldWrite rate = offset;
    rate.field = BoardField::samplingTime;
    rate.before = valueTexts(BoardField::samplingTime, integer{1});
    rate.sent = valueTexts(BoardField::samplingTime, integer{3});
    write.fields = {offset, rate};
    return write;
}

// Polls until the sender says nothing waits (at most 20 s: a reconnect costs a pass or two).
bool allSent(History& history) {
    QElapsedTimer timer;
    timer.start();
    // The count is read before each sleep, so an empty queue returns at once. With 20 ms between
    // reads there are at most about 1000 of them before the wait gives up and returns false.
    while (timer.elapsed() < 20000) {
        if (history.waitingEntries() == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Two History objects, each with its own file, play two benches against one server. The server is
// stopped between two rounds of writes, and the same objects must recover when it starts again.
TEST(HistoryServerTest, TwoBenchesEntriesArriveOnceEachAndWaitWhileTheServerIsDown) {
    QLX_START_POSTGRES(server);
    QTemporaryDir benchA;
    QTemporaryDir benchB;
    History a(
        {benchA.filePath(QStringLiteral("historico.sqlite")), server->url(), kQuickRetry, {}});
    History b(
        {benchB.filePath(QStringLiteral("historico.sqlite")), server->url(), kQuickRetry, {}});
    ASSERT_TRUE(a.sendsToServer());
    ASSERT_TRUE(a.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN-A1"))).kept);
    ASSERT_TRUE(b.record(benchWrite(QStringLiteral("bancada-b"), QStringLiteral("SN-B1"))).kept);
    // Both queues are emptied before the server stops, so the entries counted as waiting later are
    // only those made while it was down.
    ASSERT_TRUE(allSent(a));
    ASSERT_TRUE(allSent(b));
    // One write from each bench with two entries each: 4.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")),
              QStringLiteral("4"));

    // The server goes away in the middle: entries wait in each bench's file.
    ASSERT_TRUE(server->stop());
    // Recording succeeds with the server gone, since kept speaks of the bench's own file and not
    // of the sending.
    ASSERT_TRUE(a.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN-A2"))).kept);
    ASSERT_TRUE(b.record(benchWrite(QStringLiteral("bancada-b"), QStringLiteral("SN-B2"))).kept);
    ASSERT_TRUE(a.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN-A3"))).kept);
    // Bench a made two writes while the server was down and bench b one, so 4 and 2 entries wait.
    EXPECT_EQ(a.waitingEntries(), 4);
    EXPECT_EQ(b.waitingEntries(), 2);
    QElapsedTimer timer;
    timer.start();
    // The sender finds the failure in its own time, after a try at connecting, so the status is
    // polled for up to 10 s and not read once.
    while (a.senderStatus().problem.isEmpty() && timer.elapsed() < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(a.senderStatus().reachable);
    EXPECT_FALSE(a.senderStatus().problem.isEmpty());

    ASSERT_TRUE(server->startServer());
    ASSERT_TRUE(allSent(a));
    ASSERT_TRUE(allSent(b));
    // Five writes of two entries make 10. The total equals the number of distinct identifiers only
    // if no entry was stored twice; the query helper joins columns with a bar.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                         "history_entries"))
                  .toStdString(),
              "10|10");
    // Each bench's writes in the order it made them.
    const QString order = QStringLiteral(
        "SELECT string_agg(serial_number, ',' ORDER BY id) FROM history_writes WHERE station = "
        "'%1'");
    // The server numbers rows as they arrive, so ordering by id shows the order of arrival: the
    // write sent before the stop comes first, then those that waited, oldest first.
    EXPECT_EQ(server->query(order.arg(QStringLiteral("bancada-a"))).toStdString(),
              "SN-A1,SN-A2,SN-A3");
    EXPECT_EQ(server->query(order.arg(QStringLiteral("bancada-b"))).toStdString(), "SN-B1,SN-B2");
}

TEST(HistoryServerTest, AWriteTheServerAlreadyHasIsNotStoredTwice) {
    QLX_START_POSTGRES(server);
    QTemporaryDir bench;
    const QString path = bench.filePath(QStringLiteral("historico.sqlite"));
    QString uuid;
    {
        HistoryDatabase local;
        ASSERT_EQ(local.openLocal(path), QString());
        // Recorded without a sender, the write stays marked as waiting, and its identifier is
        // handed out so that the very same write can be read back.
        ASSERT_EQ(
            local.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN1")), &uuid),
            QString());
        // The server committed it but the answer never came back: it still waits here.
        HistoryDatabase shared;
        ASSERT_EQ(shared.openServer(*parseServerUrl(server->url()).address), QString());
        QString problem;
        // The write is read from the bench's file and stored on the server with its identifiers.
        // The bench's file is told nothing, which leaves it as a lost answer would.
        ASSERT_EQ(shared.store(*local.write(uuid, &problem)), QString());
    }
    History history({path, server->url(), kQuickRetry, {}});
    // The queue has to empty although the server adds nothing new: a write found there already
    // counts as delivered, or it would be sent again without end.
    ASSERT_TRUE(allSent(history));
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_writes")),
              QStringLiteral("1"));
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")),
              QStringLiteral("2"));
}

// The server commits a batch but its answer is lost before the bench marks it sent: the next
// pass sends the batch again, and the server keeps each write once, in the order it was made.
TEST(HistoryServerTest, ABatchWhoseCommitAnswerWasLostIsSentAgainAndStoredOnce) {
    QLX_START_POSTGRES(server);
    QTemporaryDir bench;
    const QString path = bench.filePath(QStringLiteral("historico.sqlite"));
    // The first batch is full and the second holds the remaining 50, so the repeated batch can be
    // told from the next one by its size.
    constexpr int kWrites = kBatchWrites + 50;  // two batches
    QStringList serials;
    {
        // The whole backlog is filed before any sender exists, which makes the batches
        // predictable; a sender running meanwhile could pick up a few writes at a time.
        HistoryDatabase local;
        ASSERT_EQ(local.openLocal(path), QString());
        for (int i = 0; i < kWrites; ++i) {
            // Quotes and backslashes travel as they are.
            serials << QStringLiteral("SN-\"%1\"\\'").arg(i);
            ASSERT_EQ(local.record(benchWrite(QStringLiteral("bancada-a"), serials.last())),
                      QString());
        }
    }
    // The hook below runs in the sender while the test waits, so the list it fills is read and
    // written under this lock.
    std::mutex mutex;
    QList<QStringList> committed;
    SenderBounds bounds;
    bounds.retry = kQuickRetry;
    // The last argument is a hook that gets the identifiers of a batch the server has committed. A
    // text returned from it counts as the failure of that pass, before the batch is marked as
    // sent; an empty string lets the pass go on.
    HistorySender sender(
        path, *parseServerUrl(server->url()).address, bounds, {}, [&](const QStringList& uuids) {
            const std::lock_guard lock(mutex);
            committed << uuids;
            // The batch is added to the list before this test, so the size is 1 only for the first
            // commit; the repeated one and those after it go through.
            return committed.size() == 1 ? QStringLiteral("a conexão caiu antes da resposta")
                                         : QString();
        });
    QElapsedTimer timer;
    timer.start();
    while (sender.status().waiting != 0 && timer.elapsed() < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(sender.status().waiting, 0) << sender.status().problem.toStdString();
    // The sender is brought to its end before the list is judged, so no further batch can join it.
    ASSERT_TRUE(sender.finish(std::chrono::milliseconds(1000)));
    {
        const std::lock_guard lock(mutex);
        // Three commits: the full batch whose answer was lost, the same batch again, and the last
        // 50 writes. Equal lists show that the repeat neither dropped nor regrouped a write.
        ASSERT_EQ(committed.size(), 3);
        EXPECT_EQ(committed.at(0).size(), kBatchWrites);
        EXPECT_EQ(committed.at(1), committed.at(0));
        EXPECT_EQ(committed.at(2).size(), kWrites - kBatchWrites);
    }
    // Both places of the pattern take the same number, so the total and the distinct count must
    // each equal the number of writes made.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                         "history_writes"))
                  .toStdString(),
              QStringLiteral("%1|%1").arg(kWrites).toStdString());
    // Entries are checked apart from writes: a repeated batch that skipped known writes but added
    // their entries again would show here as more than twice the number of writes.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                         "history_entries"))
                  .toStdString(),
              QStringLiteral("%1|%1").arg(2 * kWrites).toStdString());
    // The serials hold no comma, so the joined text compares the full order, and also proves that
    // the quotes and backslashes arrived unchanged.
    EXPECT_EQ(server->query(QStringLiteral("SELECT string_agg(serial_number, ',' ORDER BY id) "
                                           "FROM history_writes")),
              serials.join(QLatin1Char(',')));
}

// A check reaches the server once, with the writes of the same pass, also when the server's
// commit answer was lost and the pass sent it again; the server holds it as the bench filed it.
TEST(HistoryServerTest, ACheckReachesTheServerOnceAlsoWhenTheCommitAnswerWasLost) {
    QLX_START_POSTGRES(server);
    QTemporaryDir bench;
    const QString path = bench.filePath(QStringLiteral("historico.sqlite"));
    const MeasurementCheck asFound =
        sampleCheck(QStringLiteral("SN1"), QDateTime::currentDateTimeUtc(), true);
    QString writeUuid;
    {
        // With no server address nothing is sent while the three records are filed, so all of them
        // are waiting when the sender starts and can travel in one pass.
        History history({path, QString(), kQuickRetry, {}});
        ASSERT_TRUE(history.recordCheck(asFound).kept);
        WriteRecord correction = benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN1"));
        // The three are linked in a chain: the write names the check that led to it, and the
        // closing check names the write. Each needs the identifier of the one before, which fixes
        // the order of these calls.
        correction.checkUuid = asFound.uuid;
        writeUuid = history.record(correction).writeUuid;
        ASSERT_TRUE(history.recordCheck(sampleAsLeft(asFound, writeUuid)).kept);
    }
    std::mutex mutex;
    QList<QStringList> committed;
    SenderBounds bounds;
    bounds.retry = kQuickRetry;
    {
        // The sender lives in its own block, so it is gone before the hook's list and the server's
        // tables are examined.
        HistorySender sender(path, *parseServerUrl(server->url()).address, bounds, {},
                             [&](const QStringList& uuids) {
                                 const std::lock_guard lock(mutex);
                                 committed << uuids;
                                 return committed.size() == 1
                                            ? QStringLiteral("a conexão caiu antes da resposta")
                                            : QString();
                             });
        QElapsedTimer timer;
        timer.start();
        while (sender.status().waiting != 0 && timer.elapsed() < 20000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(sender.status().waiting, 0) << sender.status().problem.toStdString();
        ASSERT_TRUE(sender.finish(std::chrono::milliseconds(1000)));
    }
    {
        const std::lock_guard lock(mutex);
        // Two commits with the same content: the one whose answer was lost and its repeat. Nothing
        // was left over for a third.
        ASSERT_EQ(committed.size(), 2);
        EXPECT_EQ(committed.at(1), committed.at(0));
        // The list names writes and checks, not the entries of a write: one write and two checks
        // give 3, although the write has two entries.
        EXPECT_EQ(committed.at(0).size(), 3) << "the write and both checks";
    }
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                           "history_checks")),
              QStringLiteral("2|2"));
    EXPECT_EQ(server->query(QStringLiteral("SELECT stage || ' ' || verdict FROM history_checks "
                                           "WHERE uuid = '%1'")
                                .arg(asFound.uuid)),
              QStringLiteral("asFound failed"));
    // The link from the write to its check has to survive the trip, or the server could not tell
    // which check led to the correction.
    EXPECT_EQ(server->query(QStringLiteral("SELECT check_uuid FROM history_writes WHERE uuid = "
                                           "'%1'")
                                .arg(writeUuid)),
              asFound.uuid);
    // Read back from the server, the check is what the bench filed.
    HistoryDatabase shared;
    ASSERT_EQ(shared.openServer(*parseServerUrl(server->url()).address), QString());
    QString problem;
    const QList<StoredCheck> checks = shared.checks({}, &problem);
    ASSERT_EQ(checks.size(), 2) << problem.toStdString();
    // The list puts the latest first, so the check filed first is at index 1. Comparing the JSON
    // of both covers every field that the JSON holds in one step.
    EXPECT_EQ(QJsonDocument(checkJson(checks.at(1).check)).toJson(),
              QJsonDocument(checkJson(asFound)).toJson());
    // Sent once: another pass finds nothing waiting and leaves the server as it was.
    History later({path, server->url(), kQuickRetry, {}});
    later.finishSending(std::chrono::milliseconds(2000));
    EXPECT_EQ(later.waitingEntries(), 0);
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_checks")),
              QStringLiteral("2"));
}

TEST(HistoryServerTest, AWriteThatWaitedBesideADamagedFileReachesTheServerAfterTheRepair) {
    QLX_START_POSTGRES(server);
    QTemporaryDir bench;
    const QString path = bench.filePath(QStringLiteral("historico.sqlite"));
    {
        // The file is damaged before History ever opens it, so the write has to go to the journal
        // from the first call on.
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
    }
    History history({path, server->url(), kQuickRetry, {}});
    const RecordResult waiting =
        history.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN1")));
    ASSERT_FALSE(waiting.kept);
    ASSERT_FALSE(waiting.pendingPath.isEmpty()) << waiting.problem.toStdString();

    // Moving the damaged file away is the repair a user would make. The History object stays the
    // same, and its next record makes a new file.
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".danificado")));
    ASSERT_TRUE(
        history.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN2"))).kept);
    ASSERT_TRUE(allSent(history));
    // The write that waited comes first on the server because the journal is taken in before the
    // new write is filed, and the sender keeps the order of the file.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT string_agg(serial_number, ',' ORDER BY id) FROM "
                                         "history_writes"))
                  .toStdString(),
              "SN1,SN2");
    // The identifier told when the write was refused is the one the server has, so a warning shown
    // earlier still leads to the stored write.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_writes WHERE uuid = '%1'")
                                .arg(waiting.writeUuid)),
              QStringLiteral("1"));
}

// The address names a role that was not set up on the server, so the connection is refused at the
// login and not by the network.
TEST(HistoryServerTest, ARefusedLoginIsNamedAndTheLocalHistoryKeepsWorking) {
    QLX_START_POSTGRES(server);
    QTemporaryDir bench;
    History history({bench.filePath(QStringLiteral("historico.sqlite")),
                     server->url(QStringLiteral("intruso")),
                     kQuickRetry,
                     {}});
    // The refusal concerns only the sending: the write is kept locally all the same.
    ASSERT_TRUE(
        history.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN1"))).kept);
    QElapsedTimer timer;
    timer.start();
    // The refusal reaches the status from the sender's own work, some time after the write is
    // filed, so it is waited for.
    while (history.senderStatus().problem.isEmpty() && timer.elapsed() < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const SenderStatus status = history.senderStatus();
    EXPECT_TRUE(status.problem.contains(QStringLiteral("não aceitou a conexão")))
        << status.problem.toStdString();
    EXPECT_TRUE(status.problem.contains(QStringLiteral("intruso")));
    // Both entries of the one write go on waiting; a refused login must not drop them or mark them
    // as sent.
    EXPECT_EQ(history.waitingEntries(), 2);
    QString problem;
    EXPECT_EQ(history.writes({}, &problem).size(), 1);
}

// The statements the history's guide (docs/history.md) gives the benches' role its rights with,
// as written there.
QString documentedBenchRights() {
    QFile guide(QStringLiteral(QLX_HISTORY_DOC_PATH));
    // An unreadable guide gives an empty text, and so does one without the block; the caller stops
    // there with a message that names what it looked for.
    if (!guide.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromUtf8(guide.readAll());
    const QString opening = QStringLiteral("psql -d historico <<'SQL'\n");
    // The block is found by its exact opening and closing lines, so rewording the command in the
    // guide makes the test stop and not run on other rights than those documented.
    const qsizetype start = text.indexOf(opening);
    const qsizetype end = text.indexOf(QStringLiteral("\nSQL\n"), start);
    if (start < 0 || end < 0) {
        return {};
    }
    // Only the statements between the two marks are returned, without the shell command around
    // them.
    return text.mid(start + opening.size(), end - start - opening.size());
}

// Set up as docs/history.md says: the history's owner makes the tables, the benches' role may only
// add entries and read them. The tool works under those rights, and the entries stay.
TEST(HistoryServerTest, ABenchThatMayOnlyAddAndReadForwardsItsWritesAndCannotChangeAny) {
    QLX_START_POSTGRES(server);
    // Three roles share the work: the superuser hands over the database and grants the rights, the
    // owner makes the tables, and the bench connects as the throwaway server's usual user.
    const QString owner = QStringLiteral("historico_dono");
    const QString database = QLatin1String(ThrowawayPostgres::kDatabase);
    const QString bench = QLatin1String(ThrowawayPostgres::kUser);
    const QString superuser = QStringLiteral("postgres");
    ASSERT_TRUE(server->createRole(owner));
    // The database changes hands before the first open, so the owner may create tables there and
    // the bench does not own any of them.
    ASSERT_TRUE(
        server->sqlAs(superuser, superuser,
                      QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database, owner)));
    {
        // Opening as the owner creates the tables. This has to come before the documented
        // statements, which grant rights on tables that must already exist.
        HistoryDatabase schema;
        ASSERT_EQ(schema.openServer(*parseServerUrl(server->url(owner)).address), QString());
    }
    const QString rights = documentedBenchRights();
    ASSERT_FALSE(rights.isEmpty()) << "no psql -d historico <<'SQL' block in docs/history.md";
    QString output;
    ASSERT_TRUE(server->sqlAs(superuser, database, rights, &output)) << output.toStdString();

    QTemporaryDir folder;
    {
        // The bench's own open has to accept the finished schema with adding and reading alone,
        // since it may neither create nor alter a table.
        History history(
            {folder.filePath(QStringLiteral("historico.sqlite")), server->url(), kQuickRetry, {}});
        ASSERT_TRUE(
            history.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN1"))).kept);
        ASSERT_TRUE(
            history.record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN2"))).kept);
        ASSERT_TRUE(
            history.recordCheck(sampleCheck(QStringLiteral("SN2"), QDateTime::currentDateTimeUtc()))
                .kept);
        ASSERT_TRUE(allSent(history)) << history.senderStatus().problem.toStdString();
    }
    // Two writes of two entries each give 4; the check has a table of its own and adds none.
    // Reading as the bench also shows that the right to read was granted.
    ASSERT_TRUE(server->sqlAs(bench, database,
                              QStringLiteral("SELECT COUNT(*) FROM history_entries"), &output));
    EXPECT_EQ(output, QStringLiteral("4"));
    ASSERT_TRUE(server->sqlAs(bench, database,
                              QStringLiteral("SELECT serial_number FROM history_checks"), &output));
    EXPECT_EQ(output, QStringLiteral("SN2"));
    for (const char* change :
         {"DELETE FROM history_entries", "DELETE FROM history_writes", "DELETE FROM history_checks",
          "UPDATE history_checks SET verdict = 'passed'",
          "UPDATE history_writes SET station = 'outra'", "TRUNCATE history_entries",
          "DROP TABLE history_entries", "UPDATE history_schema_version SET version = 1",
          "CREATE TABLE history_extra (id INTEGER)"}) {
        SCOPED_TRACE(change);
        EXPECT_FALSE(server->sqlAs(bench, database, QString::fromUtf8(change), &output));
        // The text is checked too, because a statement can also fail for a mistyped name. Dropping
        // a table is refused with the words about ownership, the others for lack of permission.
        EXPECT_TRUE(output.contains(QStringLiteral("permission denied")) ||
                    output.contains(QStringLiteral("must be owner")))
            << output.toStdString();
    }
    // The count after all the attempts is the same 4 as before them, so no refused statement left
    // a trace in the entries.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")),
              QStringLiteral("4"));
}

// Every open checks the server's schema, whether it is this build's (the quick way) or not: a new
// database gets it, an older one is migrated, and one the tool cannot use is refused untouched.
TEST(HistoryServerTest, EachOpenFindsTheServersSchemaReadyOrMakesMigratesOrRefusesIt) {
    QLX_START_POSTGRES(server);
    struct Case {
        const char* name;
        const char* before;   // run on a database that holds this build's schema; null: a new one
        const char* refusal;  // empty: the open works and leaves this build's schema
    };
    // Each row turns a good database into one the open may meet. The older one is brought back to
    // version 1 by removing what later versions added, so the migration has to pass through every
    // step up to this build's.
    const std::vector<Case> cases{
        {"a new database", nullptr, ""},
        {"this build's schema", "SELECT 1", ""},
        {"other tables beside the history's", "CREATE TABLE bench_notes (id INTEGER)", ""},
        {"an older schema",
         "ALTER TABLE history_writes DROP COLUMN profile_name, DROP COLUMN profile_sha256; "
         "ALTER TABLE history_entries DROP COLUMN not_sent; "
         "ALTER TABLE history_writes DROP COLUMN check_uuid, DROP COLUMN operator_name, "
         "DROP COLUMN work_order, DROP COLUMN reason, DROP COLUMN chain_sequence, "
         "DROP COLUMN previous_hash, DROP COLUMN entry_hash; DROP TABLE history_checks; "
         "UPDATE history_schema_version SET version = 1",
         ""},
        {"a newer schema", "UPDATE history_schema_version SET version = 99",
         "esquema 99, mais novo que o 5"},
        {"no schema version", "DELETE FROM history_schema_version",
         "a versão do esquema do histórico não pode ser lida"},
        {"another program's tables of the same names",
         "DROP TABLE history_schema_version, history_entries, history_writes, history_checks; "
         "CREATE TABLE history_writes (id INTEGER)",
         "não é um histórico desta ferramenta"},
    };
    const QString bench = QLatin1String(ThrowawayPostgres::kUser);
    // Every table and column of the database, as one text.
    const auto columnsOf = [&server, &bench](const QString& database) {
        QString output;
        server->sqlAs(bench, database,
                      QStringLiteral("SELECT string_agg(table_name || '.' || column_name, ',' "
                                     "ORDER BY table_name, column_name) FROM "
                                     "information_schema.columns WHERE table_schema = "
                                     "current_schema()"),
                      &output);
        return output;
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a database of its own, so a spoiled schema cannot reach the next case.
        const QString database = QStringLiteral("esquema_%1").arg(++number);
        ASSERT_TRUE(server->createDatabase(database, bench));
        const ServerAddress address =
            *parseServerUrl(server->urlAt(QStringLiteral("127.0.0.1"), bench, {}, database))
                 .address;
        QString output;
        // A null pointer leaves the database empty, so the open under test is the first ever.
        // Otherwise one open makes this build's schema, which the statements then change into the
        // case.
        if (c.before != nullptr) {
            HistoryDatabase first;
            ASSERT_EQ(first.openServer(address), QString());
            ASSERT_TRUE(server->sqlAs(bench, database, QString::fromUtf8(c.before), &output))
                << output.toStdString();
        }
        const QString columnsBefore = columnsOf(database);
        HistoryDatabase history;
        const QString problem = history.openServer(address);
        // An empty text means that the open must work; in the other cases it is a part of the
        // message expected.
        if (*c.refusal != '\0') {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.refusal))) << problem.toStdString();
            EXPECT_EQ(columnsOf(database), columnsBefore) << "the refused database was changed";
            // A refused database has no usable history, so the writing below is left out for it.
            continue;
        }
        ASSERT_EQ(problem, QString());
        // The write fills what version 1 lacked: the profile's name, the mark of a field not sent
        // and the link to a check. A migration that forgot one of these columns would fail here,
        // not just show a wrong version.
        WriteRecord write = benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN1"));
        write.profileName = QStringLiteral("perfil");
        write.fields[0].notSent = true;
        write.checkUuid = QStringLiteral("verificação-1");
        ASSERT_EQ(history.record(write), QString());
        StoredCheck check;
        check.check = sampleCheck(QStringLiteral("SN1"), QDateTime::currentDateTimeUtc());
        check.json =
            QString::fromUtf8(QJsonDocument(checkJson(check.check)).toJson(QJsonDocument::Compact));
        // The check goes into a table that the older schema did not have at all.
        ASSERT_EQ(history.storeChecks({check}), QString());
        // One row gathers everything: the highest version recorded, the profile, the number of
        // entries not sent, the link and the check's serial. Only the first of the two entries was
        // marked, so the sum is 1, and with version 5 the row begins with 5.
        ASSERT_TRUE(server->sqlAs(bench, database,
                                  QStringLiteral("SELECT (SELECT MAX(version) FROM "
                                                 "history_schema_version) || ' ' || profile_name "
                                                 "|| ' ' || (SELECT SUM(not_sent) FROM "
                                                 "history_entries) || ' ' || check_uuid || ' ' || "
                                                 "(SELECT serial_number FROM history_checks) FROM "
                                                 "history_writes"),
                                  &output))
            << output.toStdString();
        EXPECT_EQ(output, QStringLiteral("%1 perfil 1 verificação-1 SN1").arg(kSchemaVersion));
    }
}

// A stalled server holds the program that ends for no longer than its bound, whether the last
// pass or the closing meets it: the call is interrupted, ended by the server's own limit, or
// left to end by itself. What was not sent waits, and a later run delivers it once.
TEST(HistoryServerTest, AStalledServerHoldsTheEndOfAProgramNoLongerThanItsBound) {
    // The stalls meet the sender at different points: while it connects, while its insert waits
    // for a lock, and while the server's process does not run at all.
    enum class Stall { silentListener, tableLock, stoppedBackend };
    // The last pass calls finishSending before destroying the object; the closing destroys it
    // straight away, so the destructor alone has to deal with the held call.
    enum class Ending { lastPass, closing };
    struct Case {
        const char* name;
        Stall stall;
        Ending ending;
        std::chrono::milliseconds bound;  // the last pass's or the closing's
        std::chrono::milliseconds statementTimeout;
        // The limits leave room for a slow machine: a bound of 300 ms may take up to 900. In the
        // closing cases with a bound of 20 s the limit is only 500 ms, so the held call has to be
        // broken off and not waited for.
        qint64 mostMs;  // how long the ending may take
    };
    using std::chrono::milliseconds;
    const Case cases[] = {
        {"a listener that never answers, last pass", Stall::silentListener, Ending::lastPass,
         milliseconds(300), kStatementTimeout, 900},
        {"a listener that never answers, closing", Stall::silentListener, Ending::closing,
         milliseconds(300), kStatementTimeout, 900},
        // The server's own limit ends the insert long before the last pass's bound.
        {"a table lock held elsewhere, last pass", Stall::tableLock, Ending::lastPass,
         milliseconds(20000), milliseconds(300), 1500},
        {"a table lock held elsewhere, closing", Stall::tableLock, Ending::closing,
         milliseconds(20000), kStatementTimeout, 500},
        {"a stopped backend, last pass", Stall::stoppedBackend, Ending::lastPass, milliseconds(300),
         kStatementTimeout, 900},
        {"a stopped backend, closing", Stall::stoppedBackend, Ending::closing, milliseconds(20000),
         kStatementTimeout, 500},
    };
    // One server serves all the cases, so each stall has to be lifted before the next case begins.
    QLX_START_POSTGRES(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bench;
        const QString path = bench.filePath(QStringLiteral("historico.sqlite"));
        QString uuid;
        {
            // The order of declaration matters: at the end of the block the stopped backend and
            // the lock are released first and the listener last. History is destroyed by hand
            // before that, while the stall still holds.
            std::optional<SilentListener> silent;
            if (c.stall == Stall::silentListener) {
                silent.emplace();
            }
            HistoryOptions options{path, silent ? silent->url() : server->url(), kQuickRetry, {}};
            options.statementTimeout = c.statementTimeout;
            // The same bound is given to the closing here and to finishSending below, so a case
            // needs just one number for either ending.
            options.closing = c.bound;
            // Held by a pointer so that its destruction, the very thing measured, happens at a
            // chosen moment and not at the end of the block.
            auto history = std::make_unique<History>(options);
            std::optional<HeldTableLock> lock;
            std::optional<StoppedBackends> stopped;
            // The listener never answers, so nothing could be sent to it beforehand; waiting for
            // that would only use up the 20 s.
            if (c.stall != Stall::silentListener) {
                // Connected first, so the stall meets the insert.
                ASSERT_TRUE(
                    history->record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN-1")))
                        .kept);
                ASSERT_TRUE(allSent(*history));
            }
            if (c.stall == Stall::tableLock) {
                // Taken after the first write was sent, so that write is not caught by it, and the
                // next insert waits on a connection already made.
                lock.emplace(*server);
                ASSERT_TRUE(lock->held()) << lock->problem().toStdString();
            }
            if (c.stall == Stall::stoppedBackend) {
                stopped.emplace(*server);
                // Exactly one backend is expected, that of the sender. With none the stall would
                // not be real, and with more something else would be connected to the server.
                ASSERT_EQ(stopped->count(), 1U);
            }
            const RecordResult recorded =
                history->record(benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN-2")));
            // Filing must not wait for the stalled sender: the bench's file takes the write while
            // the sender is held.
            ASSERT_TRUE(recorded.kept);
            uuid = recorded.writeUuid;
            // The sender is held by the stall before the program ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            QElapsedTimer ending;
            ending.start();
            if (c.ending == Ending::lastPass) {
                history->finishSending(c.bound);
                EXPECT_LT(ending.elapsed(), c.mostMs);
                // Only the second write is left, with its two entries. A pass cut short must leave
                // both waiting and say why.
                EXPECT_EQ(history->waitingEntries(), 2);
                EXPECT_FALSE(history->senderStatus().problem.isEmpty());
            }
            history.reset();
            // The timer has run since before the last pass, so in those cases the limit covers the
            // pass and the closing together; the closing may not add a bound of its own.
            EXPECT_LT(ending.elapsed(), c.mostMs);
        }
        // By now the stall is gone and the real server's address is used, also in the case of the
        // silent listener, whose queue lies in the same file.
        History later({path, server->url(), kQuickRetry, {}});
        ASSERT_TRUE(allSent(later));
        later.finishSending();
        // Two entries are one delivery of the write. An insert that a resumed backend still
        // completed and the sending by this later run must not add up to 4.
        EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries WHERE "
                                               "write_uuid = '%1'")
                                    .arg(uuid)),
                  QStringLiteral("2"));
    }
}

// A backlog longer than the last pass's bound: what fits is sent, the rest waits for the next
// run, and each entry arrives once.
TEST(HistoryServerTest, ABacklogIsSentAsFarAsTheBoundGoesAndTheRestLater) {
    QLX_START_POSTGRES(server);
    QTemporaryDir bench;
    const QString path = bench.filePath(QStringLiteral("historico.sqlite"));
    // A profile's writes, every field each: 3000 writes of 8 entries, more than the sender's
    // batches carry in the bound.
    WriteRecord profileWrite = benchWrite(QStringLiteral("bancada-a"), QStringLiteral("SN"));
    // A copy is taken before the list is cleared, since it serves as the model for the entry of
    // every field.
    const FieldWrite offset = profileWrite.fields.first();
    profileWrite.fields.clear();
    for (const BoardField field : kAllBoardFields) {
        FieldWrite entry = offset;
        entry.field = field;
        profileWrite.fields.append(entry);
    }
    constexpr qint64 kEntries = 24000;
    const qint64 writes = kEntries / profileWrite.fields.size();
    // This guards the division: with 8 fields 24000 / 8 gives 3000 writes and the product fits.
    // With 7 it would give 3428 writes and 23996 entries, and the test would stop here and not
    // fail later on a wrong count.
    ASSERT_EQ(writes * profileWrite.fields.size(), kEntries);
    {
        HistoryDatabase local;
        ASSERT_EQ(local.openLocal(path), QString());
        QList<StoredWrite> backlog;
        for (qint64 i = 0; i < writes; ++i) {
            // The reference stays valid only until the next element is added, so each write is
            // filled completely within its own turn of the loop.
            StoredWrite& write = backlog.emplace_back();
            write.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            write.record = profileWrite;
            for (qsizetype f = 0; f < profileWrite.fields.size(); ++f) {
                // One identifier is made for each field, in the order of the fields, since a write
                // and its entries are stored together.
                write.entryUuids << QUuid::createUuid().toString(QUuid::WithoutBraces);
            }
        }
        // The backlog is stored in one call, which spares the thousands of separate ones that
        // recording each write would need.
        ASSERT_EQ(local.store(backlog), QString());
    }
    QElapsedTimer ending;
    {
        History history({path, server->url(), kQuickRetry, {}});
        // Started after History is built, so the limit measures the last pass, the checks below
        // and the closing, but not the opening of the file.
        ending.start();
        history.finishSending(std::chrono::milliseconds(300));
        EXPECT_LT(ending.elapsed(), 900);
        // The rest waits; how much went out first is the machine's speed (under ThreadSanitizer
        // the connection alone can take the whole bound), so only the bound and the count hold.
        const qint64 waiting = history.waitingEntries();
        EXPECT_GT(waiting, 0);
        EXPECT_LE(waiting, kEntries);
        // A batch the bound cut between the server's commit and its mark here waits too, and
        // is sent again.
        const qint64 onServer =
            server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")).toLongLong();
        // What the bench no longer counts as waiting must be on the server. With 20000 waiting,
        // for example, at least 4000 entries have to be there; one less would mean that an entry
        // was marked as sent without having arrived.
        EXPECT_GE(onServer, kEntries - waiting);
        // The server may be ahead by one batch at most, the one that was committed but not yet
        // marked when the bound ended the pass.
        EXPECT_LE(onServer, kEntries - waiting + kBatchEntries);
    }
    // Measured again after the destructor, so the closing has to fit into the same limit as the
    // pass before it.
    EXPECT_LT(ending.elapsed(), 900);
    History later({path, server->url(), kQuickRetry, {}});
    ASSERT_TRUE(allSent(later));
    // The total and the distinct count are both the full backlog, so the batch that may have been
    // sent twice was stored once and nothing was left behind.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                         "history_entries"))
                  .toStdString(),
              "24000|24000");
}

}  // namespace
}  // namespace qlx::history

namespace qlx::history {
namespace {

// On the server too, each tampering made with SQL (by a role with more rights than a bench's)
// is named by its first entry, while the bench's own file still verifies whole; and what a
// write and a check say of who, which order and why reaches the server and comes back.
TEST(HistoryServerTest, TamperingOnTheServerIsNamedAndWhoAndWhyArriveThere) {
    QLX_START_POSTGRES(server);
    const QString bench = QLatin1String(ThrowawayPostgres::kUser);
    int number = 0;
    // One database per tampering, each filled by a bench of its own.
    const auto filledDatabase = [&](QTemporaryDir& folder, QString* database,
                                    ChainedHistory* kept) {
        *database = QStringLiteral("cadeia_%1").arg(++number);
        ASSERT_TRUE(server->createDatabase(*database, bench));
        History history({folder.filePath(QStringLiteral("historico.sqlite")),
                         server->urlAt(QStringLiteral("127.0.0.1"), bench, {}, *database),
                         kQuickRetry,
                         {}});
        *kept = fillChainedHistory(history);
        // Everything must have arrived before the chain is checked, or the server would be judged
        // on a part of the entries.
        ASSERT_TRUE(allSent(history)) << history.senderStatus().problem.toStdString();
        QString problem;
        const std::optional<ChainVerdict> verdict = history.verifyServerChain(&problem);
        ASSERT_TRUE(verdict) << problem.toStdString();
        // This fixes the starting point: six entries of two stations that verify whole, so what a
        // later check names comes from the tampering alone.
        EXPECT_EQ(verdict->text, QStringLiteral("Histórico íntegro: 6 entradas de 2 estações"));
    };
    {
        QTemporaryDir folder;
        QString database;
        ChainedHistory kept;
        filledDatabase(folder, &database, &kept);
        // Opened directly and not through History, so what is read comes from the server's tables
        // and not from the bench's file.
        HistoryDatabase shared;
        ASSERT_EQ(shared.openServer(*parseServerUrl(server->urlAt(QStringLiteral("127.0.0.1"),
                                                                  bench, {}, database))
                                         .address),
                  QString());
        QString problem;
        const std::optional<StoredWrite> write = shared.write(kept.writes.at(2), &problem);
        ASSERT_TRUE(write) << problem.toStdString();
        EXPECT_EQ(write->record.operatorName, QStringLiteral("Ana Souza"));
        EXPECT_EQ(write->record.workOrder, QStringLiteral("OS-3"));
        EXPECT_EQ(write->record.reason, QStringLiteral("ajuste 3"));
        // The number is the write's place in its station's chain, where checks take a place as
        // well as writes; so the third write of the list can be number 4.
        EXPECT_EQ(write->chain.sequence, 4);
        const QList<StoredCheck> checks = shared.checks({}, &problem);
        ASSERT_EQ(checks.size(), 1) << problem.toStdString();
        EXPECT_EQ(checks.first().check.operatorName, QStringLiteral("ana"));
        EXPECT_EQ(checks.first().check.workOrder, QStringLiteral("OS-2026-17"));
        // The operator and the account of the system are two separate facts, and they differ here
        // so that a mix-up of the two would show.
        EXPECT_EQ(checks.first().check.user, QStringLiteral("bancada"));
        QString output;
        // The same facts are read from the columns, beside the check that was read back above, so
        // both ways of looking at them must agree.
        ASSERT_TRUE(server->sqlAs(bench, database,
                                  QStringLiteral("SELECT operator_name || '|' || work_order || "
                                                 "'|' || os_user FROM history_checks"),
                                  &output));
        EXPECT_EQ(output, QStringLiteral("ana|OS-2026-17|bancada"));
    }
    for (const char* name : {"a value sent, changed", "a write deleted", "two entries swapped",
                             "an entry inserted after the second write",
                             "a check's verdict, changed in its column beside the JSON"}) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        QString database;
        ChainedHistory kept;
        // Each tampering starts from a new, whole database, so the first wrong entry named is the
        // one this round changed.
        filledDatabase(folder, &database, &kept);
        const QList<Tampering> tamperings = chainTamperings(kept);
        // Only some of the shared tamperings are run here, picked by name; a name that the list no
        // longer has stops the test and is not skipped in silence.
        const auto tampering =
            std::find_if(tamperings.begin(), tamperings.end(),
                         [name](const Tampering& t) { return qstrcmp(t.name, name) == 0; });
        ASSERT_NE(tampering, tamperings.end());
        QString output;
        ASSERT_TRUE(server->sqlAs(QStringLiteral("postgres"), database,
                                  tampering->statements.join(QStringLiteral("; ")), &output))
            << output.toStdString();
        // A new History on the bench's old folder: all its entries were sent before, so it has
        // nothing to add to the changed database.
        History history({folder.filePath(QStringLiteral("historico.sqlite")),
                         server->urlAt(QStringLiteral("127.0.0.1"), bench, {}, database),
                         kQuickRetry,
                         {}});
        QString problem;
        const std::optional<ChainVerdict> onServer = history.verifyServerChain(&problem);
        ASSERT_TRUE(onServer) << problem.toStdString();
        // The whole sentence is compared, so the verdict has to name the right first entry and not
        // merely say that something is wrong.
        EXPECT_EQ(onServer->text, tampering->verdict);
        // The bench's own file was not touched, so its chain must still hold; that places the
        // change on the server and not at the bench.
        const std::optional<ChainVerdict> local = history.verifyLocalChain(&problem);
        ASSERT_TRUE(local) << problem.toStdString();
        EXPECT_TRUE(local->intact()) << local->text.toStdString();
    }
}

// A server of schema 4 keeps its entries through the owner's next connection, which chains
// them station by station, so it verifies whole.
TEST(HistoryServerTest, AServerOfSchema4KeepsItsEntriesAndVerifiesWhole) {
    QLX_START_POSTGRES(server);
    const QString bench = QLatin1String(ThrowawayPostgres::kUser);
    const ServerAddress address = *parseServerUrl(server->url()).address;
    {
        HistoryDatabase first;
        ASSERT_EQ(first.openServer(address), QString());
        // The stations alternate, a, b, a, so numbering by station gives another result than
        // numbering all the writes in one row.
        ASSERT_EQ(first.record(chainedWrite(QStringLiteral("bancada-a"), 1)), QString());
        ASSERT_EQ(first.record(chainedWrite(QStringLiteral("bancada-b"), 2)), QString());
        ASSERT_EQ(first.record(chainedWrite(QStringLiteral("bancada-a"), 3)), QString());
    }
    QString output;
    // Removing the chain's columns, and those for the operator, the order and the reason, takes
    // the tables back to version 4 while the three writes stay.
    ASSERT_TRUE(server->sqlAs(
        bench, QLatin1String(ThrowawayPostgres::kDatabase),
        QStringLiteral("ALTER TABLE history_writes DROP COLUMN operator_name, DROP COLUMN "
                       "work_order, DROP COLUMN reason, DROP COLUMN chain_sequence, DROP COLUMN "
                       "previous_hash, DROP COLUMN entry_hash; ALTER TABLE history_checks DROP "
                       "COLUMN operator_name, DROP COLUMN work_order, DROP COLUMN chain_sequence, "
                       "DROP COLUMN previous_hash, DROP COLUMN entry_hash; UPDATE "
                       "history_schema_version SET version = 4"),
        &output))
        << output.toStdString();
    HistoryDatabase migrated;
    // This open finds version 4 and migrates it. The chain numbers and hashes were dropped with
    // their columns, so they must be worked out again from the stored writes.
    ASSERT_EQ(migrated.openServer(address), QString());
    QList<ChainEntry> entries;
    ASSERT_EQ(migrated.chainEntries(entries), QString());
    const ChainVerdict verdict = verifyChain(entries);
    // Three entries, one for each write: the chain counts whole writes and not their fields.
    EXPECT_EQ(verdict.text, QStringLiteral("Histórico íntegro: 3 entradas de 2 estações"));
    // Each station counts from 1 in the order of its rows: the first and third writes are numbers
    // 1 and 2 of one bench, and the second is number 1 of the other.
    EXPECT_EQ(server->query(QStringLiteral("SELECT string_agg(station || ' ' || chain_sequence, "
                                           "',' ORDER BY id) FROM history_writes")),
              QStringLiteral("bancada-a 1,bancada-b 1,bancada-a 2"));
}

}  // namespace
}  // namespace qlx::history
