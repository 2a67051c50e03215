// The journal of a running recording: what is on disk while it runs, and how it reads back after
// the program stopped at any byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "csv_export.h"
#include "global_variables.h"
#include "leftover_journals.h"
#include "recording.h"
#include "recording_journal.h"
#include "tiny_disk.h"

namespace qlx {
namespace {

using Status = JournalReading::Status;

// A file has to begin with this header to be read as a journal. Other text in its place makes the
// file unreadable, while a header that is merely cut short makes it empty.
const QByteArray kHeaderLine = "Placa,Tempo,Indicacao,Retransmissao\r\n";

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// expected bytes fails without stopping the test here.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The two kinds of loss are kept apart: cutRow is an unfinished last row, damagedLines counts from
// the first line that cannot be a row to the end of the file. The defaults describe a file that
// lost nothing.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    CsvTable rows;  // the sample rows expected after the header
    Status status;
    bool cutRow = false;         // a last row without its line end was left out
    qsizetype damagedLines = 0;  // lines left out from the first damaged one on
};

// Gives the raw bytes of rows numbered from 1, so sampleLines(2) holds the times 9:5:1 and 9:5:2.
// It must stay in step with sampleRows, which gives the same rows as the reader should return
// them.
QByteArray sampleLines(int count) {
    QByteArray lines;
    for (int n = 1; n <= count; ++n) {
        lines += "QLX,9:5:" + QByteArray::number(n) + ",50.0,12.000\r\n";
    }
    return lines;
}

CsvTable sampleRows(int count) {
    CsvTable rows;
    for (int n = 1; n <= count; ++n) {
        rows.append({"QLX", QStringLiteral("9:5:%1").arg(n), "50.0", "12.000"});
    }
    return rows;
}

// Reading stops at the first damaged line, and sound rows after it are counted rather than kept.
// With three good rows, one of five fields and two more good ones, the table has 3 samples and
// damagedLines is 1 + 2 = 3.
TEST(RecordingJournalRead, WholeRowsBeforeAnyDamageAreKeptAndTheRestIsCounted) {
    // The name holds a comma, quotes and a line break, so a reader that split at every comma or CR
    // LF would break this one row into pieces. In the file the inner quotes are doubled.
    const QStringList named{QStringLiteral("Forno 1, \"A\"\r\nlinha 2"), "9:5:7", "50.0", "12.000"};
    const ReadCase cases[] = {
        {"two whole rows",
         kHeaderLine + "QLX,9:5:7,50.0,12.000\r\nQLX,9:5:8,Erro Sensor,Erro Sensor\r\n",
         {{"QLX", "9:5:7", "50.0", "12.000"}, {"QLX", "9:5:8", "Erro Sensor", "Erro Sensor"}},
         Status::rows},
        {"cut inside the last row",
         kHeaderLine + "QLX,9:5:7,50.0,12.000\r\nQLX,9:5:8,50.",
         {{"QLX", "9:5:7", "50.0", "12.000"}},
         Status::rows,
         true},
        {"cut between CR and LF",
         kHeaderLine + "QLX,9:5:7,50.0,12.000\r\nQLX,9:5:8,50.1,12.016\r",
         {{"QLX", "9:5:7", "50.0", "12.000"}},
         Status::rows,
         true},
        {"name with commas, quotes and a line break",
         kHeaderLine + "\"Forno 1, \"\"A\"\"\r\nlinha 2\",9:5:7,50.0,12.000\r\n",
         {named},
         Status::rows},
        {"cut inside a quoted name",
         kHeaderLine + "QLX,9:5:7,50.0,12.000\r\n\"Forno 1, \"\"A",
         {{"QLX", "9:5:7", "50.0", "12.000"}},
         Status::rows,
         true},
        {"cut inside a two-byte letter",
         kHeaderLine + "Caldeira \xC3\x87,1:2:3,1.0,4.000\r\nCaldeira \xC3",
         {{QStringLiteral("Caldeira Ç"), "1:2:3", "1.0", "4.000"}},
         Status::rows,
         true},
        {"header only", kHeaderLine, {}, Status::empty},
        {"cut inside the header", "Placa,Tem", {}, Status::empty},
        {"header cut between CR and LF", kHeaderLine.chopped(1), {}, Status::empty},
        {"nothing at all", "", {}, Status::empty},
        {"zeros after a power cut", QByteArray(16, '\0'), {}, Status::unreadable},
        {"another header",
         "Nome,Hora,Valor,Saida\r\nQLX,1:2:3,1.0,4.000\r\n",
         {},
         Status::unreadable},
        // Line ends changed by another tool are line ends.
        {"line feeds only",
         "Placa,Tempo,Indicacao,Retransmissao\nQLX,9:5:1,50.0,12.000\nQLX,9:5:2,50.0,12.000\n",
         sampleRows(2), Status::rows},
        {"carriage returns only",
         "Placa,Tempo,Indicacao,Retransmissao\rQLX,9:5:1,50.0,12.000\rQLX,9:5:2,50.0,12.000\r",
         sampleRows(2), Status::rows},
        {"line feeds only, last row cut",
         "Placa,Tempo,Indicacao,Retransmissao\nQLX,9:5:1,50.0,12.000\nQLX,9:5:2,50", sampleRows(1),
         Status::rows, true},
        {"a quoted line break in a file of line feeds",
         "Placa,Tempo,Indicacao,Retransmissao\n\"Forno\r\nB\",9:5:1,50.0,12.000\n",
         {{QStringLiteral("Forno\r\nB"), "9:5:1", "50.0", "12.000"}},
         Status::rows},
        // Damage: every whole row before it is kept, the lines from it on are counted.
        {"20 rows, then garbage",
         kHeaderLine + sampleLines(20) + "\x01\x02\xFFgarbage\r\nmore garbage\r\n", sampleRows(20),
         Status::rows, false, 2},
        {"20 rows, then garbage without a line end", kHeaderLine + sampleLines(20) + "@@@\"garbage",
         sampleRows(20), Status::rows, false, 1},
        {"a row with five fields",
         kHeaderLine + sampleLines(3) + "QLX,9:5:4,50.0,12.000,x\r\n" + sampleLines(2),
         sampleRows(3), Status::rows, false, 3},
        {"a Latin-1 row",
         kHeaderLine + sampleLines(2) + "Caldeira \xC7,9:5:3,50.0,12.000\r\n" + sampleLines(1),
         sampleRows(2), Status::rows, false, 2},
        {"zeros after the rows", kHeaderLine + sampleLines(2) + QByteArray(4096, '\0'),
         sampleRows(2), Status::rows, false, 1},
        {"text after a closing quote",
         kHeaderLine + sampleLines(1) + "\"QLX\"x,1:2:3,1.0,4.000\r\n", sampleRows(1), Status::rows,
         false, 1},
        // Nothing readable after the header: the whole file is kept aside.
        {"a row of three fields", kHeaderLine + "QLX,1:2:3,1.0\r\n", {}, Status::unreadable},
        {"not UTF-8", kHeaderLine + "QLX\xFF,1:2:3,1.0,4.000\r\n", {}, Status::unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalReading reading = readRecordingJournal(c.bytes);
        EXPECT_EQ(reading.status, c.status);
        EXPECT_EQ(reading.damagedLines, c.damagedLines);
        EXPECT_EQ(reading.cutRow, c.cutRow);
        // A damaged tail without a line end counts once, as a damaged line and not also as a cut
        // row; otherwise the garbage after the 20 rows would give 2 instead of 1.
        EXPECT_EQ(reading.droppedRows(), c.damagedLines + (c.cutRow ? 1 : 0));
        // A problem text is required even when rows were kept, so that a partly read journal can
        // be told from a whole one.
        if (c.status == Status::unreadable || c.damagedLines > 0) {
            EXPECT_FALSE(reading.problem.isEmpty());
        }
        if (c.status == Status::unreadable) {
            EXPECT_TRUE(reading.table.isEmpty());
        } else if (c.status == Status::rows) {
            // The table of a readable journal starts with the header row, so its size is one more
            // than the number of samples.
            EXPECT_EQ(reading.table, CsvTable{csvHeaderRow()} + c.rows);
        }
    }
}

// The device state is shared by the whole process, so it is reset before and after each test to
// keep a recording or a journal from reaching the next one. Each test also gets a temporary folder
// of its own.
class RecordingJournalFile : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDeviceState();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { resetDeviceState(); }

    QTemporaryDir folder;
    // A journal's name carries its start to the second: this one gives
    // registro-20260504-080000.csv, the name that the tests below write by hand and expect to be
    // read back as this time.
    const QDateTime start{QDate(2026, 5, 4), QTime(8, 0, 0)};
};

TEST_F(RecordingJournalFile, HoldsTheSavedFileTextRowByRowAndGoesWhenRemoved) {
    const QString data = folder.filePath(QStringLiteral("dados/qlx"));  // made when missing
    QString error;
    auto journal = RecordingJournal::create(data, start, &error);
    ASSERT_NE(journal, nullptr) << error.toStdString();
    EXPECT_EQ(RecordingJournal::journalsIn(data), QStringList{journal->path()});
    EXPECT_EQ(RecordingJournal::startOf(journal->path()), start);
    // The header is on disk before the first sample.
    EXPECT_EQ(fileBytes(journal->path()), kHeaderLine);

    // The polling tick's way in: the table and the journal get the same rows.
    ASSERT_FALSE(toggleRecording(start).has_value());
    // This has to follow toggleRecording, because starting a recording clears the pointer.
    // appendRecordedRow finds the journal through it.
    deviceState().recordingJournal = journal;
    // The values cover what the journal must carry unchanged: a name that needs quoting, texts in
    // place of numbers, and letters outside ASCII.
    const CsvTable rows{
        {QStringLiteral("Forno 1, \"A\""), "8:0:1", "50.0", "12.000"},
        {QStringLiteral("Forno 1, \"A\""), "8:0:2", "Fora da faixa", "Fora da faixa"},
        {QStringLiteral("Açúcar"), "8:0:3", "NaN", "NaN"}};
    for (const QStringList& row : rows) {
        appendRecordedRow(row);
    }
    journal->close();
    const CsvTable table = deviceState().tabelaCSV.rows();
    EXPECT_EQ(table, CsvTable{csvHeaderRow()} + rows);
    // The journal ends every row with CR LF, while csvText puts none after the last row, hence the
    // one added here.
    EXPECT_EQ(fileBytes(journal->path()), csvText(table) + "\r\n");
    EXPECT_EQ(readRecordingJournalFile(journal->path()).table, table);

    // A second recording in the same second gets a journal of its own.
    auto second = RecordingJournal::create(data, start);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->path(), journal->path());
    EXPECT_EQ(RecordingJournal::journalsIn(data).size(), 2);

    // A new start leaves the last recording's journal alone.
    ASSERT_TRUE(toggleRecording(start).has_value());
    ASSERT_FALSE(toggleRecording(start).has_value());
    EXPECT_EQ(deviceState().recordingJournal, nullptr);
    appendRecordedRow({"QLX", "8:1:0", "1.0", "4.160"});
    EXPECT_EQ(readRecordingJournalFile(journal->path()).table, table);

    const QString path = journal->path();
    journal->remove();
    second->remove();
    EXPECT_FALSE(QFileInfo::exists(path));
    // The listing covers every file, hidden ones too, so a lock file left behind by either journal
    // fails the test.
    EXPECT_TRUE(QDir(data).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(data).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

TEST_F(RecordingJournalFile, AJournalInUseIsNotTakenAndALeftOneIs) {
    auto running = RecordingJournal::create(folder.path(), start);
    ASSERT_NE(running, nullptr);
    const QString path = running->path();
    // The lock holds even within one process: while running exists, adopt gives null instead of a
    // second owner for the same file.
    EXPECT_EQ(RecordingJournal::adopt(path), nullptr);

    running.reset();  // as a program that ended: the file stays, the lock goes
    ASSERT_TRUE(QFileInfo::exists(path));
    auto left = RecordingJournal::adopt(path);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(RecordingJournal::adopt(path), nullptr);
    left->remove();
    EXPECT_FALSE(QFileInfo::exists(path));

    // A power cut can leave a lock file empty: with no program holding it, it keeps nothing.
    auto cut = RecordingJournal::create(folder.path(), start);
    ASSERT_NE(cut, nullptr);
    const QString cutPath = cut->path();
    cut.reset();
    // The lock file is the journal's path plus .lock. It is written only after cut.reset() has let
    // go of the real lock, so what adopt finds is a file of zero bytes that no program holds.
    QFile emptyLock(cutPath + QStringLiteral(".lock"));
    ASSERT_TRUE(emptyLock.open(QIODevice::WriteOnly));
    emptyLock.close();
    auto afterPowerCut = RecordingJournal::adopt(cutPath);
    ASSERT_NE(afterPowerCut, nullptr);
    EXPECT_EQ(RecordingJournal::adopt(cutPath), nullptr);
    afterPowerCut->remove();
}

TEST_F(RecordingJournalFile, AFolderThatCannotBeMadeIsReportedAndAnUnreadableFileIsKeptAside) {
    // A plain file where the folder should be stops even root.
    const QString plain = folder.filePath(QStringLiteral("ocupado"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    // No folder can be made below a plain file, whatever the user's rights. The error text has to
    // name the path, so that a person can tell which folder failed.
    EXPECT_EQ(RecordingJournal::create(plain + QStringLiteral("/qlx"), start, &error), nullptr);
    EXPECT_TRUE(error.contains(plain)) << error.toStdString();
    EXPECT_EQ(RecordingJournal::create(QString(), start, &error), nullptr);

    const QString broken = folder.filePath(QStringLiteral("registro-20260504-080000.csv"));
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x01\x02garbage");
    junk.close();
    // Keeping aside is a rename that adds .ilegivel to the name. The bytes stay as they were, and
    // journalsIn no longer lists the file, so it is not taken for a journal again.
    const QString aside = keepJournalAside(broken);
    EXPECT_EQ(aside, broken + QStringLiteral(".ilegivel"));
    EXPECT_EQ(fileBytes(aside), QByteArray("\x01\x02garbage"));
    EXPECT_TRUE(RecordingJournal::journalsIn(folder.path()).isEmpty());
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper, not
// the calling test. The bytes are on disk when it returns, since the QFile destructor closes the
// file.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(RecordingJournalFile, DamagedJournalsOfferTheirWholeRowsAndAreKeptAsideOnceSettled) {
    // offeredSamples and dropped describe what the user is offered; keptAside says whether the
    // original file survives under its other name. A cut last row alone does not make a file worth
    // keeping: it drops 1 row, yet keptAside is false.
    struct LeftCase {
        const char* name;
        QByteArray bytes;
        qsizetype offeredSamples;  // -1: not offered
        qsizetype dropped;
        bool keptAside;  // at once when not offered, after settling when offered
    };
    // The dropped numbers follow the reader's count. After 20 good rows, the garbage ending in CR
    // LF is one line and the single byte behind it another, which makes 2. A bad row followed by
    // two good ones makes 3.
    const LeftCase cases[] = {
        {"whole", kHeaderLine + sampleLines(3), 3, 0, false},
        {"last row cut", kHeaderLine + sampleLines(3) + "QLX,9:5", 3, 1, false},
        {"line feeds only", QByteArray(kHeaderLine + sampleLines(3)).replace("\r\n", "\n"), 3, 0,
         false},
        {"carriage returns only", QByteArray(kHeaderLine + sampleLines(3)).replace("\r\n", "\r"), 3,
         0, false},
        {"20 rows, then garbage", kHeaderLine + sampleLines(20) + "\xFF\xFEgarbage\r\n\x01", 20, 2,
         true},
        {"a row with five fields",
         kHeaderLine + sampleLines(4) + "QLX,9:5:5,50.0,12.000,x\r\n" + sampleLines(2), 4, 3, true},
        {"a Latin-1 row", kHeaderLine + sampleLines(1) + "Caldeira \xC7,1:2:3,1.0,4.000\r\n", 1, 1,
         true},
        {"header, then garbage", kHeaderLine + "garbage\r\n", -1, 0, true},
        {"no header", "garbage", -1, 0, true},
        {"header only", kHeaderLine, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal has the same name in every case, so each case needs a folder of its own, or
        // a file set aside earlier would still be there.
        QTemporaryDir data;
        const QString path = data.filePath(QStringLiteral("registro-20260504-080000.csv"));
        writeBytes(path, c.bytes);
        const QString aside = path + QStringLiteral(".ilegivel");

        LeftoverJournals found = findLeftoverJournals(data.path());
        // Files without a sample to offer are settled by findLeftoverJournals itself: a header
        // alone is deleted, anything unreadable is renamed and reported in setAside. Either way
        // the original path is free afterwards.
        if (c.offeredSamples < 0) {
            EXPECT_TRUE(found.offered.empty());
            EXPECT_EQ(found.setAside.size(), c.keptAside ? 1U : 0U);
            EXPECT_EQ(QFileInfo::exists(aside), c.keptAside);
            if (c.keptAside) {
                EXPECT_EQ(found.setAside.front().keptAs, aside);
                EXPECT_EQ(fileBytes(aside), c.bytes) << "set aside changed";
            }
            EXPECT_FALSE(QFileInfo::exists(path));
            continue;
        }
        ASSERT_EQ(found.offered.size(), 1U);
        EXPECT_TRUE(found.setAside.empty());
        const LeftoverJournal& left = found.offered.front();
        EXPECT_EQ(left.reading.table, CsvTable{csvHeaderRow()} + sampleRows(c.offeredSamples));
        EXPECT_EQ(left.reading.droppedRows(), c.dropped);
        EXPECT_EQ(left.start, start);
        // Offered: nothing moves until its rows are settled.
        EXPECT_EQ(fileBytes(path), c.bytes);
        // Settling takes one of two ways. With damaged lines the whole original file is set aside,
        // good rows included; otherwise it is removed, even if a cut row was dropped.
        if (left.reading.damagedLines > 0) {
            EXPECT_EQ(left.journal->setAside(), aside);
        } else {
            EXPECT_TRUE(left.journal->remove());
        }
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(QFileInfo::exists(aside), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(fileBytes(aside), c.bytes);
        }
        EXPECT_TRUE(RecordingJournal::journalsIn(data.path()).isEmpty());
    }
}

// Qt reports the running user's own rights in the User flags besides the Owner ones. They are
// masked out so that the result can be compared with plain owner, group and other flags.
QFile::Permissions permissionsOf(const QString& path) {
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Sets the process's umask for its lifetime, and gives the one before back however the test ends.
class UmaskScope {
  public:
    // umask sets the new mask and returns the one before in the same call, which is the only way
    // to learn it. The mask belongs to the whole process, so it must be put back.
    explicit UmaskScope(mode_t mask) : before_(::umask(mask)) {}
    ~UmaskScope() { ::umask(before_); }
    // Copies and moves are ruled out because each extra object would set the mask again when it is
    // destroyed, perhaps after another scope had changed it.
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    UmaskScope(UmaskScope&&) = delete;
    UmaskScope& operator=(UmaskScope&&) = delete;

  private:
    mode_t before_;
};

TEST_F(RecordingJournalFile, OnlyTheUserMayReadTheFolderTheJournalsAndTheirLocks) {
    constexpr QFile::Permissions kFile = QFile::ReadOwner | QFile::WriteOwner;
    constexpr QFile::Permissions kFolder = kFile | QFile::ExeOwner;
    // Under 022 new files normally come out as 0644 and folders as 0755. The private rights
    // checked below must then come from the journal code, not from a strict mask on the computer
    // running the test.
    const UmaskScope openUmask(022);
    const QString data = folder.filePath(QStringLiteral("dados/qlx"));
    auto journal = RecordingJournal::create(data, start);
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(permissionsOf(data), kFolder);
    EXPECT_EQ(permissionsOf(journal->path()), kFile);
    EXPECT_EQ(permissionsOf(journal->path() + QStringLiteral(".lock")), kFile);
    journal->close();

    // A folder made open by an earlier version is closed; an adopted journal's lock is private.
    QFile::setPermissions(
        data, kFolder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The path is kept before the reset destroys the journal object. The reset also gives up the
    // lock, without which adopt would return null further down.
    const QString left = journal->path();
    journal.reset();
    // Creating a journal in a folder that already exists must close it again, here from 0755 to
    // 0700.
    auto second = RecordingJournal::create(data, start);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(permissionsOf(data), kFolder);
    auto adopted = RecordingJournal::adopt(left);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(permissionsOf(left + QStringLiteral(".lock")), kFile);
}

// A program that recorded into a journal in `folder` and was killed: its lock stays behind.
bool leaveJournalOfAKilledProgram(const std::string& folder, const QDateTime& start) {
    // fork copies stdio buffers that are not yet written, so they are emptied first to keep the
    // child from printing the same output a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        auto journal = RecordingJournal::create(QString::fromStdString(folder), start);
        if (!journal) {
            std::_Exit(1);
        }
        journal->append({"QLX", "8:0:1", "50.0", "12.000"});
        journal->append({"QLX", "8:0:2", "50.5", "12.080"});
        // Since _Exit skips the destructors, the journal is closed by hand. Closing does not
        // delete the lock file, which the test below expects to find.
        journal->close();
        std::_Exit(0);  // no destructor runs: the lock file stays as after a kill
    }
    int status = 0;
    // The order matters: after a failed fork child is -1, and waitpid would then wait for any
    // child at all. Waiting also clears the ended child from the process table, so its process id
    // no longer looks alive.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST_F(RecordingJournalFile, AGoneProgramsJournalIsOfferedWhenItsLockCannotBeCleared) {
    // What the child reports.
    enum : int { offered = 0, notLeft = 10, notTaken, notOffered, wrongRows, lockNotGone };
    for (const TinyDiskState state : {TinyDiskState::readOnly, TinyDiskState::full}) {
        SCOPED_TRACE(state == TinyDiskState::full ? "full" : "read-only");
        // The first function writes the journal, so it needs the disk while it can still be
        // written. The second looks at it in the given state, and the number it returns arrives as
        // run.exitCode.
        const TinyDiskRun run = runOnTinyDisk(
            state,
            [this](const std::string& folder) {
                if (!leaveJournalOfAKilledProgram(folder, start)) {
                    // This function returns nothing, so a failed preparation is reported through
                    // the exit code.
                    std::_Exit(notLeft);
                }
            },
            [this, state](const std::string& folder) {
                const QString data = QString::fromStdString(folder);
                const QStringList paths = RecordingJournal::journalsIn(data);
                // Checks the starting point: with no lock file left behind, the steps below would
                // pass without showing anything about locks that cannot be cleared.
                if (paths.size() != 1 || !QFileInfo::exists(paths[0] + QStringLiteral(".lock"))) {
                    return int{notLeft};
                }
                // The adopted journal is a temporary that is destroyed at the end of this
                // condition. That lets go of it again, so findLeftoverJournals can take the same
                // file next.
                if (RecordingJournal::adopt(paths[0]) == nullptr) {
                    return int{notTaken};
                }
                LeftoverJournals found = findLeftoverJournals(data);
                if (found.offered.size() != 1 || !found.setAside.empty()) {
                    return int{notOffered};
                }
                // Both rows were written before the program ended, so both must be read back,
                // after the header.
                const CsvTable expected{csvHeaderRow(),
                                        {"QLX", "8:0:1", "50.0", "12.000"},
                                        {"QLX", "8:0:2", "50.5", "12.080"}};
                if (found.offered.front().reading.table != expected) {
                    return int{wrongRows};
                }
                // Deleting needs no free space: the gone program's lock goes with its journal.
                if (state == TinyDiskState::full && (!found.offered.front().journal->remove() ||
                                                     !QDir(data)
                                                          .entryList(QDir::Files | QDir::Hidden)
                                                          .filter(QStringLiteral("registro-"))
                                                          .isEmpty())) {
                    return int{lockNotGone};
                }
                return int{offered};
            });
        QLX_REQUIRE_TINY_DISK(run);
        // A failure shows the step that went wrong: the codes count up from notLeft = 10, so 12 is
        // notOffered and 14 is lockNotGone.
        EXPECT_EQ(run.exitCode, offered);
    }
}

}  // namespace
}  // namespace qlx
