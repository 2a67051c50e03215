// Servers that take a connection and then never answer, for the tests that bound the history's
// sender: a listener that accepts and stays silent, a table lock held by another session of a
// real server, and a server backend stopped in the middle of its work.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>
#include <csignal>
#include <thread>

#include "throwaway_postgres.h"

namespace qlx {

// A TCP port whose kernel completes every connection while nobody reads: libpq's start-up
// message is never answered.
class SilentListener {
  public:
    SilentListener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 64);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(socket_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    [[nodiscard]] QString url() const {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
            .arg(QLatin1String(ThrowawayPostgres::kUser), QString::number(port_),
                 QLatin1String(ThrowawayPostgres::kDatabase));
    }

  private:
    int socket_;
    int port_ = 0;
};

// Another session holds the history's table of writes locked, so every insert waits. The server
// ends that session after `most` idle, so a sender that waits without a bound is held that long
// and no longer.
class HeldTableLock {
  public:
    explicit HeldTableLock(const ThrowawayPostgres& server, int mostSeconds = 5)
        : name_(QStringLiteral("lock-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server.port());
        db.setDatabaseName(QLatin1String(ThrowawayPostgres::kDatabase));
        db.setUserName(QLatin1String(ThrowawayPostgres::kUser));
        held_ = db.open() && db.transaction() &&
                QSqlQuery(db).exec(
                    QStringLiteral("SET LOCAL idle_in_transaction_session_timeout = '%1s'")
                        .arg(mostSeconds)) &&
                QSqlQuery(db).exec(
                    QStringLiteral("LOCK TABLE history_writes IN ACCESS EXCLUSIVE MODE"));
        if (!held_) {
            problem_ = db.lastError().text();
        }
    }
    ~HeldTableLock() { release(); }
    HeldTableLock(const HeldTableLock&) = delete;
    HeldTableLock& operator=(const HeldTableLock&) = delete;

    [[nodiscard]] bool held() const { return held_; }
    [[nodiscard]] const QString& problem() const { return problem_; }

    void release() {
        if (QSqlDatabase::contains(name_)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name_, false);
                db.rollback();
                db.close();
            }
            QSqlDatabase::removeDatabase(name_);
        }
    }

  private:
    QString name_;
    bool held_ = false;
    QString problem_;
};

// The server process of every connection the programs opened (application_name), stopped: it
// neither answers nor ends a statement by its own limit. Started again when this goes, or after
// `mostSeconds`, so a sender that waits without a bound is held that long and no longer.
class StoppedBackends {
  public:
    explicit StoppedBackends(ThrowawayPostgres& server, int mostSeconds = 5) {
        const QString found = server.query(QStringLiteral(
            "SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE application_name = "
            "'qlx4200-toolkit'"));
        for (const QString& pid : found.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            pids_.push_back(pid.toInt());
        }
        for (const int pid : pids_) {
            ::kill(pid, SIGSTOP);
        }
        watchdog_ = std::thread([this, mostSeconds] {
            QElapsedTimer timer;
            timer.start();
            while (!released_ && timer.elapsed() < mostSeconds * 1000LL) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            resume();
        });
    }
    ~StoppedBackends() {
        released_ = true;
        watchdog_.join();
    }
    StoppedBackends(const StoppedBackends&) = delete;
    StoppedBackends& operator=(const StoppedBackends&) = delete;

    [[nodiscard]] std::size_t count() const { return pids_.size(); }

  private:
    void resume() {
        for (const int pid : pids_) {
            ::kill(pid, SIGCONT);
        }
    }

    std::vector<int> pids_;
    std::atomic<bool> released_{false};
    std::thread watchdog_;
};

}  // namespace qlx
