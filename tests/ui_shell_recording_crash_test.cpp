// The real program, recording in demo mode, killed with SIGKILL: the next start offers what it
// recorded, and the saved file is what a normal stop would have written, less at most the row
// that was being taken when it died.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "csv_export.h"
#include "live_value.h"
#include "recording_journal.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

constexpr int kSamplesBeforeTheKill = 4;

// The data of every live-value reply the program printed, in order.
QStringList liveReplies(const QByteArray& console) {
    static const QRegularExpression kReply(
        QStringLiteral("^command: \\(i\\) \\| Received: \\(i([0-9A-Fa-f]{8})\\)$"),
        QRegularExpression::MultilineOption);
    QStringList data;
    auto matches = kReply.globalMatch(QString::fromUtf8(console));
    while (matches.hasNext()) {
        data.append(matches.next().captured(1));
    }
    return data;
}

TEST_F(ShellTest, AProgramKilledWhileRecordingLosesAtMostItsLastSample) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder.path());
    environment.insert(QStringLiteral("QLX_DEMO_RECORD"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(QLX_TOOLKIT_PROGRAM), {QStringLiteral("--demo")});
    ASSERT_TRUE(program.waitForStarted(10'000)) << program.errorString().toStdString();

    // Killed right after it asked for a sample: that sample may or may not be on disk yet.
    QByteArray console;
    QElapsedTimer waited;
    waited.start();
    while (liveReplies(console).size() < kSamplesBeforeTheKill && waited.elapsed() < 60'000 &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(50);
        console += program.readAllStandardOutput();
    }
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10'000));  // reaped: its lock is seen as stale
    console += program.readAllStandardOutput();
    const QStringList replies = liveReplies(console);
    ASSERT_GE(replies.size(), kSamplesBeforeTheKill);
    ASSERT_EQ(RecordingJournal::journalsIn(config().journalFolder).size(), 1);

    // The next start offers it before anything else, and saves it where asked.
    app = std::make_unique<MyApp>(config());
    std::optional<QuietConsole> quiet(std::in_place);
    app->show();
    processEventsUntil([this] { return !questions.empty(); });
    ASSERT_EQ(questions.size(), 1U);
    questions.back().answer(0);  // "Salvar"
    ASSERT_EQ(pendingSaves.size(), 1U);
    const QString saved = dataFolder.filePath(QStringLiteral("recuperado.csv"));
    pendingSaves.back()(saved);
    processEventsUntil([this] { return shown<HomePage>() != nullptr; });
    quiet.reset();
    ASSERT_NE(shown<HomePage>(), nullptr);
    EXPECT_TRUE(RecordingJournal::journalsIn(config().journalFolder).isEmpty());

    // What a normal stop would have written: one row per live reply, with the texts of that
    // reply for the demo board's configuration (read again by this start).
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const CsvTable table = readRecordingJournal(bytes + "\r\n").table;
    ASSERT_FALSE(table.isEmpty()) << bytes.toStdString();
    EXPECT_EQ(bytes, csvText(table));
    EXPECT_EQ(table.front(), csvHeaderRow());
    const qsizetype rows = table.size() - 1;
    EXPECT_TRUE(rows == replies.size() || rows == replies.size() - 1)
        << rows << " rows for " << replies.size() << " samples";
    static const QRegularExpression kTime(QStringLiteral("^\\d{1,2}:\\d{1,2}:\\d{1,2}$"));
    for (qsizetype row = 1; row <= std::min(rows, replies.size()); ++row) {
        SCOPED_TRACE(row);
        const QStringList texts = updateValuesFromStringReceived(replies[row - 1]);
        EXPECT_EQ(table[row][0], deviceState().nomeAmigavelPLACA.value());
        EXPECT_TRUE(kTime.match(table[row][1]).hasMatch()) << table[row][1].toStdString();
        EXPECT_EQ(table[row][2], texts[0]);
        EXPECT_EQ(table[row][3], texts[1]);
    }
}

}  // namespace
}  // namespace qlx::ui::shell_testing
