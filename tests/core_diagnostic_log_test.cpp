// The diagnostic log kept for support: bounded to two files, whole lines, never in the way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "diagnostic_log.h"
#include "qt_message_log.h"

namespace qlx {
namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DiagnosticLog, RotatesIntoOneOlderFileSoAtMostTwoAreKept) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DiagnosticLog log(folder.filePath(QStringLiteral("dados")), 20);  // folder made on demand
    for (const char* line : {"linha 1 xxxxx", "linha 2 xxxxx", "linha 3 xxxxx", "linha 4 xxxxx"}) {
        log.append(QString::fromUtf8(line));
    }
    // Each 14-byte line fills a file on its own; only the last two are kept.
    EXPECT_EQ(bytesOf(log.path()), QByteArray("linha 4 xxxxx\n"));
    EXPECT_EQ(bytesOf(log.previousPath()), QByteArray("linha 3 xxxxx\n"));
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("dados"))).entryList(QDir::Files).size(), 2);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(log.path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // The log may be the first to make the application's data folder: the user's alone.
    ASSERT_EQ(
        ::stat(QFile::encodeName(folder.filePath(QStringLiteral("dados"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700);

    // A line longer than the bound still goes in whole, into a file of its own.
    const QString longLine(50, QLatin1Char('x'));
    log.append(longLine);
    EXPECT_EQ(bytesOf(log.path()), longLine.toUtf8() + '\n');
}

TEST(DiagnosticLog, LinesFromSeveralThreadsStayWhole) {
    QTemporaryDir folder;
    DiagnosticLog log(folder.path(), 1 << 20);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&log, writer] {
            for (int line = 0; line < 200; ++line) {
                log.append(QStringLiteral("escritor %1 linha %2 fim").arg(writer).arg(line));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const QList<QByteArray> lines = bytesOf(log.path()).split('\n');
    ASSERT_EQ(lines.size(), 801);  // 800 lines and the empty rest after the last newline
    for (qsizetype index = 0; index + 1 < lines.size(); ++index) {
        EXPECT_TRUE(lines[index].startsWith("escritor ") && lines[index].endsWith(" fim"))
            << lines[index].toStdString();
    }
}

TEST(DiagnosticLog, AFolderThatCannotBeMadeCostsOnlyTheLog) {
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DiagnosticLog log(folder.filePath(QStringLiteral("arquivo/logs")));
    log.append(QStringLiteral("linha"));
    log.append(QStringLiteral("outra"));
    EXPECT_FALSE(QFile::exists(log.path()));
}

// Qt's own warnings go to the log while the scope lives, never to the handler before it (the
// terminal's); afterwards they go back to it.
QStringList& handedOn() {  // what the handler before the scope received
    static QStringList messages;
    return messages;
}
void recordHandedOn(QtMsgType /*type*/, const QMessageLogContext& /*context*/,
                    const QString& message) {
    handedOn().append(message);
}

TEST(DiagnosticLog, QtsOwnMessagesGoToTheLogAndNotToTheTerminal) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DiagnosticLog log(folder.path());
    handedOn().clear();
    const QtMessageHandler before = qInstallMessageHandler(recordHandedOn);
    {
        const QtMessagesToLog scope(log, QStringLiteral("qlx4200-cli"));
        qWarning("QSqlQuery::exec: database not open");
        qWarning("nome\x1b]0;outro\x07");
    }
    qWarning("depois");
    qInstallMessageHandler(before);

    EXPECT_EQ(bytesOf(log.path()),
              QByteArray("qlx4200-cli: Qt warning: QSqlQuery::exec: database not open\n"
                         "qlx4200-cli: Qt warning: nome\\x1b]0;outro\\x07\n"));
    EXPECT_EQ(handedOn(), QStringList{QStringLiteral("depois")});
}

}  // namespace
}  // namespace qlx
