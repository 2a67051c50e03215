// The journal of a running recording: what is on disk while it runs, and how it reads back after
// the program stopped at any byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "csv_export.h"
#include "global_variables.h"
#include "recording.h"
#include "recording_journal.h"

namespace qlx {
namespace {

using Status = JournalReading::Status;

const QByteArray kHeaderLine = "Placa,Tempo,Indicacao,Retransmissao\r\n";

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ReadCase {
    const char* name;
    QByteArray bytes;
    Status status;
    CsvTable rows;  // the sample rows expected after the header
};

TEST(RecordingJournalRead, WholeRowsAreKeptAndAPartialLastRowIsDropped) {
    const QStringList named{QStringLiteral("Forno 1, \"A\"\r\nlinha 2"), "9:5:7", "50.0", "12.000"};
    const ReadCase cases[] = {
        {"two whole rows",
         kHeaderLine + "QLX,9:5:7,50.0,12.000\r\nQLX,9:5:8,Erro Sensor,Erro Sensor\r\n",
         Status::rows,
         {{"QLX", "9:5:7", "50.0", "12.000"}, {"QLX", "9:5:8", "Erro Sensor", "Erro Sensor"}}},
        {"cut inside the last row",
         kHeaderLine + "QLX,9:5:7,50.0,12.000\r\nQLX,9:5:8,50.",
         Status::rows,
         {{"QLX", "9:5:7", "50.0", "12.000"}}},
        {"cut between CR and LF",
         kHeaderLine + "QLX,9:5:7,50.0,12.000\r\nQLX,9:5:8,50.1,12.016\r",
         Status::rows,
         {{"QLX", "9:5:7", "50.0", "12.000"}}},
        {"name with commas, quotes and a line break",
         kHeaderLine + "\"Forno 1, \"\"A\"\"\r\nlinha 2\",9:5:7,50.0,12.000\r\n",
         Status::rows,
         {named}},
        {"cut inside a quoted name",
         kHeaderLine + "QLX,9:5:7,50.0,12.000\r\n\"Forno 1, \"\"A",
         Status::rows,
         {{"QLX", "9:5:7", "50.0", "12.000"}}},
        {"cut inside a two-byte letter",
         kHeaderLine + "Caldeira \xC3\x87,1:2:3,1.0,4.000\r\nCaldeira \xC3",
         Status::rows,
         {{QStringLiteral("Caldeira Ç"), "1:2:3", "1.0", "4.000"}}},
        {"header only", kHeaderLine, Status::empty, {}},
        {"cut inside the header", "Placa,Tem", Status::empty, {}},
        {"nothing at all", "", Status::empty, {}},
        {"zeros after a power cut", QByteArray(16, '\0'), Status::unreadable, {}},
        {"another header",
         "Nome,Hora,Valor,Saida\r\nQLX,1:2:3,1.0,4.000\r\n",
         Status::unreadable,
         {}},
        {"a row of three fields", kHeaderLine + "QLX,1:2:3,1.0\r\n", Status::unreadable, {}},
        {"a bare line feed", kHeaderLine + "QLX,1:2:3,1.0,4.000\n", Status::unreadable, {}},
        {"text after a closing quote",
         kHeaderLine + "\"QLX\"x,1:2:3,1.0,4.000\r\n",
         Status::unreadable,
         {}},
        {"not UTF-8", kHeaderLine + "QLX\xFF,1:2:3,1.0,4.000\r\n", Status::unreadable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalReading reading = readRecordingJournal(c.bytes);
        EXPECT_EQ(reading.status, c.status);
        if (c.status == Status::unreadable) {
            EXPECT_FALSE(reading.problem.isEmpty());
            EXPECT_TRUE(reading.table.isEmpty());
        } else if (c.status == Status::rows) {
            EXPECT_EQ(reading.table, CsvTable{csvHeaderRow()} + c.rows);
        }
    }
}

class RecordingJournalFile : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDeviceState();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { resetDeviceState(); }

    QTemporaryDir folder;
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
    deviceState().recordingJournal = journal;
    const CsvTable rows{
        {QStringLiteral("Forno 1, \"A\""), "8:0:1", "50.0", "12.000"},
        {QStringLiteral("Forno 1, \"A\""), "8:0:2", "Fora da faixa", "Fora da faixa"},
        {QStringLiteral("Açúcar"), "8:0:3", "NaN", "NaN"}};
    for (const QStringList& row : rows) {
        appendRecordedRow(row);
    }
    journal->close();
    const CsvTable table = deviceState().tabelaCSV;
    EXPECT_EQ(table, CsvTable{csvHeaderRow()} + rows);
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
    EXPECT_TRUE(QDir(data).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(data).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

TEST_F(RecordingJournalFile, AJournalInUseIsNotTakenAndALeftOneIs) {
    auto running = RecordingJournal::create(folder.path(), start);
    ASSERT_NE(running, nullptr);
    const QString path = running->path();
    EXPECT_EQ(RecordingJournal::adopt(path), nullptr);

    running.reset();  // as a program that ended: the file stays, the lock goes
    ASSERT_TRUE(QFileInfo::exists(path));
    auto left = RecordingJournal::adopt(path);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(RecordingJournal::adopt(path), nullptr);
    left->remove();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(RecordingJournalFile, AFolderThatCannotBeMadeIsReportedAndAnUnreadableFileIsKeptAside) {
    // A plain file where the folder should be stops even root.
    const QString plain = folder.filePath(QStringLiteral("ocupado"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    EXPECT_EQ(RecordingJournal::create(plain + QStringLiteral("/qlx"), start, &error), nullptr);
    EXPECT_TRUE(error.contains(plain)) << error.toStdString();
    EXPECT_EQ(RecordingJournal::create(QString(), start, &error), nullptr);

    const QString broken = folder.filePath(QStringLiteral("registro-20260504-080000.csv"));
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x01\x02garbage");
    junk.close();
    const QString aside = keepJournalAside(broken);
    EXPECT_EQ(aside, broken + QStringLiteral(".ilegivel"));
    EXPECT_EQ(fileBytes(aside), QByteArray("\x01\x02garbage"));
    EXPECT_TRUE(RecordingJournal::journalsIn(folder.path()).isEmpty());
}

}  // namespace
}  // namespace qlx
