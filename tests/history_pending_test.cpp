// The local history when its file cannot take a write now: the side journal that keeps the write
// until the next open takes it in, the reasons told, and the files private to the user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "history.h"
#include "history_database.h"
#include "history_texts.h"
#include "pending_writes.h"
#include "tiny_disk.h"
#include "write_capture.h"

namespace qlx::history {
namespace {

// A short wait for a busy file: the production wait is seconds.
constexpr std::chrono::milliseconds kTestBusyTimeout{50};

// One field is written: offset goes from 0.5 to 1.25, acknowledged, read back and verified, so the
// write makes a single entry. Only the minute and the serial vary; the minute must stay within 0
// to 59 for QTime to be valid, and it sets the order the writes are listed in.
WriteRecord offsetWrite(const QString& serial, int minute) {
    WriteRecord write;
    write.time = QDateTime(QDate(2026, 3, 1), QTime(10, minute), Qt::UTC);
    write.station = QStringLiteral("bancada-1");
    write.user = QStringLiteral("ana");
    write.tool = QStringLiteral("qlx4200-cli");
    write.toolVersion = QStringLiteral("1.2.3");
    write.board = {serial, QStringLiteral("0102"), QStringLiteral("0304")};
    FieldValues found;
    found[BoardField::offset] = 0.5;
    FieldValues left = found;
    left[BoardField::offset] = 1.25;
    write.asFound = configurationTexts(found);
    write.asLeft = configurationTexts(left);
    FieldWrite offset;
    offset.field = BoardField::offset;
    offset.before = valueTexts(BoardField::offset, 0.5);
    offset.sent = valueTexts(BoardField::offset, 1.25);
    offset.acknowledged = true;
    offset.readBack = offset.sent;
    offset.verified = true;
    write.fields = {offset};
    return write;
}

// The entry's identifier is derived from the write's, so a test can tell whether the identifiers
// of the journal were kept or new ones were made on the way in.
StoredWrite storedWrite(const QString& uuid, const QString& serial) {
    return {uuid, {uuid + QStringLiteral("-e")}, offsetWrite(serial, 0), false};
}

// Only the permission bits are kept, so 0600 compares equal whatever the file type. A path that
// cannot be read gives -1, which no expected mode equals: a missing file fails the check as well.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0
               ? static_cast<int>(info.st_mode & 0777)
               : -1;
}

// A second connection, as another program writing the same file would have.
class OtherConnection {
  public:
    // A named connection leaves the default one alone. The local handle goes away when the
    // constructor ends, so no copy is still in use when the destructor removes the name.
    explicit OtherConnection(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    // Closing comes before removing, and the temporary handle dies with its own statement: Qt
    // warns and leaves queries broken when a connection is removed while a handle still refers to
    // it. Closing also rolls back an open transaction, which frees the lock.
    ~OtherConnection() {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    OtherConnection(OtherConnection&&) = delete;
    OtherConnection& operator=(OtherConnection&&) = delete;

    void run(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
    }

  private:
    // The name is fixed, so only one object of this class may live at a time; a second would
    // replace the first one's connection under it.
    inline static const QString kName = QStringLiteral("other-program");
};

// WriteOnly truncates, so whatever the file held is replaced by 4096 bytes that lack the SQLite
// header.
QString makeDamaged(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    return path;
}

// Sets the process's umask for its lifetime, and gives the one before back however the test ends.
class UmaskScope {
  public:
    // The mask belongs to the whole process, not to a thread or a test, so one left behind would
    // change the modes of files that later tests create.
    explicit UmaskScope(mode_t mask) : before_(::umask(mask)) {}
    ~UmaskScope() { ::umask(before_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    UmaskScope(UmaskScope&&) = delete;
    UmaskScope& operator=(UmaskScope&&) = delete;

  private:
    mode_t before_;
};

// Each test gets its own fixture object, and with it a new folder. The folder is declared first
// because the path beside it is built from it during initialization.
class HistoryPendingTest : public ::testing::Test {
  protected:
    HistoryOptions options() const { return {path, QString(), {}, {}, false, kTestBusyTimeout}; }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("historico.sqlite"));
    QString pendingPath = path + QStringLiteral(".pendentes");
};

// Each case runs the same round: store one write, spoil the file, record two that must go to the
// journal, repair, record a third, and find all three in the file without reopening History by
// hand.
TEST_F(HistoryPendingTest, AWriteTheFileCannotTakeNowWaitsBesideItAndGoesInAtTheNextOpen) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;   // the file already holds one write
        std::function<void(const QString&)> repair;  // what the user or another program does
        const char* reason;
    };
    // The lock has to outlive the spoil step and end in the repair step, so the connection is held
    // here, where both lambdas reach it by reference.
    std::unique_ptr<OtherConnection> other;
    const std::vector<Case> cases{
        {"another program writing",
         [&other](const QString& file) {
             other = std::make_unique<OtherConnection>(file);
             // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything;
             // others can still read but get a busy error on writing until this transaction ends.
             other->run(QStringLiteral("BEGIN IMMEDIATE"));
         },
         [&other](const QString&) { other.reset(); }, "outro programa está gravando"},
        {"a damaged file", [](const QString& file) { makeDamaged(file); },
         [](const QString& file) { QFile::remove(file); }, "está corrompido"},
        {"a newer schema",
         [](const QString& file) {
             // The temporary connection closes at the end of the statement, so nothing but the
             // version number stands in the way of the history.
             OtherConnection(file).run(
                 QStringLiteral("UPDATE history_schema_version SET version = 99"));
         },
         [](const QString& file) {
             OtherConnection(file).run(
                 QStringLiteral("UPDATE history_schema_version SET version = %1")
                     .arg(kSchemaVersion));
         },
         "esquema 99, mais novo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file for each case, named after it, keeps the journal and the damage of one case out
        // of the next.
        const QString file = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".sqlite"));
        const QString pending = file + QStringLiteral(".pendentes");
        {
            // This object is gone before the file is spoiled, so the file already has its schema
            // and a stored write, and no connection of the history itself is in the way.
            History before({file, QString(), {}, {}, false, kTestBusyTimeout});
            const RecordResult first = before.record(offsetWrite(QStringLiteral("SN0"), 0));
            ASSERT_TRUE(first.kept) << first.problem.toStdString();
        }
        c.spoil(file);
        History history({file, QString(), {}, {}, false, kTestBusyTimeout});
        QStringList waiting;
        // Two writes are needed to show that a second one joins the first in the journal and that
        // their order survives.
        for (int minute = 1; minute <= 2; ++minute) {
            const RecordResult result = history.record(offsetWrite(QStringLiteral("SN1"), minute));
            EXPECT_FALSE(result.kept);
            EXPECT_EQ(result.pendingPath, pending);
            const QString warning = notKeptWarning(result);
            EXPECT_TRUE(warning.contains(QStringLiteral("não entrou no histórico agora")))
                << warning.toStdString();
            EXPECT_TRUE(warning.contains(pending)) << warning.toStdString();
            EXPECT_TRUE(warning.contains(QString::fromUtf8(c.reason))) << warning.toStdString();
            // Both sides are booleans, so the word for damage must be present in the damaged case
            // and absent in the other two; a busy file called damaged would fail here.
            EXPECT_EQ(warning.contains(QStringLiteral("corrompido")),
                      QString::fromUtf8(c.reason).contains(QStringLiteral("corrompido")))
                << warning.toStdString();
            // The identifier is handed out even when the write is not kept, and it is the one the
            // write must carry once it is taken in.
            waiting << result.writeUuid;
        }
        EXPECT_EQ(modeOf(pending), 0600);

        c.repair(file);
        // The same History object recovers by itself: this record finds the file usable, takes the
        // journal in and removes it. In the damaged case the file was deleted, so it is also made
        // anew.
        const RecordResult after = history.record(offsetWrite(QStringLiteral("SN1"), 3));
        ASSERT_TRUE(after.kept) << after.problem.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pending));
        QString problem;
        // The serial filter leaves out SN0, stored before the damage, so the count is the same in
        // every case: two that waited and one recorded after the repair.
        const QList<StoredWrite> writes =
            history.writes({QStringLiteral("SN1"), {}, 0, {}, true}, &problem);
        ASSERT_EQ(writes.size(), 3) << problem.toStdString();
        // The newest comes first: minute 3, then the waiting writes of minutes 2 and 1.
        EXPECT_EQ(writes.at(0).uuid, after.writeUuid);
        EXPECT_EQ(writes.at(1).uuid, waiting.at(1));
        EXPECT_EQ(writes.at(2).uuid, waiting.at(0));
        EXPECT_EQ(writes.at(2).record.fields.size(), 1);
        EXPECT_EQ(writes.at(2).record.fields.first().readBack->shown, QStringLiteral("1.25"));

        // The sender forwards what was taken in as any other write.
        HistoryDatabase local;
        ASSERT_EQ(local.openLocal(file), QString());
        // Each write has one field and so one entry: the three for SN1 give 3. Where the first
        // file survived, SN0 can add a fourth, hence the lower bound instead of an exact number.
        EXPECT_GE(local.waitingEntries(), 3);
    }
}

TEST_F(HistoryPendingTest, TakingTheJournalInStoresEachWriteOnceAndLeavesATornLineOut) {
    PendingWrites pending(path);
    const StoredWrite a =
        storedWrite(QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001"), QStringLiteral("SN-A"));
    const StoredWrite b =
        storedWrite(QStringLiteral("b2b2b2b2-0000-4000-8000-000000000002"), QStringLiteral("SN-B"));
    ASSERT_EQ(pending.append(a), QString());
    ASSERT_EQ(pending.append(a), QString());  // taken in once, through its UUID
    {
        // A crash in the middle of an append: the line stops half-way.
        QFile file(pending.path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // No newline ends this piece, so the append that follows must not let its own line run
        // into it, or the write of SN-B would be lost with the torn one.
        file.write("QLXP1 0123 {\"uuid\":\"c3");
    }
    ASSERT_EQ(pending.append(b), QString());
    {
        QFile file(pending.path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("QLXP1 4567 {\"uui");  // torn again, at the very end
    }

    // Opening is enough to take the journal in; no record call is needed. The torn pieces neither
    // stop the whole lines nor show up as a problem of the local file.
    History history({path, QString(), {}, {}, false, kTestBusyTimeout});
    EXPECT_EQ(history.localProblem(), QString());
    EXPECT_FALSE(pending.waiting());
    QString problem;
    const QList<StoredWrite> writes = history.writes({}, &problem);
    // Five pieces were in the journal: a twice, b once and two torn ones. Only the two distinct
    // identifiers become writes.
    ASSERT_EQ(writes.size(), 2) << problem.toStdString();
    QStringList uuids;
    for (const StoredWrite& write : writes) {
        uuids << write.uuid;
        EXPECT_EQ(write.entryUuids, QStringList{write.uuid + QStringLiteral("-e")});
    }
    // Both writes carry the same time, so the test does not lean on their listed order and sorts
    // the identifiers before comparing.
    uuids.sort();
    EXPECT_EQ(uuids, (QStringList{a.uuid, b.uuid}));

    // Taken in again (a crash before the journal went away): still once each.
    ASSERT_EQ(pending.append(b), QString());
    // The first History is still open here, so the second takes the journal in beside a live
    // connection to the same file.
    History again({path, QString(), {}, {}, false, kTestBusyTimeout});
    EXPECT_EQ(again.writes({}, &problem).size(), 2);
}

// SQLite follows the /proc/<pid>/root link a held tiny disk is reached through, so the history
// runs inside the tiny disk's own process and tells what it saw by its exit code.
TEST_F(HistoryPendingTest, AFullOrReadOnlyDiskIsNamedAsSuchAndNeverAsADamagedFile) {
    struct Case {
        const char* name;
        TinyDiskState state;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"full", TinyDiskState::full, "está cheio"},
        {"read-only", TinyDiskState::readOnly, "somente para leitura"},
    };
    // These values travel as a process exit code, so the enum is unscoped and its first value, the
    // success, is 0. A failure prints its number: 2, for instance, means that the reason was
    // missing.
    enum Seen { asExpected, kept, reasonMissing, calledDamaged, notSaidLoudly };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TinyDiskRun run = runOnTinyDisk(c.state, {}, [&c](const std::string& folder) {
            History history({QString::fromStdString(folder) + QStringLiteral("/historico.sqlite"),
                             QString(),
                             {},
                             {},
                             false,
                             kTestBusyTimeout});
            const RecordResult result = history.record(offsetWrite(QStringLiteral("SN1"), 0));
            const QString warning = notKeptWarning(result);
            // The exit code can carry only a number, so the text goes to stderr for whoever reads
            // a failed run.
            std::fprintf(stderr, "%s\n", qPrintable(warning));
            // The checks run in order and the first that fails decides the code, so a kept write
            // is told before anything about the wording.
            if (result.kept) {
                return int{kept};
            }
            if (!warning.contains(QString::fromUtf8(c.reason))) {
                return int{reasonMissing};
            }
            if (warning.contains(QStringLiteral("corrompido"))) {
                return int{calledDamaged};
            }
            // Nowhere to keep it either: said loudly.
            return warning.contains(QStringLiteral("NÃO está no histórico")) ? int{asExpected}
                                                                             : int{notSaidLoudly};
        });
        QLX_REQUIRE_TINY_DISK(run);
        EXPECT_EQ(run.exitCode, asExpected);
    }
}

TEST_F(HistoryPendingTest, TheDataFolderAndTheHistoryFilesAreTheUsersAlone) {
    // Under the usual mask 022 a plain creation gives 0755 for a folder and 0644 for a file, so
    // 0700 and 0600 can only come from the history's own care.
    const UmaskScope usual(022);
    const QString folder = dir.filePath(QStringLiteral("dados"));
    const QString file = folder + QStringLiteral("/historico.sqlite");
    {
        History history({file, QString(), {}, {}, false, kTestBusyTimeout});
        ASSERT_TRUE(history.record(offsetWrite(QStringLiteral("SN1"), 0)).kept);
        EXPECT_EQ(modeOf(folder), 0700);
        // The -wal and -shm files exist while a connection is open, so they are checked before the
        // History goes away.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            EXPECT_EQ(modeOf(file + suffix), 0600) << suffix.toStdString();
        }
    }

    // An older version's folder and files, open to everyone, are closed on the next open.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    // In Qt's hexadecimal flags the digits stand for owner, user, group and others, so 0x7755 is
    // mode 0755. A companion file that is already gone just makes chmod fail, which does no harm
    // here.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        ::chmod(QFile::encodeName(file + suffix).constData(), 0644);
    }
    OtherConnection other(file);  // keeps -wal and -shm there
    // Opening alone does not touch the database; the first read makes SQLite create the two
    // companion files, with the permissions of the main file, now 0644.
    other.run(QStringLiteral("SELECT COUNT(*) FROM history_writes"));
    // This proves the starting point: without an open folder here, the 0700 below would say
    // nothing about the closing.
    ASSERT_EQ(modeOf(folder), 0755);
    History history({file, QString(), {}, {}, false, kTestBusyTimeout});
    EXPECT_EQ(history.localProblem(), QString());
    EXPECT_EQ(modeOf(folder), 0700);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        EXPECT_EQ(modeOf(file + suffix), 0600) << suffix.toStdString();
    }
}

}  // namespace
}  // namespace qlx::history
