// The shared history over TLS on real PostgreSQL servers with certificates of the test's own:
// another computer's server is used only with a verified certificate and name, unless the URL
// lowers that, and then it is said.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "history.h"
#include "history_database.h"
#include "throwaway_postgres.h"

namespace qlx::history {
namespace {

// 127.0.0.2 stands for another computer: the server's certificate names it and only it.
const QString kOtherComputer = QLatin1String(TestCertificates::kServerAddress);

struct Connection {
    QString problem;    // empty: connected
    QString encrypted;  // "t" when the tool's connection speaks TLS, "f" when not
};

// Connects as the tool does, and asks the server whether that connection is encrypted.
Connection connectTo(const QString& url, ThrowawayPostgres& server) {
    const ParsedServerUrl parsed = parseServerUrl(url);
    if (!parsed.address) {
        return {parsed.problem, {}};
    }
    HistoryDatabase database;
    Connection connection{database.openServer(*parsed.address), {}};
    if (connection.problem.isEmpty()) {
        // The newest of the tool's connections: an earlier one's backend may still be ending.
        connection.encrypted = server.query(QStringLiteral(
            "SELECT s.ssl FROM pg_stat_ssl s JOIN pg_stat_activity a USING (pid) "
            "WHERE a.application_name = 'qlx4200-toolkit' ORDER BY a.backend_start DESC LIMIT 1"));
    }
    return connection;
}

TEST(HistoryTlsTest, AnotherComputersServerIsUsedOnlyWithAVerifiedCertificateAndName) {
    QLX_START_TLS_POSTGRES(server, certificates);
    const QString rootCertificate =
        QStringLiteral("sslrootcert=") + certificates.path(QStringLiteral("ca.crt"));
    struct Case {
        QString host;
        QString query;
        const char* problemPart;  // nullptr: connects, encrypted
    };
    const std::vector<Case> cases{
        {kOtherComputer, rootCertificate, nullptr},
        // The system's authorities do not know the test's.
        {kOtherComputer, QString(), "certificate verify failed"},
        {kOtherComputer,
         QStringLiteral("sslrootcert=") + certificates.path(QStringLiteral("other-ca.crt")),
         "certificate verify failed"},
        {QStringLiteral("127.0.0.3"), rootCertificate, "does not match host name"},
        // Lowered by the URL: encrypted, nothing verified.
        {kOtherComputer, QStringLiteral("sslmode=require"), nullptr},
    };
    for (const Case& c : cases) {
        const QString url = server->urlAt(c.host, QLatin1String(ThrowawayPostgres::kUser), c.query);
        SCOPED_TRACE(url.toStdString());
        const Connection connection = connectTo(url, *server);
        if (c.problemPart == nullptr) {
            EXPECT_EQ(connection.problem.toStdString(), "");
            EXPECT_EQ(connection.encrypted.toStdString(), "t");
        } else {
            EXPECT_TRUE(connection.problem.contains(QString::fromUtf8(c.problemPart)))
                << connection.problem.toStdString();
        }
    }
}

TEST(HistoryTlsTest, AServerThatDeclinesTlsIsRefusedUnlessTheUrlLowersItAndThatIsSaidOnce) {
    QLX_START_POSTGRES(server);
    struct Case {
        QString host;
        QString query;
        bool connects;
        bool unverifiedNotice;
    };
    const std::vector<Case> cases{
        {kOtherComputer, QString(), false, false},
        {kOtherComputer, QStringLiteral("sslmode=prefer"), true, true},
        {kOtherComputer, QStringLiteral("sslmode=disable"), true, true},
        // This computer's server: libpq's default, as before.
        {QStringLiteral("127.0.0.1"), QString(), true, false},
    };
    for (const Case& c : cases) {
        const QString url = server->urlAt(c.host, QLatin1String(ThrowawayPostgres::kUser), c.query);
        SCOPED_TRACE(url.toStdString());
        const Connection connection = connectTo(url, *server);
        if (c.connects) {
            EXPECT_EQ(connection.problem.toStdString(), "");
            EXPECT_EQ(connection.encrypted.toStdString(), "f");
        } else {
            EXPECT_TRUE(connection.problem.contains(QStringLiteral("SSL was required")))
                << connection.problem.toStdString();
        }
        const QTemporaryDir bench;
        const History history({bench.filePath(QStringLiteral("historico.sqlite")), url, {}, {}});
        EXPECT_EQ(history.unverifiedNotice().contains(kOtherComputer), c.unverifiedNotice)
            << history.unverifiedNotice().toStdString();
    }
}

TEST(HistoryTlsTest, AClientCertificateFromTheSettingsFileLogsIn) {
    QLX_START_TLS_POSTGRES(server, certificates);
    const QString role = QLatin1String(TestCertificates::kClientRole);
    ASSERT_TRUE(server->createRole(role));
    ASSERT_TRUE(server->createDatabase(QStringLiteral("historico_certificado"), role));
    const QString url =
        server->urlAt(kOtherComputer, role, QString(), QStringLiteral("historico_certificado"));
    QTemporaryDir dir;
    const QString settingsPath = dir.filePath(QStringLiteral("qlx4200-toolkit.conf"));
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(QStringLiteral("history/sslrootcert"),
                      certificates.path(QStringLiteral("ca.crt")));
    settings.sync();
    // The server logs this role in by its certificate only.
    EXPECT_TRUE(connectTo(configuredServerUrl({url, {}, settingsPath}), *server)
                    .problem.contains(QStringLiteral("certificate")));

    settings.setValue(QStringLiteral("history/sslcert"),
                      certificates.path(QStringLiteral("client.crt")));
    settings.setValue(QStringLiteral("history/sslkey"),
                      certificates.path(QStringLiteral("client.key")));
    settings.sync();
    const Connection connection = connectTo(configuredServerUrl({url, {}, settingsPath}), *server);
    EXPECT_EQ(connection.problem.toStdString(), "");
    EXPECT_EQ(connection.encrypted.toStdString(), "t");
}

}  // namespace
}  // namespace qlx::history
