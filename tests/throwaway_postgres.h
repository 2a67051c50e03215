// A PostgreSQL server of the test's own: initdb and pg_ctl run as the postgres user on a data
// folder and socket folder inside the test's temporary folder, on a free loopback port, with a
// login role whose password only a libpq password file knows. Removed when the object goes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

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

    // Empty when the server runs; otherwise why it could not be started.
    QString start() {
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
        pass.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                       .arg(QString::number(port_), QLatin1String(kUser), QLatin1String(kPassword))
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
                      QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                          .arg(QString::number(port_), socketDir())});
    }

    [[nodiscard]] QString url(const QString& user = QLatin1String(kUser)) const {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
            .arg(user, QString::number(port_), QLatin1String(kDatabase));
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
    static std::unique_ptr<ThrowawayPostgres> startOrSkip(QString* why) {
        auto server = std::make_unique<ThrowawayPostgres>();
        *why = server->start();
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

    // posix_spawn rather than QProcess: ThreadSanitizer sees its children, so the sender's
    // thread can be checked while the server is started and stopped.
    bool run(const QString& program, const QStringList& arguments) {
        const QString outputPath = dir_.filePath(QStringLiteral("command-output"));
        std::vector<QByteArray> words{program.toLocal8Bit()};
        for (const QString& argument : arguments) {
            words.push_back(argument.toLocal8Bit());
        }
        std::vector<char*> argv;
        for (QByteArray& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray output = outputPath.toLocal8Bit();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const QByteArray folder = dir_.path().toLocal8Bit();
        pid_t child = 0;
        // The child starts in the test's folder, which the postgres user can enter.
        const QByteArray previous = QDir::currentPath().toLocal8Bit();
        const bool changed = ::chdir(folder.constData()) == 0;
        const int spawned =
            posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), environ);
        if (changed) {
            (void)::chdir(previous.constData());
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        const bool ended = spawned == 0 && ::waitpid(child, &status, 0) == child;
        QFile file(outputPath);
        lastOutput_ =
            file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    QTemporaryDir dir_;
    QString bin_;
    QString lastOutput_;
    int port_ = 0;
    bool started_ = false;
};

// In a test body: a running server, or the test skipped (failed with CI=true).
#define QLX_START_POSTGRES(server)                                                       \
    QString whyNoServer;                                                                 \
    const std::unique_ptr<ThrowawayPostgres> server =                                    \
        ThrowawayPostgres::startOrSkip(&whyNoServer);                                    \
    if (!server) {                                                                       \
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {                       \
            FAIL() << "CI=true and no PostgreSQL server: " << whyNoServer.toStdString(); \
        }                                                                                \
        GTEST_SKIP() << whyNoServer.toStdString();                                       \
    }

}  // namespace qlx
