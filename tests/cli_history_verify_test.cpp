// `history --verify` through the real program: the local file's chains whole, and each tampering
// made on it with SQL named by its first entry, with the exit code for a broken history; with a
// server, its chains too.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>

#include "chained_history.h"
#include "cli_program.h"
#include "exit_codes.h"
#include "throwaway_postgres.h"

namespace qlx::cli {
namespace {

// Runs `statements` on the SQLite file at `path`, as anyone with the file could.
void tamperWith(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("tampering");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement))
                << statement.toStdString() << ": " << query.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

QString historyPath(const QTemporaryDir& home) {
    return home.filePath(QStringLiteral("data/qlx4200-toolkit/historico.sqlite"));
}

history::ChainedHistory filled(const QTemporaryDir& home) {
    history::History history({historyPath(home), QString(), {}, {}});
    return history::fillChainedHistory(history);
}

TEST(CliHistoryVerifyTest, AWholeLocalHistoryIsIntact) {
    QTemporaryDir home;
    filled(home);
    QString output;
    EXPECT_EQ(
        runProgram(home,
                   {QStringLiteral("-q"), QStringLiteral("history"), QStringLiteral("--verify")},
                   &output),
        kSuccess)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(),
              QStringLiteral("Histórico local: íntegro, 6 entradas de 2 estações"));
}

TEST(CliHistoryVerifyTest, EachTamperingOfTheLocalFileIsNamedByItsFirstEntry) {
    QTemporaryDir home;
    const history::ChainedHistory kept = filled(home);
    const QString pristine = home.filePath(QStringLiteral("pristine.sqlite"));
    ASSERT_TRUE(QFile::copy(historyPath(home), pristine));
    for (const history::Tampering& tampering : history::chainTamperings(kept)) {
        SCOPED_TRACE(tampering.name);
        QFile::remove(historyPath(home));
        ASSERT_TRUE(QFile::copy(pristine, historyPath(home)));
        tamperWith(historyPath(home), tampering.statements);
        QString output;
        EXPECT_EQ(
            runProgram(
                home, {QStringLiteral("-q"), QStringLiteral("history"), QStringLiteral("--verify")},
                &output),
            kHistoryBroken)
            << output.toStdString();
        EXPECT_EQ(output.trimmed(), QStringLiteral("Histórico local: ") + tampering.verdict)
            << output.toStdString() << " / " << tampering.verdict.toStdString();
    }
}

// With a server configured, its chains are checked beside the local file's: a write deleted on
// the server is named there, while the bench's file is whole.
TEST(CliHistoryVerifyTest, AServersTamperingIsNamedBesideTheWholeLocalFile) {
    QLX_START_POSTGRES(server);
    QTemporaryDir home;
    history::ChainedHistory kept;
    {
        history::History history(
            {historyPath(home), server->url(), std::chrono::milliseconds(50), {}});
        kept = history::fillChainedHistory(history);
        history.finishSending(std::chrono::milliseconds(10000));
        ASSERT_EQ(history.waitingEntries(), 0) << history.senderStatus().problem.toStdString();
    }
    const QStringList verify{QStringLiteral("-q"), QStringLiteral("history"),
                             QStringLiteral("--verify"), QStringLiteral("--history"),
                             server->url()};
    QString output;
    EXPECT_EQ(runProgram(home, verify, &output), kSuccess) << output.toStdString();
    EXPECT_EQ(
        output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 2),
        QStringList({QStringLiteral("Histórico local: íntegro, 6 entradas de 2 estações"),
                     QStringLiteral("Histórico do servidor: íntegro, 6 entradas de 2 estações")}));

    const QList<history::Tampering> tamperings = history::chainTamperings(kept);
    const history::Tampering& deletion = *std::find_if(
        tamperings.cbegin(), tamperings.cend(),
        [](const history::Tampering& t) { return qstrcmp(t.name, "a write deleted") == 0; });
    QString psql;
    ASSERT_TRUE(server->sqlAs(QStringLiteral("postgres"),
                              QLatin1String(ThrowawayPostgres::kDatabase),
                              deletion.statements.join(QStringLiteral("; ")), &psql))
        << psql.toStdString();
    EXPECT_EQ(runProgram(home, verify, &output), kHistoryBroken) << output.toStdString();
    // Then the count of what waits for the server, as every history command ends.
    EXPECT_EQ(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 2),
              QStringList({QStringLiteral("Histórico local: íntegro, 6 entradas de 2 estações"),
                           QStringLiteral("Histórico do servidor: ") + deletion.verdict}));
}

}  // namespace
}  // namespace qlx::cli
