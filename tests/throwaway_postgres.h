// A PostgreSQL server of the test's own: initdb and pg_ctl run as the postgres user on a data
// folder and socket folder inside the test's temporary folder, on a free port of 127.0.0.1, .2
// and .3 (the last two stand for another computer), with login roles whose password only a
// libpq password file knows; with TLS when given the test's certificates. Removed when the
// object goes.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "run_program.h"
#include "test_certificates.h"

namespace qlx {

class ThrowawayPostgres {
  public:
    static constexpr const char* kUser = "bancada";
    static constexpr const char* kDatabase = "historico";

    ThrowawayPostgres() = default;
    ~ThrowawayPostgres() {
        if (started_) {
            pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
        }
    }
    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

    // Empty when the server runs; otherwise why it could not be started. With `tls`, the server
    // speaks TLS with its certificate, and the client certificate's role logs in by it.
    QString start(const TestCertificates* tls = nullptr) {
        bin_ = binFolder();
        if (bin_.isEmpty()) {
            return QStringLiteral("no PostgreSQL server under /usr/lib/postgresql");
        }
        if (geteuid() != 0) {
            return QStringLiteral("starting a PostgreSQL server as postgres needs root");
        }
        if (!dir_.isValid()) {
            return QStringLiteral("no temporary folder");
        }
        port_ = freePort();
        QDir(dir_.path()).mkpath(QStringLiteral("socket"));
        if (!run(QStringLiteral("chown"),
                 {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), dir_.path()})) {
            return QStringLiteral("chown failed");
        }
        if (!asPostgres(
                bin_ + QStringLiteral("/initdb"),
                {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("postgres"),
                 QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                 QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")})) {
            return QStringLiteral("initdb failed: ") + lastOutput_;
        }
        QString why = allowOtherAddresses();
        if (why.isEmpty() && tls != nullptr) {
            why = useCertificates(*tls);
        }
        if (!why.isEmpty()) {
            return why;
        }
        if (!startServer()) {
            return QStringLiteral("pg_ctl start failed: ") + lastOutput_;
        }
        started_ = true;
        if (!superuserSql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                              .arg(QLatin1String(kUser), QLatin1String(kPassword))) ||
            !superuserSql(QStringLiteral("CREATE DATABASE %1 OWNER %2")
                              .arg(QLatin1String(kDatabase), QLatin1String(kUser)))) {
            return QStringLiteral("creating the role failed: ") + lastOutput_;
        }
        // libpq reads the password from here; the URLs never carry it.
        const QString passFile = dir_.filePath(QStringLiteral("pgpass"));
        QFile pass(passFile);
        if (!pass.open(QIODevice::WriteOnly)) {
            return QStringLiteral("no password file");
        }
        pass.write(QStringLiteral("*:%1:*:*:%2\n")
                       .arg(QString::number(port_), QLatin1String(kPassword))
                       .toUtf8());
        pass.close();
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("PGPASSFILE", passFile.toLocal8Bit());
        return {};
    }

    bool stop() {
        return pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast"),
                      QStringLiteral("-w")});
    }
    bool startServer() {
        return pgCtl({QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-l"),
                      dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                      QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1,127.0.0.2,"
                                     "127.0.0.3 -c fsync=off%3")
                          .arg(QString::number(port_), socketDir(), tlsSettings_)});
    }

    [[nodiscard]] QString url(const QString& user = QLatin1String(kUser)) const {
        return urlAt(QStringLiteral("127.0.0.1"), user);
    }
    // The URL of the server as `host` reaches it; `query` (e.g. "sslmode=require") is added.
    [[nodiscard]] QString urlAt(const QString& host, const QString& user = QLatin1String(kUser),
                                const QString& query = {},
                                const QString& database = QLatin1String(kDatabase)) const {
        return QStringLiteral("postgresql://%1@%2:%3/%4%5")
            .arg(user, host, QString::number(port_), database,
                 query.isEmpty() ? QString() : QLatin1Char('?') + query);
    }

    // A login role with the password the password file knows; it owns nothing.
    bool createRole(const QString& role) {
        return superuserSql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                                .arg(role, QLatin1String(kPassword)));
    }
    bool createDatabase(const QString& database, const QString& owner) {
        return superuserSql(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database, owner));
    }
    // Runs `sql` on `database` as `role` (the socket trusts it: only the role's rights count);
    // true when it went through. `output` gets psql's output, the refusal included.
    bool sqlAs(const QString& role, const QString& database, const QString& sql,
               QString* output = nullptr) {
        const bool ran = asPostgres(
            bin_ + QStringLiteral("/psql"),
            {QStringLiteral("-h"), socketDir(), QStringLiteral("-p"), QString::number(port_),
             QStringLiteral("-U"), role, QStringLiteral("-d"), database, QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-tA"), QStringLiteral("-c"), sql});
        if (output != nullptr) {
            *output = lastOutput_.trimmed();
        }
        return ran;
    }
    [[nodiscard]] int port() const { return port_; }

    // One value a query of the history database gives, through psql on the socket.
    QString query(const QString& sql) {
        if (!asPostgres(bin_ + QStringLiteral("/psql"),
                        {QStringLiteral("-h"), socketDir(), QStringLiteral("-p"),
                         QString::number(port_), QStringLiteral("-d"), QLatin1String(kDatabase),
                         QStringLiteral("-tA"), QStringLiteral("-c"), sql})) {
            return QStringLiteral("error: ") + lastOutput_;
        }
        return lastOutput_.trimmed();
    }

    // Skips the test when the server cannot be started, or fails it with CI=true.
    static std::unique_ptr<ThrowawayPostgres> startOrSkip(QString* why,
                                                          const TestCertificates* tls = nullptr) {
        auto server = std::make_unique<ThrowawayPostgres>();
        *why = server->start(tls);
        if (!why->isEmpty()) {
            return nullptr;
        }
        return server;
    }

  private:
    static constexpr const char* kPassword = "senha-de-teste";

    static QString binFolder() {
        const QDir versions(QStringLiteral("/usr/lib/postgresql"));
        for (const QString& version :
             versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
            const QString bin = versions.filePath(version + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/pg_ctl"))) {
                return bin;
            }
        }
        return {};
    }

    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    [[nodiscard]] QString dataDir() const { return dir_.filePath(QStringLiteral("data")); }
    [[nodiscard]] QString socketDir() const { return dir_.filePath(QStringLiteral("socket")); }

    bool superuserSql(const QString& sql) {
        return asPostgres(
            bin_ + QStringLiteral("/psql"),
            {QStringLiteral("-h"), socketDir(), QStringLiteral("-p"), QString::number(port_),
             QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
    }

    bool pgCtl(const QStringList& arguments) {
        return asPostgres(bin_ + QStringLiteral("/pg_ctl"),
                          QStringList{QStringLiteral("-D"), dataDir()} + arguments);
    }

    bool asPostgres(const QString& program, const QStringList& arguments) {
        return run(QStringLiteral("runuser"),
                   QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                               QStringLiteral("--"), program} +
                       arguments);
    }

    bool run(const QString& program, const QStringList& arguments) {
        return runProgram(program, arguments, dir_.path(), &lastOutput_);
    }

    // Connections from any loopback address (the source of one to 127.0.0.2 may be 127.0.0.1),
    // and the client certificate's role by its certificate over TLS only; ahead of initdb's lines,
    // since the first line that matches decides.
    QString allowOtherAddresses() {
        QFile hba(QDir(dataDir()).filePath(QStringLiteral("pg_hba.conf")));
        if (!hba.open(QIODevice::ReadOnly)) {
            return QStringLiteral("no pg_hba.conf");
        }
        const QByteArray initdbLines = hba.readAll();
        hba.close();
        const QByteArray lines = QStringLiteral(
                                     "hostssl all %1 127.0.0.0/8 cert\n"
                                     "host all all 127.0.0.0/8 scram-sha-256\n")
                                     .arg(QLatin1String(TestCertificates::kClientRole))
                                     .toUtf8();
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            hba.write(lines + initdbLines) < 0) {
            return QStringLiteral("cannot write pg_hba.conf");
        }
        return {};
    }

    // The server's certificate and key, and the authority that signs client certificates,
    // copied where the postgres user owns them.
    QString useCertificates(const TestCertificates& tls) {
        for (const QString& name : {QStringLiteral("server.crt"), QStringLiteral("server.key"),
                                    QStringLiteral("ca.crt")}) {
            const QString copy = QDir(dataDir()).filePath(name);
            if (!QFile::copy(tls.path(name), copy) ||
                !run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), copy})) {
                return QStringLiteral("cannot copy ") + name;
            }
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        tlsSettings_ = QStringLiteral(
            " -c ssl=on -c ssl_cert_file=server.crt -c ssl_key_file=server.key "
            "-c ssl_ca_file=ca.crt");
        return {};
    }

    QTemporaryDir dir_;
    QString bin_;
    QString lastOutput_;
    QString tlsSettings_;  // postgres options that turn TLS on; empty: none
    int port_ = 0;
    bool started_ = false;
};

// In a test body: a running server, or the test skipped (failed with CI=true).
#define QLX_START_POSTGRES(server)                    \
    QString whyNoServer;                              \
    const std::unique_ptr<ThrowawayPostgres> server = \
        ThrowawayPostgres::startOrSkip(&whyNoServer); \
    QLX_SKIP_WITHOUT(server)

// The same with TLS: `certificates` are made first (openssl), and the server shows theirs.
#define QLX_START_TLS_POSTGRES(server, certificates)                                        \
    TestCertificates certificates;                                                          \
    QString whyNoServer = certificates.make();                                              \
    const std::unique_ptr<ThrowawayPostgres> server =                                       \
        whyNoServer.isEmpty() ? ThrowawayPostgres::startOrSkip(&whyNoServer, &certificates) \
                              : nullptr;                                                    \
    QLX_SKIP_WITHOUT(server)

#define QLX_SKIP_WITHOUT(server)                                                         \
    if (!server) {                                                                       \
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {                       \
            FAIL() << "CI=true and no PostgreSQL server: " << whyNoServer.toStdString(); \
        }                                                                                \
        GTEST_SKIP() << whyNoServer.toStdString();                                       \
    }

}  // namespace qlx
