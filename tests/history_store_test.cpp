// The local history: what a write leaves in it, how it is found again, and the files it refuses.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "as_found_profile.h"
#include "field_codecs.h"
#include "fixed_history.h"
#include "global_variables.h"
#include "history.h"
#include "history_database.h"
#include "history_export.h"
#include "history_location.h"
#include "history_rows.h"
#include "history_texts.h"
#include "read_back_data.h"
#include "test_helpers.h"
#include "write_capture.h"

namespace qlx::history {
namespace {

// Builds a complete write with two entries that differ on purpose. The offset goes from 0.5 to
// 1.25 and the name is asked to go from "Forno" to "Estufa". Tests that count waiting entries rely
// on exactly two per write, so adding a field here changes totals such as the 6 expected after
// three writes.
WriteRecord sampleWrite(const QString& serial, const QDateTime& time) {
    WriteRecord write;
    write.time = time;
    write.station = QStringLiteral("bancada-1");
    write.user = QStringLiteral("ana");
    write.tool = QStringLiteral("qlx4200-cli");
    write.toolVersion = QStringLiteral("1.2.3");
    write.board = {serial, QStringLiteral("0102"), QStringLiteral("0304")};
    FieldValues found;
    found[BoardField::offset] = 0.5;
    found[BoardField::name] = QStringLiteral("Forno");
    // The as-left configuration takes over the new offset but keeps the old name, because the name
    // entry below is one the board did not take.
    FieldValues left = found;
    left[BoardField::offset] = 1.25;
    write.asFound = configurationTexts(found);
    write.asLeft = configurationTexts(left);
    // An acknowledged field with no read-back at all: readBack is left unset, so the store has to
    // keep "not read" apart from an empty text.
    FieldWrite offset;
    offset.field = BoardField::offset;
    offset.before = valueTexts(BoardField::offset, 0.5);
    offset.sent = valueTexts(BoardField::offset, 1.25);
    offset.acknowledged = true;
    // The opposite case: no acknowledgement is set, and the value read back equals the one before,
    // so the board still holds "Forno" although "Estufa" was sent.
    FieldWrite name;
    name.field = BoardField::name;
    name.before = valueTexts(BoardField::name, QStringLiteral("Forno"));
    name.sent = valueTexts(BoardField::name, QStringLiteral("Estufa"));
    name.readBack = name.before;
    write.fields = {offset, name};
    write.profileName = QStringLiteral("forno.json");
    write.profileSha256 = QStringLiteral("ab12");
    return write;
}

// Hashes the whole file, so two equal digests mean that no byte changed between the calls. It
// returns a value, which rules out the ASSERT macros. A file that cannot be opened fails the test
// through EXPECT and the function still returns a digest.
QByteArray digestOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs SQL on a file of its own, outside the history's code.
void runSql(const QString& path, const QStringList& statements) {
    {
        // The connection has a name of its own so that it never replaces the default one or the
        // one a HistoryDatabase holds. The inner block ends the life of the handle and its queries
        // before removeDatabase, since Qt requires that nothing still uses a connection when it is
        // removed.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& statement : statements) {
            // The connection is passed explicitly, because a query without one would go to the
            // default connection. The statements come as a list since Qt's SQLite driver runs only
            // one statement per exec.
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

class HistoryStoreTest : public ::testing::Test {
  protected:
    // Googletest makes a new fixture for each test, so each starts in an empty folder of its own.
    // The databases are locals of the test bodies and are therefore closed before this member
    // removes the folder.
    QTemporaryDir dir;
    // Must stay declared after dir, because members are initialised in order of declaration and
    // this one asks dir for its path. It only names the file: nothing exists there until a test
    // creates it.
    QString path = dir.filePath(QStringLiteral("historico.sqlite"));
};

// Stores SN1 on two days and SN2 on the first, then reads them back through different filters. The
// three writes are enough to tell the board filter (2 results), the date filter (1) and no filter
// (3) apart.
TEST_F(HistoryStoreTest, KeepsEveryFieldOfAWriteAndFindsItByBoardAndDateNewestFirst) {
    HistoryDatabase db;
    // The calls that open and record return the problem as text, so an empty string is success.
    // Comparing with QString() instead of testing a flag makes a failing test print that text.
    ASSERT_EQ(db.openLocal(path), QString());
    const QDateTime day1(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    // The 250 milliseconds matter: the comparison with day2 below holds only if the stored time
    // keeps fractions of a second.
    const QDateTime day2(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);
    ASSERT_EQ(db.record(sampleWrite(QStringLiteral("SN1"), day1)), QString());
    ASSERT_EQ(db.record(sampleWrite(QStringLiteral("SN2"), day1)), QString());
    ASSERT_EQ(db.record(sampleWrite(QStringLiteral("SN1"), day2)), QString());

    QString problem;
    // The filter's first members are the board, the date, the limit and the write to go on from. A
    // limit of 0 means no limit, as both of SN1's writes come back here.
    const QList<StoredWrite> sn1 =
        db.writes({QStringLiteral("SN1"), std::nullopt, 0, {}, true}, &problem);
    ASSERT_EQ(problem, QString());
    ASSERT_EQ(sn1.size(), 2);
    EXPECT_EQ(sn1.at(0).record.time, day2);
    EXPECT_EQ(sn1.at(1).record.time, day1);

    // Building the same sample again gives independent expected values. Only what the store
    // creates itself, such as the uuids, cannot be compared this way.
    const WriteRecord expected = sampleWrite(QStringLiteral("SN1"), day2);
    const WriteRecord& got = sn1.at(0).record;
    EXPECT_EQ(got.station, expected.station);
    EXPECT_EQ(got.user, expected.user);
    EXPECT_EQ(got.tool, expected.tool);
    EXPECT_EQ(got.board.firmwareVersion, QStringLiteral("0304"));
    EXPECT_EQ(got.asFound, expected.asFound);
    EXPECT_EQ(got.asLeft, expected.asLeft);
    EXPECT_EQ(got.profileName, QStringLiteral("forno.json"));
    EXPECT_EQ(got.profileSha256, QStringLiteral("ab12"));
    ASSERT_EQ(got.fields.size(), 2);
    // The wire text of a decimal is its 32-bit IEEE 754 pattern in hexadecimal. 1.25 is 1.01 in
    // binary, so the exponent bits are those of 1.0 (3F800000) and the fraction adds 00200000,
    // which gives 3FA00000.
    EXPECT_EQ(got.fields.at(0).sent.wire, QStringLiteral("3FA00000"));
    EXPECT_EQ(got.fields.at(0).sent.shown, QStringLiteral("1.25"));
    EXPECT_TRUE(got.fields.at(0).acknowledged);
    EXPECT_FALSE(got.fields.at(0).readBack.has_value());
    // The whole optional is compared, so this fails both when the read-back is lost and when
    // either of its two texts changes.
    EXPECT_EQ(got.fields.at(1).readBack, expected.fields.at(1).readBack);
    EXPECT_FALSE(got.fields.at(1).verified);
    // The entries carry uuids of their own, distinct within the write, besides the uuid of the
    // write itself.
    EXPECT_EQ(sn1.at(0).entryUuids.size(), 2);
    EXPECT_NE(sn1.at(0).entryUuids.at(0), sn1.at(0).entryUuids.at(1));
    // Nothing has called markSent for this write, so it must still count as waiting for the
    // server.
    EXPECT_TRUE(sn1.at(0).waiting);

    // Only the write of 2 March passes the date filter; both writes of 1 March, one per board,
    // stay out.
    EXPECT_EQ(db.writes({QString(), QDate(2026, 3, 2), 0, {}, true}, &problem).size(), 1);
    EXPECT_EQ(db.writes({}, &problem).size(), 3);
    // Waiting is counted in entries, not writes: three writes of two entries each make 6.
    EXPECT_EQ(db.waitingEntries(), 6);
}

// Pages that go on from the last write of the one before give every write once, newest first,
// writes of the same instant included (their order is the order they were stored in).
TEST_F(HistoryStoreTest, PagesOlderThanTheLastWriteShownGoOnWhereTheyEnded) {
    HistoryDatabase db;
    ASSERT_EQ(db.openLocal(path), QString());
    const QDateTime base(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    QStringList newestFirst;
    // Dividing i by 4 gives up to four writes the same second: 0 to 3 share the first, and 20 to
    // 22 the last. The equal times make the order depend on how writes were stored, which is the
    // part a paging query can easily get wrong.
    for (int i = 0; i < 23; ++i) {
        WriteRecord write = sampleWrite(QStringLiteral("SN1"), base.addSecs(i / 4));
        QString uuid;
        ASSERT_EQ(db.record(write, &uuid), QString());
        // Prepending leaves the last stored write first, which also puts writes of the same second
        // in the reverse of their storing order, as the history is expected to list them.
        newestFirst.prepend(uuid);
        // A write of another board at the same instant lies between any two of SN1's, so a page
        // that applied its limit before the board filter would come out short.
        ASSERT_EQ(db.record(sampleWrite(QStringLiteral("SN2"), base.addSecs(i / 4))), QString());
    }
    // The sizes cut the groups of equal times at different places. From the newest the groups hold
    // 3, 4, 4, 4, 4 and 4 writes, so a page of 5 ends inside the second and a page of 8 inside the
    // third. A size of 23 takes everything at once and leaves the next page empty.
    for (const int size : {1, 5, 8, 23}) {
        SCOPED_TRACE(size);
        QStringList paged;
        HistoryFilter filter{QStringLiteral("SN1"), std::nullopt, size, {}};
        for (;;) {
            QString problem;
            const QList<StoredWrite> page = db.writes(filter, &problem);
            ASSERT_EQ(problem, QString());
            ASSERT_LE(page.size(), size);
            // An empty page is the only end of the walk. A short page does not stop it: with a
            // size of 5 the pages hold 5, 5, 5, 5 and 3, and a sixth request finds nothing.
            if (page.isEmpty()) {
                break;
            }
            for (const StoredWrite& write : page) {
                paged << write.uuid;
                EXPECT_EQ(write.record.board.serialNumber, QStringLiteral("SN1"));
            }
            // The place to go on from is the uuid of the last write and not its time, because
            // several writes can share one time and the time alone would repeat or skip some of
            // them.
            filter.olderThan = page.last().uuid;
        }
        // One comparison of the full lists covers gaps, repeats and order together.
        EXPECT_EQ(paged, newestFirst);
    }
}

// The desktop tool's "Exportar CSV…" of one board's history, byte for byte, read and written in
// pieces; a file that cannot be saved is named and nothing is left behind.
TEST_F(HistoryStoreTest, TheExportOfABoardsHistoryKeepsItsExactBytes) {
    fillFixedHistory(path);
    History history({path, QString(), {}, {}});
    HistoryFilter filter;
    filter.serialNumber = kFixedBoard;
    // The export goes to a subfolder so that the listing at the end shows only what the exports
    // left, without the database file that lives in the parent folder.
    const QDir exports(dir.filePath(QStringLiteral("exportado")));
    ASSERT_TRUE(exports.mkpath(QStringLiteral(".")));
    const QString saved = exports.filePath(QStringLiteral("placa.csv"));
    ASSERT_EQ(saveHistoryCsv(history, filter, saved), QString());
    QFile file(saved);
    // Opened without QIODevice::Text, so line endings are compared as they were written instead of
    // being translated on some platforms.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fixedHistoryExpected(QStringLiteral("export.csv")));

    // A folder in the file's place: the save is refused and the folder stays as it was.
    ASSERT_TRUE(exports.mkpath(QStringLiteral("pasta.csv")));
    EXPECT_NE(saveHistoryCsv(history, filter, exports.filePath(QStringLiteral("pasta.csv"))),
              QString());
    // QDir sorts by name, which puts pasta.csv before placa.csv. A visible partial file left
    // behind by the refused save would appear as a third name and fail the comparison.
    EXPECT_EQ(exports.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("pasta.csv"), QStringLiteral("placa.csv")}));
}

// The sender takes the oldest waiting writes in batches through an index of the waiting ones,
// which a file made before the index gets when it is opened.
TEST_F(HistoryStoreTest, GivesTheWaitingWritesOldestFirstInBatchesThroughAnIndexOfThem) {
    QStringList serials;
    {
        HistoryDatabase db;
        ASSERT_EQ(db.openLocal(path), QString());
        // Five writes for five different boards, so a serial number identifies its write in the
        // lists compared below.
        for (int i = 0; i < 5; ++i) {
            serials << QStringLiteral("SN%1").arg(i);
            ASSERT_EQ(db.record(sampleWrite(serials.last(), QDateTime::currentDateTimeUtc())),
                      QString());
        }
    }
    // Puts the file in the state it had before the index existed. The database above is closed by
    // then, and as DROP INDEX fails on a missing index, this also shows that the first opening had
    // created it.
    runSql(path, {QStringLiteral("DROP INDEX history_writes_waiting")});
    HistoryDatabase db;
    ASSERT_EQ(db.openLocal(path), QString());
    {
        // Borrows the history's own connection by taking the first name Qt knows, which works
        // because runSql has already removed its connection and this database is the only one
        // open. The block ends the query before the history is used again.
        QSqlQuery plan(QSqlDatabase::database(QSqlDatabase::connectionNames().constFirst()));
        ASSERT_TRUE(
            plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT uuid FROM history_writes "
                                     "WHERE sent = 0 ORDER BY id LIMIT 1")));
        ASSERT_TRUE(plan.next());
        // Column 3 of EXPLAIN QUERY PLAN is the readable description of the step, and SQLite names
        // there the index it uses.
        EXPECT_TRUE(plan.value(3).toString().contains(QStringLiteral("history_writes_waiting")))
            << plan.value(3).toString().toStdString();
    }
    const auto serialsOf = [](const QList<StoredWrite>& writes) {
        QStringList found;
        for (const StoredWrite& write : writes) {
            found << write.record.board.serialNumber;
        }
        return found;
    };
    QString problem;
    // Each write has two entries.
    EXPECT_EQ(serialsOf(db.oldestWaiting(2, 100, &problem)), serials.mid(0, 2));
    // The second limit counts entries. Two writes hold 4 entries and a third would make 6, over
    // the limit of 5, so the batch stops at two whole writes.
    EXPECT_EQ(serialsOf(db.oldestWaiting(10, 5, &problem)), serials.mid(0, 2));
    // A limit below the size of the first write still gives that write, entire. Otherwise a write
    // with more entries than the limit would never leave and would hold up the ones behind it.
    EXPECT_EQ(serialsOf(db.oldestWaiting(10, 1, &problem)), serials.mid(0, 1));
    const QList<StoredWrite> first = db.oldestWaiting(2, 100, &problem);
    ASSERT_EQ(problem, QString());
    ASSERT_EQ(db.markSent({first.at(0).uuid, first.at(1).uuid}), QString());
    // Marking two of the five writes takes their 4 entries from the 10, and the next batch then
    // starts at the third write.
    EXPECT_EQ(db.waitingEntries(), 6);
    EXPECT_EQ(serialsOf(db.oldestWaiting(10, 100, &problem)), serials.mid(2));
}

// Each case makes a file the history must not adopt, opens it, tries to record into it and
// compares digests from before and after. The refusal is reported through the results, so the
// caller gets a reason for each kind of file.
TEST_F(HistoryStoreTest, RefusesFilesThatAreNotItsOwnAndLeavesThemAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* expectedPart;
    };
    const std::vector<Case> cases{
        {"not a database",
         [](const QString& file) {
             // 4096 bytes of one letter lack the header that every non-empty SQLite database
             // starts with, so the file cannot be read as one.
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         },
         "corrompido"},
        {"another program's database",
         [](const QString& file) {
             // A perfectly valid SQLite file, but without the history's version table, so it can
             // only be told apart by what it contains.
             runSql(file, {QStringLiteral("CREATE TABLE receitas (nome TEXT)")});
         },
         "não é um histórico desta ferramenta"},
        {"a newer schema",
         [](const QString& file) {
             // The version table is the history's own but holds a higher number than this program
             // handles. Opening must stop there, since an older program could not know what the
             // newer schema expects.
             runSql(file, {QStringLiteral("CREATE TABLE history_schema_version (version INTEGER)"),
                           QStringLiteral("INSERT INTO history_schema_version VALUES (99)")});
         },
         "esquema 99, mais novo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".sqlite"));
        c.make(file);
        // Taken before the History is made, so that changes made by merely opening the file would
        // show as well as those of the attempted write.
        const QByteArray before = digestOf(file);
        History history({file, QString(), {}, {}});
        // The constructor does not fail on a refused file: the object exists and keeps the reason
        // in localProblem, which lets the caller go on.
        EXPECT_TRUE(history.localProblem().contains(QString::fromUtf8(c.expectedPart)))
            << history.localProblem().toStdString();
        const RecordResult result = history.record(sampleWrite(QStringLiteral("SN1"), {}));
        EXPECT_FALSE(result.kept);
        EXPECT_FALSE(result.problem.isEmpty());
        // The write waits beside the file, which stays as it was.
        EXPECT_EQ(result.pendingPath, file + QStringLiteral(".pendentes"));
        EXPECT_TRUE(notKeptWarning(result).contains(QStringLiteral("não entrou no histórico")));
        EXPECT_EQ(digestOf(file), before);
    }
}

// A file made before the reading side's indexes gets them when it is opened, and the history is
// then walked newest first, by board or by date, without a sort of the whole table; a limit
// counts writes, not entries.
TEST_F(HistoryStoreTest, AnOlderFileGetsTheIndexesThatReadItInOrder) {
    fillFixedHistory(path);
    // Both indexes have to be recreated by the opening below. The first serves the order by time,
    // and the second gives the entries of a write in order of position.
    runSql(path, {QStringLiteral("DROP INDEX history_writes_by_time"),
                  QStringLiteral("DROP INDEX history_entries_by_position")});
    HistoryDatabase db;
    ASSERT_EQ(db.openLocal(path), QString());
    // Asks SQLite for the plan of a join ordered like the history's listing, through a second
    // connection to the same file while db stays open. It returns text, so it uses EXPECT, and the
    // inner block releases the query and the handle before the connection is removed.
    const auto planOf = [this](const QString& where) {
        QString plan;
        {
            QSqlDatabase raw =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
            raw.setDatabaseName(path);
            EXPECT_TRUE(raw.open());
            QSqlQuery query(raw);
            EXPECT_TRUE(query.exec(
                QStringLiteral("EXPLAIN QUERY PLAN SELECT w.uuid, e.uuid FROM history_writes w "
                               "LEFT JOIN history_entries e ON e.write_uuid = w.uuid %1 "
                               "ORDER BY w.written_at DESC, w.id DESC, e.position")
                    .arg(where)));
            // The plan has one row per step, and the lines are joined so that the checks can
            // search all steps at once.
            while (query.next()) {
                plan += query.value(3).toString() + QLatin1Char('\n');
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("plan"));
        return plan;
    };
    for (const QString& where :
         {QString(), QStringLiteral("WHERE w.serial_number = 'KV420012345678'"),
          QStringLiteral("WHERE w.written_at >= '2026-03-02T00:00:00.000Z'")}) {
        const QString plan = planOf(where);
        // SQLite reports a temporary B-tree when no index gives the requested order and it has to
        // sort the rows itself. This covers the position of the entries too, the last term of the
        // ORDER BY.
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
        // A scan of e would mean that the join reads through the entries table instead of looking
        // up those of one write by index.
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN e"))) << plan.toStdString();
    }

    QString problem;
    // The newest write has two entries, so a limit placed on the joined rows would be used up by
    // it alone. The second result, which has no entries, shows both that writes are counted and
    // that a write without entries is not dropped by the join.
    const QList<StoredWrite> newest = db.writes({QString(), std::nullopt, 2, {}, true}, &problem);
    ASSERT_EQ(problem, QString());
    ASSERT_EQ(newest.size(), 2);
    EXPECT_EQ(newest.at(0).entryUuids.size(), 2);
    EXPECT_EQ(newest.at(1).record.fields.size(), 0) << "the write that sent nothing";
    const std::optional<StoredWrite> one =
        db.write(QStringLiteral("00000000-0000-4000-8000-000000000002"), &problem);
    ASSERT_TRUE(one.has_value());
    // A write fetched by its uuid brings its entries along, and the list comparison also fixes
    // their order.
    EXPECT_EQ(one->entryUuids,
              QStringList({QStringLiteral("00000000-0000-4000-8000-000000000021"),
                           QStringLiteral("00000000-0000-4000-8000-000000000022")}));
    EXPECT_EQ(one->record.asFound, newest.at(0).record.asFound);
}

// Builds a version 1 file by hand, opens it with the current code and then both reads the old
// write and adds a new one. The statements are a fixed picture of that schema and do not follow
// later changes of it, because they stand for files already in use.
TEST_F(HistoryStoreTest, MigratesTheFirstSchemaKeepingItsWrites) {
    runSql(path,
           {QStringLiteral("CREATE TABLE history_schema_version (version INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO history_schema_version VALUES (1)"),
            QStringLiteral(
                "CREATE TABLE history_writes (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT "
                "NULL UNIQUE, written_at TEXT NOT NULL, station TEXT NOT NULL, os_user TEXT NOT "
                "NULL, tool TEXT NOT NULL, tool_version TEXT NOT NULL, serial_number TEXT NOT "
                "NULL, hardware_version TEXT NOT NULL, firmware_version TEXT NOT NULL, as_found "
                "TEXT NOT NULL, as_left TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral(
                "CREATE TABLE history_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT "
                "NOT NULL UNIQUE, write_uuid TEXT NOT NULL, position INTEGER NOT NULL, field TEXT "
                "NOT NULL, before_wire TEXT NOT NULL, before_shown TEXT NOT NULL, sent_wire TEXT "
                "NOT NULL, sent_shown TEXT NOT NULL, acknowledged INTEGER NOT NULL, "
                "read_back_wire TEXT, read_back_shown TEXT, verified INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO history_writes (uuid, written_at, station, os_user, tool, "
                           "tool_version, serial_number, hardware_version, firmware_version, "
                           "as_found, as_left) VALUES ('w-old', '2025-01-01T00:00:00.000Z', 's', "
                           "'u', 't', '1.0', 'SN-OLD', 'h', 'f', '{}', '{}')"),
            QStringLiteral("INSERT INTO history_entries (uuid, write_uuid, position, field, "
                           "before_wire, before_shown, sent_wire, sent_shown, acknowledged, "
                           "verified) VALUES ('e-old', 'w-old', 0, 'updateRate', '1', '1 s', "
                           "'5', '5 s', 1, 0)")});
    // Opening is what upgrades the file, guided by the 1 in the version table. The record that
    // follows proves that the upgraded tables accept a current write, including the profile name
    // for which version 1 had no column.
    HistoryDatabase db;
    ASSERT_EQ(db.openLocal(path), QString());
    ASSERT_EQ(db.record(sampleWrite(QStringLiteral("SN1"), QDateTime::currentDateTimeUtc())),
              QString());
    QString problem;
    const QList<StoredWrite> all = db.writes({}, &problem);
    ASSERT_EQ(all.size(), 2) << problem.toStdString();
    // The new write carries the current time and so comes before the one from 2025.
    EXPECT_EQ(all.at(0).record.profileName, QStringLiteral("forno.json"));
    EXPECT_EQ(all.at(1).record.board.serialNumber, QStringLiteral("SN-OLD"));
    // The old row had nowhere to keep a profile, so it reads as an empty name rather than as an
    // error.
    EXPECT_EQ(all.at(1).record.profileName, QString());
    // Every field an older schema kept went out.
    ASSERT_EQ(all.at(1).record.fields.size(), 1);
    EXPECT_FALSE(all.at(1).record.fields.first().notSent);
    // The verdict follows from the old row's values: acknowledged is 1 and the read-back columns
    // are null, hence confirmed but not read back.
    EXPECT_EQ(verdictText(all.at(1).record.fields.first()),
              QStringLiteral("confirmado, não lido de volta"));
}

TEST_F(HistoryStoreTest, AWriteGoesAheadWhenTheFolderCannotHoldTheDatabase) {
    // An ordinary file takes the name that the database path needs as a folder, so the folder can
    // neither be created nor entered. This fails the same way whatever the user's permissions are,
    // unlike a read-only folder.
    QFile blocker(dir.filePath(QStringLiteral("ocupado")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    History history({dir.filePath(QStringLiteral("ocupado/historico.sqlite")), QString(), {}, {}});
    EXPECT_FALSE(history.localProblem().isEmpty());
    // The record call comes back with kept set to false instead of throwing, so a history that
    // cannot be opened does not interrupt the caller.
    EXPECT_FALSE(history.record(sampleWrite(QStringLiteral("SN1"), {})).kept);
}

// A simulated board's history is the demonstration file beside the real one: whatever server is
// configured (sound or not) it starts no sender and says so once, and every view of its writes
// says "simulada", while the real history's say nothing of the kind.
TEST_F(HistoryStoreTest, ASimulatedBoardsWritesStayInTheDemonstrationHistoryMarkedSimulada) {
    const QString demonstration = dir.filePath(QStringLiteral("historico-demonstracao.sqlite"));
    EXPECT_EQ(demonstrationDatabasePath(path), demonstration);
    // No server, a well-formed URL, and a URL refused for holding a password. The simulated
    // history must behave the same for all three, apart from the message that it does not send.
    for (const QString& url : {QString(), QStringLiteral("postgresql://bancada@127.0.0.1:1/hist"),
                               QStringLiteral("postgresql://ana:segredo@db/hist")}) {
        SCOPED_TRACE(url.toStdString());
        // The last member marks the board as simulated. The path given is still that of the real
        // history, and the demonstration file's path is derived from it.
        History simulated({path, url, std::chrono::milliseconds(50), {}, true});
        EXPECT_TRUE(simulated.simulatedBoard());
        EXPECT_EQ(simulated.databasePath(), demonstration);
        EXPECT_FALSE(simulated.sendsToServer());
        if (url.isEmpty()) {
            EXPECT_EQ(simulated.serverProblem(), QString());
        } else {
            EXPECT_TRUE(simulated.serverProblem().startsWith(QStringLiteral("placa simulada")))
                << simulated.serverProblem().toStdString();
            EXPECT_TRUE(simulated.serverProblem().contains(
                QStringLiteral("historico-demonstracao.sqlite")));
            // The URL with a password must not be quoted back, not even in a message that is about
            // the simulated board.
            EXPECT_FALSE(simulated.serverProblem().contains(QStringLiteral("segredo")));
        }
        // Each pass opens the same demonstration file and adds one write, which is why three are
        // found after the loop.
        const RecordResult kept = simulated.record(sampleWrite(QStringLiteral("SN1"), {}));
        ASSERT_TRUE(kept.kept) << kept.problem.toStdString();
        ASSERT_TRUE(simulated.write(kept.writeUuid, nullptr).has_value());
        EXPECT_TRUE(simulated.write(kept.writeUuid, nullptr)->simulated);
    }
    // Checked before the real history is opened further down, since opening it creates the file.
    EXPECT_FALSE(QFile::exists(path)) << "the real history is not touched";

    History simulated({path, QString(), {}, {}, true});
    const QList<StoredWrite> writes = simulated.writes({}, nullptr);
    ASSERT_EQ(writes.size(), 3);
    EXPECT_TRUE(writes.first().simulated);
    // The demonstration's writes are not queued for a server, unlike those of a real history,
    // which wait until they are marked as sent.
    EXPECT_FALSE(writes.first().waiting);
    EXPECT_TRUE(historyLines(writes).first().contains(QStringLiteral("  SN1 (simulada)  ")))
        << historyLines(writes).first().toStdString();
    EXPECT_TRUE(historyJson(writes).first().toObject().value(QStringLiteral("simulated")).toBool());
    const QList<QByteArray> csv = historyCsv(writes).split('\n');
    // Then the check a correction came from (none here), the operator, the order and the reason.
    EXPECT_TRUE(csv.at(0).trimmed().endsWith(
        ",Placa simulada,UUID da verificação,Operador,Ordem de serviço,Motivo"))
        << csv.at(0).toStdString();
    // After "sim" come four empty columns, one for each of the four headings that follow "Placa
    // simulada", hence the four commas.
    EXPECT_TRUE(csv.at(1).trimmed().endsWith(",sim,,,,")) << csv.at(1).toStdString();

    // The same path without the simulated mark opens the real file, which must not show any of the
    // three demonstration writes.
    History real({path, QString(), {}, {}});
    EXPECT_FALSE(real.simulatedBoard());
    EXPECT_TRUE(real.writes({}, nullptr).isEmpty());
    ASSERT_TRUE(real.record(sampleWrite(QStringLiteral("SN1"), {})).kept);
    const QList<StoredWrite> realWrites = real.writes({}, nullptr);
    ASSERT_EQ(realWrites.size(), 1);
    EXPECT_FALSE(historyLines(realWrites).first().contains(QStringLiteral("simulada")));
    EXPECT_FALSE(
        historyJson(realWrites).first().toObject().value(QStringLiteral("simulated")).toBool());
    EXPECT_TRUE(historyCsv(realWrites).split('\n').at(1).trimmed().endsWith(",não,,,,"));
}

// One table holds accepted and refused URLs. For an accepted one the parts are compared, and for a
// refused one only a piece of the message, so that the wording around it can change freely.
TEST(HistoryLocationTest, ReadsServerUrlsAndNamesWhatIsWrongWithoutShowingAPassword) {
    struct Case {
        const char* url;
        const char* host;  // nullptr: refused
        int port;
        const char* user;
        const char* database;
        const char* problemPart;
    };
    // The second row relies on defaults: without a port the standard 5432 is used, and without a
    // user the name stays empty. Among the refused ones, 99999 is above the highest TCP port,
    // 65535, and ca.pem is refused because it is a relative path.
    const std::vector<Case> cases{
        {"postgresql://bancada@db.fabrica:6543/historico", "db.fabrica", 6543, "bancada",
         "historico", ""},
        {"postgres://db/hist", "db", 5432, "", "hist", ""},
        {"postgresql://ana:segredo@db/hist", nullptr, 0, "", "", "a senha não pode ir"},
        {"mysql://db/hist", nullptr, 0, "", "", "esquema \"mysql\" desconhecido"},
        {"db.fabrica/historico", nullptr, 0, "", "", "o formato é"},
        {"postgresql://db/", nullptr, 0, "", "", "falta o nome do banco"},
        {"postgresql://db:99999/hist", nullptr, 0, "", "", "inválido"},
        {"postgresql://db/hist?application_name=x", nullptr, 0, "", "", "\"application_name\""},
        {"postgresql://db/hist?sslmode=talvez", nullptr, 0, "", "", "sslmode"},
        {"postgresql://db/hist?sslrootcert=ca.pem", nullptr, 0, "", "", "caminho completo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const ParsedServerUrl parsed = parseServerUrl(QString::fromUtf8(c.url));
        // Checked for all rows, before the accepted and refused ones part ways, so no message can
        // show the password whichever branch is taken.
        EXPECT_FALSE(parsed.problem.contains(QStringLiteral("segredo")));
        if (c.host == nullptr) {
            EXPECT_FALSE(parsed.address.has_value());
            EXPECT_TRUE(parsed.problem.contains(QString::fromUtf8(c.problemPart)))
                << parsed.problem.toStdString();
            continue;
        }
        // ASSERT and not EXPECT, because the lines below dereference the address.
        ASSERT_TRUE(parsed.address.has_value()) << parsed.problem.toStdString();
        EXPECT_EQ(parsed.address->host, QString::fromUtf8(c.host));
        EXPECT_EQ(parsed.address->port, c.port);
        EXPECT_EQ(parsed.address->user, QString::fromUtf8(c.user));
        EXPECT_EQ(parsed.address->database, QString::fromUtf8(c.database));
    }
}

// Whatever form a mistyped URL takes, its password is masked in the message; a user name that
// holds a colon (an encoded password) is refused rather than sent to the server.
TEST(HistoryLocationTest, ASecretInAnyFormOfUrlIsMaskedAndTheUrlRefused) {
    // The forms cover a missing or damaged scheme, a password with raw or encoded separators, one
    // in the query and libpq's key and value form. In pass%77ord the code %77 is a "w", so the
    // name becomes "password" only once decoded, and %3A likewise decodes to the colon that hides
    // a password in the user name.
    const std::vector<const char*> urls{
        "postgresql://bancada:S3cr3t@db/hist",
        "postgresql//bancada:S3cr3t@db/hist",
        "postgresql:/bancada:S3cr3t@db/hist",
        "postgresql:bancada:S3cr3t@db/hist",
        "bancada:S3cr3t@db/hist",
        "mysql://bancada:S3cr3t@db/hist",
        "postgresql://bancada%3AS3cr3t@db/hist",
        "postgresql://bancada:p%40ss%2FS3cr3t@db/hist",
        "postgresql://bancada:p@ss/S3cr3t@db/hist",
        "postgresql://bancada:S3cr3t",
        "postgresql://db/hist?password=S3cr3t",
        "postgresql://db/hist?sslmode=require&PassWord=S3cr3t",
        "postgresql://db/hist?pass%77ord=S3cr3t",
        "postgresql://db/hist?sslpassword=S3cr3t",
        "host=db user=bancada password=S3cr3t dbname=hist",
        "host=db password = 'S3cr3t e mais' dbname=hist",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        const ParsedServerUrl parsed = parseServerUrl(QString::fromUtf8(url));
        EXPECT_FALSE(parsed.address.has_value());
        // Case is ignored because a URL parser can turn a part such as the host into lower case,
        // and the password would still be readable in that form.
        EXPECT_FALSE(parsed.problem.contains(QStringLiteral("S3cr3t"), Qt::CaseInsensitive))
            << parsed.problem.toStdString();
        // "mais" is the last word of the quoted password that contains spaces. It would survive a
        // mask that ended at the first space.
        EXPECT_FALSE(parsed.problem.contains(QStringLiteral("mais")));
        // The mask has to be there, so a message that leaves the URL out altogether fails as well.
        EXPECT_TRUE(parsed.problem.contains(QStringLiteral("***"))) << parsed.problem.toStdString();
    }
}

// TLS as the URL asks, and with a verified certificate and name for another computer when it
// says nothing; the certificate files may come from the settings file.
TEST(HistoryLocationTest, AServerOnAnotherComputerNeedsVerifiedTlsUnlessTheUrlLowersIt) {
    struct Case {
        const char* url;
        const char* mode;  // as the connection asks for it; "": libpq's default
        bool unverified;
    };
    const std::vector<Case> cases{
        {"postgresql://bancada@db.fabrica/hist", "verify-full", false},
        {"postgresql://bancada@db.fabrica/hist?sslmode=require", "require", true},
        {"postgresql://bancada@db.fabrica/hist?sslmode=prefer", "prefer", true},
        {"postgresql://bancada@10.0.0.7/hist?sslmode=disable", "disable", true},
        {"postgresql://bancada@localhost/hist", "", false},
        {"postgresql://bancada@127.0.0.1/hist", "", false},
        {"postgresql://bancada@[::1]/hist", "", false},
        {"postgresql://bancada@127.0.0.1/hist?sslmode=disable", "disable", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const ParsedServerUrl parsed = parseServerUrl(QString::fromUtf8(c.url));
        ASSERT_TRUE(parsed.address.has_value()) << parsed.problem.toStdString();
        EXPECT_EQ(parsed.address->sslMode(), QString::fromUtf8(c.mode));
        // Only the presence of a notice is compared, not its text.
        EXPECT_EQ(!parsed.address->unverifiedNotice().isEmpty(), c.unverified);
    }

    QTemporaryDir dir;
    const QString settingsPath = dir.filePath(QStringLiteral("qlx4200-toolkit.conf"));
    {
        // QSettings writes to disk at the latest when it is destroyed, so the block must end
        // before configuredServerUrl reads the file.
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("history/sslrootcert"), QStringLiteral("/etc/qlx/ca.pem"));
        // The space in the file name is deliberate. The path travels inside the URL that
        // configuredServerUrl returns, so it must be encoded there and decoded again by
        // parseServerUrl.
        settings.setValue(QStringLiteral("history/sslcert"),
                          QStringLiteral("/etc/qlx/bancada 1.crt"));
        settings.setValue(QStringLiteral("history/sslkey"), QStringLiteral("/etc/qlx/bancada.key"));
    }
    // The URL's own file wins over the settings file's.
    const ParsedServerUrl configured = parseServerUrl(configuredServerUrl(
        {QStringLiteral("postgresql://bancada@db.fabrica/hist?sslrootcert=/srv/ca.pem"), QString(),
         settingsPath}));
    ASSERT_TRUE(configured.address.has_value()) << configured.problem.toStdString();
    EXPECT_EQ(configured.address->tls.rootCertificate, QStringLiteral("/srv/ca.pem"));
    EXPECT_EQ(configured.address->tls.certificate, QStringLiteral("/etc/qlx/bancada 1.crt"));
    EXPECT_EQ(configured.address->tls.key, QStringLiteral("/etc/qlx/bancada.key"));
}

TEST(HistoryLocationTest, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheSettingsFile) {
    QTemporaryDir dir;
    const QString settingsPath = dir.filePath(QStringLiteral("qlx4200-toolkit.conf"));
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("history/url"), QStringLiteral("postgresql://c/db"));
    }
    const QString a = QStringLiteral("postgresql://a/db");
    const QString b = QStringLiteral("postgresql://b/db");
    // The sources are removed one at a time from the strongest, so each step shows which one takes
    // over. A settings file that does not exist counts as no server configured, not as an error.
    EXPECT_EQ(configuredServerUrl({a, b, settingsPath}), a);
    EXPECT_EQ(configuredServerUrl({QString(), b, settingsPath}), b);
    EXPECT_EQ(configuredServerUrl({QString(), QString(), settingsPath}),
              QStringLiteral("postgresql://c/db"));
    EXPECT_EQ(configuredServerUrl({QString(), QString(), dir.filePath(QStringLiteral("none"))}),
              QString());
}

// The starting configuration of the capture tests, with values for input, output, offset, range,
// error signal, name and sampling time. A type J input is shown with one decimal, which is why the
// expected texts read "1.0" and "2.5".
FieldValues typeJBoard() {
    FieldValues values;
    values[BoardField::input] = enumIndex(ListaIndicesDeEntrada::tipoJ);
    values[BoardField::output] = enumIndex(ListaIndicesDeSaida::v0_10);
    values[BoardField::offset] = 1.0;
    values[BoardField::rangeMinimum] = -10.0;
    values[BoardField::rangeMaximum] = 250.0;
    values[BoardField::errorSignal] = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima);
    values[BoardField::name] = QStringLiteral("Forno");
    values[BoardField::samplingTime] = integer{5};
    return values;
}

// Goes through what can follow the sending of one field: the acknowledgement, the verifying read,
// and how both end up in the record. The plan is always an offset from 1.0 to 2.5, and only the
// replies change.
TEST(HistoryCaptureTest, AVerifiedWriteBecomesAnAcknowledgementAReadBackAndAVerdictPerField) {
    struct Case {
        const char* what;
        WriteAck ack;
        std::optional<double> heldAfter;  // the offset the verifying read finds; nullopt: failed
        bool recorded;
        const char* readBackShown;  // nullptr: not read back
        bool verified;
        const char* asLeftShown;
    };
    // When the read succeeds, the value read decides both the verdict and the as-left text,
    // whatever the acknowledgement said. When it fails, the acknowledgement decides what was left:
    // 2.5 if the board confirmed, otherwise the 1.0 found before. Such a field is never verified.
    const std::vector<Case> cases{
        {"acknowledged and held", WriteAck::acknowledged, 2.5, true, "2.5", true, "2.5"},
        {"acknowledged, old value kept", WriteAck::acknowledged, 1.0, true, "1.0", false, "1.0"},
        {"refused, another value", WriteAck::notAcknowledged, 7.0, true, "7.0", false, "7.0"},
        {"acknowledged, read failed", WriteAck::acknowledged, std::nullopt, true, nullptr, false,
         "2.5"},
        {"refused, read failed", WriteAck::notAcknowledged, std::nullopt, true, nullptr, false,
         "1.0"},
        // Kept, and said to be not sent: its read-back shows only what the board kept.
        {"stopped before it went out", WriteAck::notSent, 1.0, true, "1.0", false, "1.0"},
    };
    const FieldValues found = typeJBoard();
    ConfigSendPlan plan;
    plan.of(BoardField::offset) = 2.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigSaveReplies replies;
        replies.acks.writes.at(fieldIndex(BoardField::offset)) = c.ack;
        // A payload exists only for what went out. For the unsent row the record must still say
        // which value was intended, so the sent texts checked below are the same for all rows.
        if (c.ack != WriteAck::notSent) {
            replies.acks.payloads.at(fieldIndex(BoardField::offset)) =
                encodeFieldPayload(BoardField::offset, 2.5);
        }
        // Leaving readBack unset is how a failed verifying read is represented. Otherwise the
        // board is read as the one found, with only the offset replaced.
        if (c.heldAfter) {
            FieldValues held = found;
            held[BoardField::offset] = *c.heldAfter;
            replies.readBack = readBackOf(held);
        }
        const ConfigWriteOutcome outcome = judgeConfigWrite(plan, replies, found, 1);
        const WriteRecord record =
            describeWrite(outcome, {QStringLiteral("SN9"), QStringLiteral("0102"), {}}, {});
        EXPECT_EQ(record.board.serialNumber, QStringLiteral("SN9"));
        EXPECT_EQ(record.board.hardwareVersion, QStringLiteral("0102"));
        EXPECT_EQ(record.asFound.at(fieldIndex(BoardField::offset)).shown, QStringLiteral("1.0"));
        EXPECT_EQ(record.asLeft.at(fieldIndex(BoardField::offset)).shown,
                  QString::fromUtf8(c.asLeftShown));
        // The name was not part of the plan, yet it appears in the as-left configuration, which
        // describes the whole board and not just the fields written.
        EXPECT_EQ(record.asLeft.at(fieldIndex(BoardField::name)).shown, QStringLiteral("Forno"));
        EXPECT_TRUE(record.profileName.isEmpty());
        ASSERT_EQ(record.fields.size(), c.recorded ? 1 : 0);
        if (!c.recorded) {
            continue;
        }
        const FieldWrite& write = record.fields.first();
        EXPECT_EQ(write.field, BoardField::offset);
        EXPECT_EQ(write.before.wire, QStringLiteral("3F800000"));
        // 2.5 is 1.25 times 2, so it has the fraction bits of 1.25 with the exponent one higher:
        // 40000000 plus 00200000 gives 40200000. In the same way 1.0 is 3F800000.
        EXPECT_EQ(write.sent.wire, QStringLiteral("40200000"));
        EXPECT_EQ(write.sent.shown, QStringLiteral("2.5"));
        EXPECT_EQ(write.acknowledged, c.ack == WriteAck::acknowledged);
        EXPECT_EQ(write.verified, c.verified);
        EXPECT_EQ(write.notSent, c.ack == WriteAck::notSent);
        // Compares two conditions, so it fails both when an unsent field lacks this verdict and
        // when a sent field gets it.
        EXPECT_EQ(verdictText(write) == QStringLiteral("não enviado"), c.ack == WriteAck::notSent);
        ASSERT_EQ(write.readBack.has_value(), c.readBackShown != nullptr);
        if (write.readBack) {
            EXPECT_EQ(write.readBack->shown, QString::fromUtf8(c.readBackShown));
        }
    }
}

// Records what it is handed, as the history would keep it.
class KeptWrites : public WriteRecorder {
  public:
    // Reports success with a fixed uuid, so the tests see what recordWrite hands over without a
    // database behind it.
    RecordResult record(const WriteRecord& write) override {
        writes.append(write);
        return {true, {}, QStringLiteral("uuid"), {}};
    }
    QList<WriteRecord> writes;
};

// Two calls share one recorder: the first changes the name and is kept, the second has nothing to
// send. The count staying at 1 after the second shows that it never reached the recorder.
TEST(HistoryCaptureTest, AProfilesWriteIsStampedWithItsFileAndAWriteThatSentNothingIsNotKept) {
    const FieldValues found = typeJBoard();
    // The origin comes from the path and the bytes of the file. Only the file name is kept in the
    // record, without the folder, and the digest is taken from the bytes passed here, so nothing
    // is read from disk.
    const ProfileOrigin profile = profileOrigin(QStringLiteral("/perfis/forno.json"), "{}");
    ConfigSendPlan plan;
    plan.of(BoardField::name) = QStringLiteral("Caldeira");
    ConfigSaveReplies replies;
    replies.acks.writes.at(fieldIndex(BoardField::name)) = WriteAck::acknowledged;
    replies.acks.payloads.at(fieldIndex(BoardField::name)) = QStringLiteral("Caldeira");
    FieldValues held = found;
    held[BoardField::name] = QStringLiteral("Caldeira");
    replies.readBack = readBackOf(held);
    KeptWrites kept;
    WriteSource source{QStringLiteral("qlx4200-cli"), profile, QStringLiteral("verificação-1")};
    source.operatorName = QStringLiteral("Ana");
    source.workOrder = QStringLiteral("4711");
    source.reason = QStringLiteral("Troca do sensor");
    const RecordResult result = recordWrite(
        &kept, source, judgeConfigWrite(plan, replies, found, 1), {QStringLiteral("SN9"), {}, {}});
    EXPECT_TRUE(result.kept);
    ASSERT_EQ(kept.writes.size(), 1);
    const WriteRecord& write = kept.writes.first();
    EXPECT_EQ(write.profileName, QStringLiteral("forno.json"));
    // The SHA-256 of "{}".
    EXPECT_EQ(write.profileSha256,
              QStringLiteral("44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a"));
    EXPECT_EQ(write.tool, QStringLiteral("qlx4200-cli"));
    EXPECT_EQ(write.checkUuid, QStringLiteral("verificação-1"));  // the check it corrected after
    // Who wrote, for which work order and why, as the source names them.
    EXPECT_EQ(write.operatorName, QStringLiteral("Ana"));
    EXPECT_EQ(write.workOrder, QStringLiteral("4711"));
    EXPECT_EQ(write.reason, QStringLiteral("Troca do sensor"));
    // Station and time are not given by the test: recordWrite adds them, so only their presence
    // can be checked.
    EXPECT_FALSE(write.station.isEmpty());
    EXPECT_TRUE(write.time.isValid());
    ASSERT_EQ(write.fields.size(), 1);
    EXPECT_TRUE(write.fields.first().verified);

    // A board that held the profile already: verified without a write, and nothing recorded.
    ConfigSaveReplies verifiedOnly;
    // No acknowledgements and an empty plan, but a successful read: the board was checked and
    // nothing was sent.
    verifiedOnly.readBack = readBackOf(found);
    const RecordResult nothing =
        recordWrite(&kept, {QStringLiteral("qlx4200-toolkit"), profile},
                    judgeConfigWrite({}, verifiedOnly, found, 1), {QStringLiteral("SN9"), {}, {}});
    // Not kept together with an empty problem means there was nothing to keep. A caller must look
    // at the problem as well, since kept alone does not tell this from a failure.
    EXPECT_FALSE(nothing.kept);
    EXPECT_TRUE(nothing.problem.isEmpty());
    EXPECT_EQ(kept.writes.size(), 1);
}

// The configurations kept are the board's own digits, rounded only where shown: an offset of
// 1.25 on a sensor shown with one decimal is kept as 3FA00000 (shown 1.3) as found and as left,
// and restoring what was found writes those digits back.
TEST(HistoryCaptureTest, TheConfigurationsKeptAreTheBoardsOwnDigits) {
    FieldValues found = typeJBoard();  // a J thermocouple: one decimal
    found[BoardField::offset] = 1.3;   // 1.25 as shown
    // Two versions of the same board: found holds the offset as rounded for display, and held
    // holds the digits the board really has.
    FieldValues held = found;
    held[BoardField::offset] = 1.25;
    ConfigSendPlan plan;
    plan.of(BoardField::name) = QStringLiteral("Caldeira");
    ConfigSaveReplies replies;
    replies.acks.writes.at(fieldIndex(BoardField::name)) = WriteAck::acknowledged;
    replies.acks.payloads.at(fieldIndex(BoardField::name)) = QStringLiteral("Caldeira");
    FieldValues left = held;
    left[BoardField::name] = QStringLiteral("Caldeira");
    replies.readBack = readBackOf(left);
    ConfigWriteOutcome outcome = judgeConfigWrite(plan, replies, found, 1);
    // Gives the outcome the unrounded configuration. Taken from found alone, the as-found offset
    // would be stored as the pattern of 1.3, 3FA66666, a value the board never held.
    outcome.asFoundHeld = held;

    StoredWrite stored;
    stored.uuid = QStringLiteral("w-1");
    stored.record = describeWrite(outcome, {QStringLiteral("SN9"), {}, {}}, {});
    // The two texts differ in precision on purpose: the wire text keeps 1.25 exactly, and the
    // shown text is rounded to the sensor's one decimal.
    const ValueTexts kept{QStringLiteral("3FA00000"), QStringLiteral("1.3")};
    EXPECT_EQ(stored.record.asFound.at(fieldIndex(BoardField::offset)), kept);
    EXPECT_EQ(stored.record.asLeft.at(fieldIndex(BoardField::offset)), kept);
    EXPECT_EQ(stored.record.asLeft.at(fieldIndex(BoardField::samplingTime)).wire,
              QStringLiteral("5"));

    const std::optional<ConfigProfile> restore = asFoundProfile(stored);
    ASSERT_TRUE(restore.has_value());
    // Exact comparison is sound here because 1.25 has an exact binary form. Getting 1.3 would mean
    // that the profile was built from the shown text instead of the wire text.
    EXPECT_EQ(std::get<double>(restore->values[BoardField::offset]), 1.25);
    consoleLinesOf([&] {
        EXPECT_EQ(encodeFieldPayload(BoardField::offset, restore->values[BoardField::offset]),
                  QStringLiteral("3FA00000"));
    });
}

// Sends a configuration through its texts, to JSON, and back to values, the way a stored one
// returns, and then checks that a single unreadable field makes the whole configuration unusable.
TEST(HistoryTextsTest, AConfigurationsWireTextsGiveItsValuesBack) {
    FieldValues values;
    values[BoardField::input] = integer{3};
    values[BoardField::output] = integer{2};
    values[BoardField::offset] = 0.1;
    values[BoardField::rangeMinimum] = -50.0;
    values[BoardField::rangeMaximum] = 1200.0;
    values[BoardField::errorSignal] = integer{1};
    values[BoardField::name] = QStringLiteral("Forno 2");
    values[BoardField::samplingTime] = integer{5};
    const std::optional<FieldValues> back =
        valuesOfWireTexts(configurationFromJson(configurationJson(configurationTexts(values))));
    ASSERT_TRUE(back.has_value());
    for (const BoardField field : kAllBoardFields) {
        // Compared with valuesDiffer and not with ==, because 0.1 has no exact binary form and its
        // 32-bit pattern does not give back the same double.
        EXPECT_FALSE(valuesDiffer((*back)[field], values[field])) << fieldIndex(field);
    }
    ConfigurationTexts broken = configurationTexts(values);
    // Only one field is damaged and the result is still empty, so a caller never gets a
    // configuration with some of its values missing.
    broken.at(fieldIndex(BoardField::errorSignal)).wire = QStringLiteral("?");
    EXPECT_FALSE(valuesOfWireTexts(broken).has_value());
}

}  // namespace
}  // namespace qlx::history
