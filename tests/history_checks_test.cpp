// The measurement checks in the local history: each kept as it was filed and found again, a file
// of the schema before them migrated with its writes, the side journal keeping a check the file
// cannot take now, and a simulated board's checks kept apart.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "history.h"
#include "history_check_rows.h"
#include "history_database.h"
#include "history_location.h"
#include "history_rows.h"
#include "history_texts.h"
#include "measurement_check_json.h"
#include "sample_check.h"
#include "stored_check.h"

namespace qlx::history {
namespace {

// One test holds the file's write lock while the history tries to write, so this bounds how long
// each attempt waits before it gives up.
constexpr std::chrono::milliseconds kTestBusyTimeout{50};

// Fixed and in UTC, so the expected order and dates do not hang on the clock or time zone of the
// machine. The time has milliseconds that are not zero.
const QDateTime kMorning(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);

// QJsonObject keeps its keys sorted, so two equal objects give the same compact bytes whatever
// order they were filled in. That is what lets the tests compare whole texts.
QByteArray jsonText(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The offset correction an as-found check led to.
WriteRecord correctionWrite(const MeasurementCheck& asFound) {
    WriteRecord write;
    write.time = asFound.ended.addSecs(30);
    // Station, user and board come from the check itself, so the write and the check it followed
    // agree on who worked on which board.
    write.station = asFound.station;
    write.user = asFound.operatorName;
    write.tool = QStringLiteral("qlx4200-cli");
    write.toolVersion = asFound.toolVersion;
    write.board = {asFound.serialNumber, asFound.hardwareVersion, asFound.firmwareVersion};
    write.asFound = configurationTexts(asFound.configuration);
    write.asLeft = write.asFound;
    FieldWrite offset;
    offset.field = BoardField::offset;
    offset.before = valueTexts(BoardField::offset, 0.5);
    offset.sent = valueTexts(BoardField::offset, -0.25);
    offset.acknowledged = true;
    // What was read back equals what was sent, as a verified field needs. Before is 0.5 and sent
    // is -0.25, so a mix-up of the two texts would show.
    offset.readBack = offset.sent;
    offset.verified = true;
    FieldWrite held = offset;  // planned, but a stop came first
    held.field = BoardField::name;
    held.before = valueTexts(BoardField::name, QStringLiteral("Forno"));
    held.sent = valueTexts(BoardField::name, QStringLiteral("Estufa"));
    // held began as a copy of offset, so each flag that says the value reached the board has to be
    // turned back here, and the read-back value emptied.
    held.notSent = true;
    held.acknowledged = false;
    held.readBack.reset();
    held.verified = false;
    // The order matters to the callers: the field that was sent is at index 0 and the one held
    // back at index 1, where the journal test looks for notSent.
    write.fields = {offset, held};
    write.checkUuid = asFound.uuid;
    return write;
}

// SQL on the file outside the history's code, as another program (or an older version) would.
class RawFile {
  public:
    // All instances use one connection name, and addDatabase replaces a connection of the same
    // name, so only one RawFile may live at a time. The check is an EXPECT because gtest's ASSERT
    // macros return from the function, which a constructor does not allow.
    explicit RawFile(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~RawFile() {
        // Passing false gets the connection without reopening it. The handle is a temporary that
        // ends with this statement, so none is left in use when removeDatabase runs, which Qt
        // requires.
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    // The destructor removes the connection by name, so a copy or a moved-from object would take
    // it away from the one still using it.
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    RawFile(RawFile&&) = delete;
    RawFile& operator=(RawFile&&) = delete;

    // The query lives only inside this call, so no statement is left active on the connection when
    // the destructor closes it. A failing statement marks the test failed and lets it go on.
    void run(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
    }
    // A failed query, an empty result and a NULL all come back as an empty string, so callers
    // compare with a text that is not empty and a failure shows as a mismatch.
    QString value(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        return query.exec(statement) && query.next() ? query.value(0).toString() : QString();
    }

  private:
    inline static const QString kName = QStringLiteral("raw-file");
};

class HistoryChecksTest : public ::testing::Test {
  protected:
    // Returned by value with no server and no simulated board. A test that needs either changes
    // its own copy, and the others keep the plain local history.
    HistoryOptions options() const { return {path, QString(), {}, {}, false, kTestBusyTimeout}; }

    // Removed with its contents when the fixture goes, so each test starts without a history file.
    // It must stay declared before path, whose initialiser uses it, because members are
    // initialised in declaration order.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("historico.sqlite"));
};

// A check and the correction it led to come back as they were filed: the check's JSON byte for
// byte, the write with the check it came from, in its JSON and its CSV's last column.
TEST_F(HistoryChecksTest, ACheckAndItsCorrectionAreReadBackAsTheyWereFiled) {
    History history(options());
    const MeasurementCheck asFound = sampleCheck(QStringLiteral("SN1"), kMorning, true);
    const RecordResult found = history.recordCheck(asFound);
    ASSERT_TRUE(found.kept) << found.problem.toStdString();
    // For a check, the result's writeUuid carries the check's own UUID, not one made by the
    // history.
    EXPECT_EQ(found.writeUuid, asFound.uuid);
    const RecordResult correction = history.record(correctionWrite(asFound));
    ASSERT_TRUE(correction.kept);
    // The as-left check names the correction by UUID, so the correction has to be recorded first.
    // This closes the chain of as-found check, write and as-left check.
    const MeasurementCheck asLeft = sampleAsLeft(asFound, correction.writeUuid);
    ASSERT_TRUE(history.recordCheck(asLeft).kept);
    const MeasurementCheck other = sampleCheck(QStringLiteral("SN2"), kMorning.addDays(1));
    ASSERT_TRUE(history.recordCheck(other).kept);

    QString problem;
    const QList<StoredCheck> all = history.checks({}, &problem);
    ASSERT_EQ(problem, QString());
    ASSERT_EQ(all.size(), 3);
    // The expected order is newest first: SN2's check of 3 March, then SN1's as-left check, then
    // the as-found check that began it all, which is the reverse of the filing order.
    const std::vector<const MeasurementCheck*> newestFirst{&other, &asLeft, &asFound};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The stored text and the check parsed from it are compared separately: the first shows
        // that the file kept the bytes, the second that reading them back loses no field that
        // checkJson writes.
        EXPECT_EQ(all.at(i).json.toUtf8(), jsonText(checkJson(*newestFirst.at(i))));
        EXPECT_EQ(jsonText(checkJson(all.at(i).check)), jsonText(checkJson(*newestFirst.at(i))));
        EXPECT_FALSE(all.at(i).simulated);
        EXPECT_FALSE(all.at(i).waiting) << "nothing waits without a server";
    }
    EXPECT_EQ(checksJson(all).at(1).toObject(), checkJson(asLeft));

    // SN1 has two checks on file, so this shows that the later one is chosen. It leads back to the
    // correction through correctionWriteUuid.
    const std::optional<MeasurementCheck> latest =
        history.latestCheck(QStringLiteral("SN1"), &problem);
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->uuid, asLeft.uuid);
    EXPECT_EQ(latest->correctionWriteUuid, correction.writeUuid);
    // A board with no checks gives no value and leaves problem empty, which is how a caller tells
    // "none on file" from a failed read.
    EXPECT_FALSE(history.latestCheck(QStringLiteral("SN9"), &problem).has_value());
    EXPECT_EQ(problem, QString());
    HistoryFilter sinceTomorrow;
    // The filter starts on 3 March, so both SN1 checks of 2 March drop out and only SN2's remains.
    sinceTomorrow.since = kMorning.date().addDays(1);
    EXPECT_EQ(history.checks(sinceTomorrow, &problem).size(), 1);

    const std::optional<StoredWrite> write = history.write(correction.writeUuid, &problem);
    ASSERT_TRUE(write.has_value()) << problem.toStdString();
    EXPECT_EQ(write->record.checkUuid, asFound.uuid);
    // The JSON has one entry per field of the write, not one per write: two fields give two
    // entries, the one never sent included, and each can name the check.
    const QJsonArray entries = historyJson({*write});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).toObject().value(QStringLiteral("checkUuid")).toString(), asFound.uuid);
    QByteArray streamed;
    // The array written piece by piece must hold the same entries as the one built whole. Both are
    // compared after parsing, so spacing may differ.
    HistoryJsonArray array(0);
    array.open(streamed);
    array.append(streamed, *write);
    array.close(streamed);
    EXPECT_EQ(QJsonDocument::fromJson(streamed).array(), entries);
    const QList<QByteArray> rows = historyCsv({*write}, CsvLineEnd::lf).split('\n');
    // One heading and one row per field make three. A line end after the last row would make split
    // return an empty fourth, so this also pins that there is none.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(
        rows.at(0).endsWith(",Placa simulada,UUID da verificação,Operador,Ordem de serviço,Motivo"))
        << rows.at(0).data();
    // The correction was built without operator, work order or reason, so the row ends in three
    // empty columns after the check's UUID. The "não" before it marks a board that is not
    // simulated.
    EXPECT_TRUE(rows.at(1).endsWith(",não," + asFound.uuid.toUtf8() + ",,,")) << rows.at(1).data();
}

// A file of the schema before the checks opens, gains their table and keeps every write as it was;
// one of a newer schema than this build's is refused and left as it is.
TEST_F(HistoryChecksTest, AFileOfTheSchemaBeforeChecksGainsThemAndKeepsItsWrites) {
    {
        RawFile older(path);
        // A file at version 3: no table for checks, and no column in history_writes for a check's
        // UUID. Its one write has two entries, e-3a sent and e-3b marked not_sent, so the
        // migration has both kinds to carry over. They run one by one because Qt's SQLite driver
        // takes one statement per exec.
        for (const char* statement :
             {"CREATE TABLE history_schema_version (version INTEGER NOT NULL)",
              "INSERT INTO history_schema_version VALUES (3)",
              "CREATE TABLE history_writes (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT "
              "NOT NULL UNIQUE, written_at TEXT NOT NULL, station TEXT NOT NULL, os_user TEXT "
              "NOT NULL, tool TEXT NOT NULL, tool_version TEXT NOT NULL, serial_number TEXT NOT "
              "NULL, hardware_version TEXT NOT NULL, firmware_version TEXT NOT NULL, "
              "profile_name TEXT NOT NULL DEFAULT '', profile_sha256 TEXT NOT NULL DEFAULT '', "
              "as_found TEXT NOT NULL, as_left TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0)",
              "CREATE TABLE history_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT "
              "NOT NULL UNIQUE, write_uuid TEXT NOT NULL REFERENCES history_writes(uuid), "
              "position INTEGER NOT NULL, field TEXT NOT NULL, before_wire TEXT NOT NULL, "
              "before_shown TEXT NOT NULL, sent_wire TEXT NOT NULL, sent_shown TEXT NOT NULL, "
              "acknowledged INTEGER NOT NULL, read_back_wire TEXT, read_back_shown TEXT, "
              "verified INTEGER NOT NULL, not_sent INTEGER NOT NULL DEFAULT 0)",
              "INSERT INTO history_writes (uuid, written_at, station, os_user, tool, "
              "tool_version, serial_number, hardware_version, firmware_version, profile_name, "
              "profile_sha256, as_found, as_left, sent) VALUES ('w-3', "
              "'2026-01-05T08:00:00.000Z', 's', 'u', 't', '1.0', 'SN-OLD', 'h', 'f', "
              "'forno.json', 'ab12', '{}', '{}', 1)",
              "INSERT INTO history_entries (uuid, write_uuid, position, field, before_wire, "
              "before_shown, sent_wire, sent_shown, acknowledged, verified, not_sent) VALUES "
              "('e-3a', 'w-3', 0, 'updateRate', '1', '1 s', '5', '5 s', 1, 0, 0), ('e-3b', "
              "'w-3', 1, 'offset', '0', '0.0', '40200000', '2.5', 0, 0, 1)"}) {
            older.run(QString::fromUtf8(statement));
        }
    }
    {
        // Opening the history is what migrates the file. The older connection was closed at the
        // end of the block above, so it cannot hold the file during the change.
        History history(options());
        ASSERT_EQ(history.localProblem(), QString());
        QString problem;
        const QList<StoredWrite> writes = history.writes({}, &problem);
        ASSERT_EQ(writes.size(), 1) << problem.toStdString();
        const WriteRecord& kept = writes.first().record;
        EXPECT_EQ(writes.first().uuid, QStringLiteral("w-3"));
        EXPECT_EQ(kept.profileName, QStringLiteral("forno.json"));
        // The old row had nowhere to keep a check's UUID, so it reads back as an empty string and
        // not as an error.
        EXPECT_EQ(kept.checkUuid, QString());
        ASSERT_EQ(kept.fields.size(), 2);
        EXPECT_EQ(writes.first().entryUuids,
                  QStringList({QStringLiteral("e-3a"), QStringLiteral("e-3b")}));
        EXPECT_FALSE(kept.fields.at(0).notSent);
        EXPECT_TRUE(kept.fields.at(1).notSent);
        // The migrated tables must also take new rows: a check and its correction for the same
        // board bring the file to one check and two writes.
        const MeasurementCheck check = sampleCheck(QStringLiteral("SN-OLD"), kMorning);
        ASSERT_TRUE(history.recordCheck(check).kept);
        ASSERT_TRUE(history.record(correctionWrite(check)).kept);
        EXPECT_EQ(history.checks({}, &problem).size(), 1);
        EXPECT_EQ(history.writes({}, &problem).size(), 2);
    }
    RawFile file(path);
    EXPECT_EQ(file.value(QStringLiteral("SELECT MAX(version) FROM history_schema_version")),
              QString::number(kSchemaVersion));
    // Pinned as a number because the steps below write 6 as the newer version and expect "o 5" in
    // the message. Raising the schema version means changing those texts too.
    EXPECT_EQ(kSchemaVersion, 5);
    file.run(QStringLiteral("UPDATE history_schema_version SET version = 6"));
    History newer(options());
    EXPECT_TRUE(newer.localProblem().contains(QStringLiteral("esquema 6, mais novo que o 5")))
        << newer.localProblem().toStdString();
    // The check filed before the version was raised is still there, so refusing the newer file did
    // not empty or rebuild its table.
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM history_checks")),
              QStringLiteral("1"));
}

// A check the file cannot take now waits whole in the side journal, beside a write of a
// correction, and both go in at the next open as they were filed.
TEST_F(HistoryChecksTest, ACheckTheFileCannotTakeNowWaitsInTheJournalAndGoesInAtTheNextOpen) {
    // spoil makes the file refuse writes and repair undoes exactly that, so the steps between them
    // can be the same for each cause.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> repair;
    };
    // Declared outside the lambdas, which capture it by reference, so the connection and its lock
    // last from spoil to repair.
    std::unique_ptr<RawFile> other;
    const std::vector<Case> cases{
        {"another program writing",
         [&] {
             other = std::make_unique<RawFile>(path);
             // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything, so
             // the history's writes run into the busy timeout. Closing the connection in repair
             // rolls the transaction back and frees the lock.
             other->run(QStringLiteral("BEGIN IMMEDIATE"));
         },
         [&] { other.reset(); }},
        {"a newer schema",
         [&] {
             // The RawFile is a temporary, so its connection is closed again by the end of the
             // statement. Here the version number refuses the write, not a lock.
             RawFile(path).run(QStringLiteral("UPDATE history_schema_version SET version = 9"));
         },
         [&] {
             RawFile(path).run(QStringLiteral("UPDATE history_schema_version SET version = %1")
                                   .arg(kSchemaVersion));
         }},
    };
    int day = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a new file, so the single check expected at the end cannot be one
        // left by the case before. In the first round there is nothing to remove.
        QFile::remove(path);
        // A short-lived History creates the file at the current schema and closes it before spoil
        // touches it.
        ASSERT_EQ(History(options()).localProblem(), QString());
        c.spoil();
        const MeasurementCheck check =
            sampleCheck(QStringLiteral("SN1"), kMorning.addDays(++day), true);
        QString writeUuid;
        {
            History history(options());
            const RecordResult result = history.recordCheck(check);
            // Not kept, yet not lost: the problem says why the file refused it, and pendingPath
            // names the journal beside the file where it waits under its own UUID.
            EXPECT_FALSE(result.kept);
            EXPECT_FALSE(result.problem.isEmpty());
            EXPECT_EQ(result.writeUuid, check.uuid);
            EXPECT_EQ(result.pendingPath, path + QStringLiteral(".pendentes"))
                << result.problem.toStdString();
            // The write takes the same way as the check. Its UUID is given out already now, so it
            // can be looked up after the next open.
            const RecordResult write = history.record(correctionWrite(check));
            EXPECT_FALSE(write.pendingPath.isEmpty());
            writeUuid = write.writeUuid;
        }
        c.repair();
        // The reopening itself moves the waiting records into the file. The journal must be gone
        // afterwards, or they would be taken in again at a later open.
        History history(options());
        ASSERT_EQ(history.localProblem(), QString());
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".pendentes")));
        QString problem;
        const QList<StoredCheck> checks = history.checks({}, &problem);
        ASSERT_EQ(checks.size(), 1) << problem.toStdString();
        EXPECT_EQ(checks.first().json.toUtf8(), jsonText(checkJson(check)));
        const std::optional<StoredWrite> write = history.write(writeUuid, &problem);
        ASSERT_TRUE(write.has_value()) << problem.toStdString();
        EXPECT_EQ(write->record.checkUuid, check.uuid);
        ASSERT_EQ(write->record.fields.size(), 2);
        EXPECT_TRUE(write->record.fields.at(1).notSent) << "a field never sent stays so";
    }
}

// A simulated board's check stays in the demonstration history, never waiting for a server, and
// the real history refuses one.
TEST_F(HistoryChecksTest, ASimulatedBoardsCheckStaysInTheDemonstrationHistory) {
    HistoryOptions simulated = options();
    // A server is set on purpose: sendsToServer() must then be false because the board is
    // simulated, not because there is nowhere to send.
    simulated.serverUrl = QStringLiteral("postgresql://bancada@127.0.0.1:1/historico");
    simulated.simulatedBoard = true;
    MeasurementCheck check = sampleCheck(QStringLiteral("SN1"), kMorning);
    {
        History demonstration(simulated);
        EXPECT_FALSE(demonstration.sendsToServer());
        ASSERT_TRUE(demonstration.recordCheck(check).kept);
        QString problem;
        const QList<StoredCheck> checks = demonstration.checks({}, &problem);
        ASSERT_EQ(checks.size(), 1) << problem.toStdString();
        EXPECT_TRUE(checks.first().simulated);
        EXPECT_TRUE(checks.first().check.simulatedBoard);
        EXPECT_TRUE(checkLines(checks).first().contains(QStringLiteral("SN1 (simulada)")));
    }
    HistoryDatabase demonstrationFile;
    // Opened directly, once the demonstration history has closed, to read its count of waiting
    // entries. Its path is derived from the real file's path, so the two histories sit in separate
    // files.
    ASSERT_EQ(demonstrationFile.openLocal(demonstrationDatabasePath(path)), QString());
    EXPECT_EQ(demonstrationFile.waitingEntries(), 0);
    demonstrationFile.close();

    History real(options());
    check.simulatedBoard = true;
    const RecordResult refused = real.recordCheck(check);
    EXPECT_FALSE(refused.kept);
    // A refusal is final, unlike a file that is busy: the check does not go to the journal, from
    // where the next open would bring it into the real history.
    EXPECT_TRUE(refused.pendingPath.isEmpty());
    EXPECT_TRUE(refused.problem.contains(QStringLiteral("placa simulada")));
    QString problem;
    // Zero covers both ways in: the check refused just now, and the one kept earlier in the
    // demonstration file.
    EXPECT_EQ(real.checks({}, &problem).size(), 0);
}

}  // namespace
}  // namespace qlx::history
