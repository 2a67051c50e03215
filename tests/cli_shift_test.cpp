// The shift's documents through the real program: write --report-dir (a report per written
// board, never over another file, a report that could not be written said with exit code 1) and
// history --summary (text, CSV, JSON, --since, --work-order).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimeZone>

#include "cli_program.h"
#include "exit_codes.h"
#include "held_tiny_disk.h"
#include "history_database.h"
#include "history_texts.h"
#include "proposed_file_name.h"

#ifdef QLX_CLI_PROGRAM
namespace qlx::cli {
namespace {

// Does not begin with %PDF, so a file's first bytes tell whether it was replaced by a report.
const QByteArray kOldReport = "o relatório de antes";

// A file that cannot be opened gives empty bytes, so a missing one fails the comparison in the
// caller like one with wrong content.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are listed too, so a temporary file left behind by a failed save would break the
// callers' checks. The .filler entry is taken out of the list.
QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

class CliReportDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The simulated board's own configuration with another offset: one field to write.
        QString output;
        // runProgram joins standard error to standard output, so the JSON below parses only if the
        // program prints nothing else. An ASSERT that fails here also keeps the test body from
        // running.
        ASSERT_EQ(runProgram(home,
                             {QStringLiteral("--sim"), QStringLiteral("-q"), QStringLiteral("read"),
                              QStringLiteral("--json")},
                             &output),
                  kSuccess)
            << output.toStdString();
        QJsonObject read = QJsonDocument::fromJson(output.toUtf8()).object();
        // This one change gives the write something to send and confirm: the offset goes from 0.0
        // to 2.5.
        read.insert(QStringLiteral("offset"), 2.5);
        QFile file(profilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(read).toJson());
    }

    [[nodiscard]] QString profilePath() const { return home.filePath(QStringLiteral("p.json")); }

    // Returns the exit code and leaves judging it to the caller, because the tests expect success,
    // refusal and failure in turn.
    int writeWithReports(const QString& folder, QString* output) {
        return runProgram(
            home,
            {QStringLiteral("--sim"), QStringLiteral("-q"), QStringLiteral("write"),
             QStringLiteral("--profile"), profilePath(), QStringLiteral("--report-dir"), folder},
            output);
    }

    // The profile and the program's own data live here, apart from the reports folder, so that
    // folder's files can be counted exactly.
    QTemporaryDir home;
    QTemporaryDir reports;
};

TEST_F(CliReportDirTest, AWrittenBoardsReportGoesIntoTheFolderNeverOverAnotherFile) {
    QString output;
    ASSERT_EQ(writeWithReports(reports.path(), &output), kSuccess) << output.toStdString();
    QStringList files = filesIn(reports.path());
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("Relatorio_KV420012345678_")));
    // Every PDF starts with these bytes, so this tells a real report from an empty or half-made
    // file without reading its content.
    EXPECT_TRUE(fileBytes(QDir(reports.path()).filePath(files.first())).startsWith("%PDF"));
    EXPECT_TRUE(output.contains(QStringLiteral("simulada: relatório gravado em ") +
                                QDir(reports.path()).filePath(files.first())))
        << output.toStdString();

    // Every name the next seconds can give: the report goes beside them, under "(2)".
    QTemporaryDir taken;
    // The report's name contains the time to the second, and the test cannot know in which second
    // the program will save. It therefore occupies the names from now to 29 seconds later, and the
    // program must save within that time to meet a taken name.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int second = 0; second < 30; ++second) {
        // Built with the program's own naming function and the system's time zone, so the names
        // are the ones the program will try.
        QFile file(QDir(taken.path())
                       .filePath(reportFileName(QStringLiteral("KV420012345678"),
                                                now.addSecs(second), QTimeZone::systemTimeZone())));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldReport);
    }
    ASSERT_EQ(writeWithReports(taken.path(), &output), kSuccess) << output.toStdString();
    files = filesIn(taken.path());
    // The thirty files prepared above and one new report. A smaller number would mean that a
    // report replaced one of them or was not saved.
    ASSERT_EQ(files.size(), 31);
    for (const QString& name : files) {
        const QByteArray bytes = fileBytes(QDir(taken.path()).filePath(name));
        // Only the file with the suffix may be a PDF; every other one must still hold the old
        // text, byte for byte.
        if (name.endsWith(QStringLiteral(" (2).pdf"))) {
            EXPECT_TRUE(bytes.startsWith("%PDF"));
        } else {
            EXPECT_EQ(bytes, kOldReport) << name.toStdString();
        }
    }
    // The loop would also pass with no suffixed file at all, so their number is checked
    // separately.
    EXPECT_EQ(files.filter(QStringLiteral(" (2).pdf")).size(), 1);
}

// A folder that is not there: refused before any board is asked, nothing sent.
TEST_F(CliReportDirTest, AMissingFolderIsRefusedBeforeAnythingIsSent) {
    QString output;
    EXPECT_EQ(writeWithReports(home.filePath(QStringLiteral("nao-ha")), &output),
              kInvalidArguments);
    EXPECT_TRUE(output.contains(QStringLiteral("--report-dir: a pasta ")) &&
                output.contains(QStringLiteral("não existe; nada foi enviado")))
        << output.toStdString();
    // A line about the offset would mean that the board had been read or written before the folder
    // was checked.
    EXPECT_FALSE(output.contains(QStringLiteral("Offset"))) << output.toStdString();
}

// A full disk: the write is done and said, the report is not, exit code 1 with the reason, and
// the file there stays as it was.
TEST_F(CliReportDirTest, AReportThatCannotBeWrittenEndsWithCodeOne) {
    // The callback puts the earlier report on the disk. It must be there before the write runs, so
    // the test can show that running out of space neither removes nor shortens it.
    const HeldTinyDisk disk(TinyDiskState::full, [](const std::string& folder) {
        FILE* old = std::fopen((folder + "/Relatorio_antigo.pdf").c_str(), "w");
        // If the file could not be created nothing is reported here; the folder check at the end
        // then fails because the name is missing.
        if (old != nullptr) {
            std::fwrite(kOldReport.constData(), 1, kOldReport.size(), old);
            std::fclose(old);
        }
    });
    QLX_REQUIRE_TINY_DISK(disk.status());
    QString output;
    // The board was written correctly, yet the exit code is a failure, so a script learns that the
    // document is missing.
    EXPECT_EQ(writeWithReports(disk.folder(), &output), kLinkFailure) << output.toStdString();
    EXPECT_TRUE(output.contains(
        QStringLiteral("simulada: o relatório não foi gravado: não há espaço livre no disco")))
        << output.toStdString();
    // The write's own confirmation must still be printed, so that nobody repeats it because of the
    // missing report.
    EXPECT_TRUE(output.contains(QStringLiteral("Offset: 0.0 -> 2.5: confirmado")))
        << output.toStdString();
    // The old report alone: neither an unfinished report nor a hidden temporary file may remain.
    EXPECT_EQ(filesIn(disk.folder()), QStringList{QStringLiteral("Relatorio_antigo.pdf")});
    EXPECT_EQ(fileBytes(disk.path(QStringLiteral("Relatorio_antigo.pdf"))), kOldReport);
}

// A history of four writes over two days and two orders: board A written twice (failed, then
// verified), B failed, C the day before.
class CliHistorySummaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // runProgram points XDG_DATA_HOME at the data folder of this home, so the program opens
        // the very database that is filled here.
        const QString folder = home.filePath(QStringLiteral("data/qlx4200-toolkit"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Local to SetUp, so this connection is gone before a test starts the program on the same
        // file.
        history::HistoryDatabase local;
        // An empty string means success, and any other text is the reason for the failure, which
        // the comparison then prints.
        ASSERT_EQ(local.openLocal(QDir(folder).filePath(QStringLiteral("historico.sqlite"))),
                  QString());
        const QDateTime day = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
        // Recorded in order of time. Board A's second write comes after B's, so by latest write
        // the order is C, B, A, and not the order in which the boards first appear.
        seed(local, "KV4200000000C0", day.addDays(-1), true, "OS-1");
        seed(local, "KV4200000000A0", day, false, "OS-7");
        seed(local, "KV4200000000B0", day.addSecs(60), false, "OS-7");
        seed(local, "KV4200000000A0", day.addSecs(120), true, "OS-7");
    }

    // Returns void because ASSERT needs it. A failure ends only this call, but it still marks the
    // setup as failed, and the test body does not run.
    static void seed(history::HistoryDatabase& local, const char* serial, const QDateTime& time,
                     bool verified, const char* workOrder) {
        history::WriteRecord write;
        // Goes first, so that the fixed time and station set below replace whatever it fills in
        // and the results do not depend on the clock or the computer.
        history::stampWrite(write, QStringLiteral("qlx4200-cli"));
        write.time = time;
        write.station = QStringLiteral("bancada-1");
        write.board = {QString::fromLatin1(serial), QStringLiteral("1.00"), QStringLiteral("1.03")};
        write.asFound = history::configurationTexts(FieldValues{});
        write.asLeft = write.asFound;
        // The same profile, hash and station in every record, so the summary can give each of them
        // once for all boards.
        write.profileName = QStringLiteral("forno.json");
        write.profileSha256 = QStringLiteral("ab12");
        write.operatorName = QStringLiteral("Ana");
        write.workOrder = QString::fromLatin1(workOrder);
        history::FieldWrite offset;
        offset.field = BoardField::offset;
        offset.before = history::valueTexts(BoardField::offset, 0.0);
        offset.sent = history::valueTexts(BoardField::offset, 5.0);
        // A failed write is one without acknowledgement whose read-back is still the old 0.0; a
        // verified one was acknowledged and reads back the 5.0 that was sent.
        offset.acknowledged = verified;
        offset.readBack = verified ? offset.sent : offset.before;
        offset.verified = verified;
        write.fields = {offset};
        ASSERT_EQ(local.record(write), QString());
    }

    // Adds the options to history --summary, so the tests differ only in the filter and the format
    // they ask for.
    int summary(const QStringList& options, QString* output) {
        return runProgram(home,
                          QStringList{QStringLiteral("-q"), QStringLiteral("history"),
                                      QStringLiteral("--summary")} +
                              options,
                          output);
    }

    QTemporaryDir home;
};

TEST_F(CliHistorySummaryTest, TheSummaryHasEachBoardsLatestWriteAndTheCounts) {
    QString output;
    ASSERT_EQ(summary({QStringLiteral("--json")}, &output), kSuccess) << output.toStdString();
    const QJsonObject all = QJsonDocument::fromJson(output.toUtf8()).object();
    const QJsonArray boards = all.value(QStringLiteral("boards")).toArray();
    ASSERT_EQ(boards.size(), 3) << output.toStdString();
    // A's two writes become one entry: it passed because the later write was verified, and it
    // counts 2 connections because the failed one before it is included.
    const struct {
        const char* serial;
        bool passed;
        int connections;
    } expected[] = {
        {"KV4200000000C0", true, 1}, {"KV4200000000B0", false, 1}, {"KV4200000000A0", true, 2}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject board = boards.at(i).toObject();
        EXPECT_EQ(board.value(QStringLiteral("serialNumber")).toString(),
                  QString::fromLatin1(expected[i].serial));
        EXPECT_EQ(board.value(QStringLiteral("passed")).toBool(), expected[i].passed);
        EXPECT_EQ(board.value(QStringLiteral("connections")).toInt(), expected[i].connections);
    }
    EXPECT_TRUE(boards.at(1)
                    .toObject()
                    .value(QStringLiteral("failure"))
                    .toString()
                    .startsWith(QStringLiteral("Offset: ")));
    // Boards are counted, not writes. Two of the four writes failed, but A's failure was followed
    // by a verified write, so only B remains failed.
    EXPECT_EQ(all.value(QStringLiteral("passed")).toInt(), 2);
    EXPECT_EQ(all.value(QStringLiteral("failed")).toInt(), 1);
    EXPECT_EQ(all.value(QStringLiteral("profile")).toString(), QStringLiteral("forno.json"));
    EXPECT_EQ(all.value(QStringLiteral("profileSha256")).toString(), QStringLiteral("ab12"));
    EXPECT_EQ(all.value(QStringLiteral("station")).toString(), QStringLiteral("bancada-1"));
    EXPECT_EQ(all.value(QStringLiteral("tool")).toString(), QStringLiteral("qlx4200-cli"));

    // The window: the day's boards alone.
    ASSERT_EQ(
        summary({QStringLiteral("--since"), QStringLiteral("2026-03-10"), QStringLiteral("--csv")},
                &output),
        kSuccess)
        << output.toStdString();
    // CSV lines end with a carriage return and a line feed; splitting at the line feed alone would
    // leave a stray character that breaks the endsWith checks.
    const QStringList rows = output.split(QStringLiteral("\r\n"));
    ASSERT_GE(rows.size(), 3);
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("Número de série,Hora,Resultado")));
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("KV4200000000B0,")));
    EXPECT_TRUE(rows.at(1).contains(QStringLiteral(",Reprovada,Offset: ")));
    EXPECT_TRUE(rows.at(2).startsWith(QStringLiteral("KV4200000000A0,")));
    // The write's operator and order, as the history keeps them.
    EXPECT_TRUE(rows.at(2).endsWith(QStringLiteral(",Aprovada,,Ana,OS-7,,2")))
        << rows.at(2).toStdString();
    // The counts follow the window too: without C, which was written the day before, one board
    // passed where the full history has two.
    EXPECT_TRUE(rows.contains(QStringLiteral("Aprovadas,1")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Reprovadas,1")));

    // A table by default.
    ASSERT_EQ(summary({}, &output), kSuccess) << output.toStdString();
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << output.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("KV4200000000C0  ")) &&
                lines.at(0).contains(QStringLiteral("  Aprovada  ")))
        << output.toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("KV4200000000B0  ")) &&
                lines.at(1).contains(QStringLiteral("  Reprovada  ")))
        << output.toStdString();
    // The totals come straight after the three board lines, so any extra line between them would
    // move this index.
    EXPECT_EQ(lines.at(3), QStringLiteral("Aprovadas: 2  Reprovadas: 1"));
    EXPECT_TRUE(output.contains(QStringLiteral("Perfil: forno.json (SHA-256 ab12)")));

    // --checks is refused together with --summary as an invalid argument, not silently ignored.
    EXPECT_EQ(summary({QStringLiteral("--checks")}, &output), kInvalidArguments);
}

// The operator and the order as each write keeps them, and --work-order choosing one order.
TEST_F(CliHistorySummaryTest, TheWorkOrderChoosesItsBoardsAndTheOperatorIsShown) {
    // An older schema has no columns for these values, so the test is skipped instead of failing
    // on data that could not be kept.
    if (history::kSchemaVersion < 5) {
        GTEST_SKIP() << "this history keeps no operator or work order (schema "
                     << history::kSchemaVersion << ")";
    }
    QString output;
    // OS-7 leaves out C by its order alone, with no date given, and gives the same two boards as
    // the window in the test above.
    ASSERT_EQ(
        summary({QStringLiteral("--work-order"), QStringLiteral("OS-7"), QStringLiteral("--csv")},
                &output),
        kSuccess)
        << output.toStdString();
    const QStringList rows = output.split(QStringLiteral("\r\n"));
    ASSERT_GE(rows.size(), 3);
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("KV4200000000B0,")));
    EXPECT_TRUE(rows.at(2).startsWith(QStringLiteral("KV4200000000A0,")));
    EXPECT_TRUE(rows.at(2).endsWith(QStringLiteral(",Aprovada,,Ana,OS-7,,2")))
        << rows.at(2).toStdString();
    // Only the chosen order is counted, so C's verified write under OS-1 does not raise this to 2.
    EXPECT_TRUE(rows.contains(QStringLiteral("Aprovadas,1")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Reprovadas,1")));

    ASSERT_EQ(summary({QStringLiteral("--work-order"), QStringLiteral("OS-1")}, &output), kSuccess)
        << output.toStdString();
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << output.toStdString();
    // The text table names the operator and the order in words, where the CSV has them as plain
    // cells.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("KV4200000000C0  ")) &&
                lines.at(0).contains(QStringLiteral("Aprovada  operador Ana  OS OS-1")))
        << output.toStdString();
    // Second line, because the order has a single board. A count of zero is still printed.
    EXPECT_EQ(lines.at(1), QStringLiteral("Aprovadas: 1  Reprovadas: 0"));
}

}  // namespace
}  // namespace qlx::cli
#endif
