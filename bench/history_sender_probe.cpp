// Times the history's sender against a throwaway PostgreSQL server (tests/throwaway_postgres.h,
// so it runs as root with the postgresql package installed):
//   history_sender_probe [runs] [rate|one]
// Prints on standard error, one line each:
//   "sender 10000 waiting: <entries/s median> <entries/s fastest>", the same for 100000, each
//   beside "copy <n>: <entries/s median> <fastest>", the server loading the same rows with COPY;
//   "one write, 1000000 sent, server: <ms median> <ms fastest>" and the same without a server,
//   both the whole of what a command does with its history: open, record, last pass, close;
//   then both again timed from the end of the sender's first pass (its connection made), as in
//   a command whose talk with the board takes longer than connecting; and before those,
//   "connecting to the server: <ms median> <ms fastest>", the connection and schema check.
// Every write holds every field (8 entries), as a profile's does.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "history.h"
#include "history_database.h"
#include "history_sender.h"
#include "history_texts.h"
#include "run_figures.h"
#include "throwaway_postgres.h"

namespace {

using qlx::history::StoredWrite;

qlx::history::WriteRecord profileWrite(int serial) {
    qlx::history::WriteRecord write;
    qlx::history::stampWrite(write, QStringLiteral("qlx4200-cli"));
    write.station = QStringLiteral("bancada-1");
    write.board = {QStringLiteral("SN-%1").arg(serial), QStringLiteral("0102"),
                   QStringLiteral("0304")};
    const qlx::FieldValues found;
    write.asFound = qlx::history::configurationTexts(found);
    write.asLeft = write.asFound;
    for (const qlx::BoardField field : qlx::kAllBoardFields) {
        qlx::history::FieldWrite entry;
        entry.field = field;
        entry.before = qlx::history::valueTexts(field, found[field]);
        entry.sent = entry.before;
        entry.acknowledged = true;
        entry.readBack = entry.before;
        entry.verified = true;
        write.fields.append(entry);
    }
    return write;
}

// A local file with `entries` entries in writes of every field; empty when made.
QString fillLocal(const QString& path, qint64 entries) {
    qlx::history::HistoryDatabase local;
    QString problem = local.openLocal(path);
    const qint64 writes = entries / qlx::kAllBoardFields.size();
    constexpr qint64 kWritesPerTransaction = 5000;
    for (qint64 first = 0; problem.isEmpty() && first < writes; first += kWritesPerTransaction) {
        QList<StoredWrite> batch;
        for (qint64 i = first; i < std::min(writes, first + kWritesPerTransaction); ++i) {
            StoredWrite write;
            write.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            write.record = profileWrite(static_cast<int>(i));
            for (qsizetype f = 0; f < write.record.fields.size(); ++f) {
                write.entryUuids << QUuid::createUuid().toString(QUuid::WithoutBraces);
            }
            batch << write;
        }
        problem = local.store(batch);
    }
    return problem;
}

// Runs `sql` on the local file outside the history's code.
bool runLocal(const QString& path, const QString& sql) {
    bool ran = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ran = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ran;
}

// Seconds from the sender's start until it found nothing waiting.
double sendAll(const QString& path, const QString& url) {
    std::mutex mutex;
    std::condition_variable done;
    bool empty = false;
    QElapsedTimer timer;
    timer.start();
    qlx::history::HistorySender sender(path, *qlx::history::parseServerUrl(url).address, {},
                                       [&](const qlx::history::SenderStatus& status) {
                                           const std::lock_guard lock(mutex);
                                           empty = status.waiting == 0;
                                           done.notify_all();
                                       });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return empty; });
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Milliseconds of what a command does with its history: open it, record one write, the last
// pass, close. With `connected`, timed from the end of the sender's first pass, as when the
// command's talk with the board hides the connection; -1 when the write was not sent.
double oneCommand(const QString& path, const QString& url, bool connected,
                  const qlx::history::WriteRecord& write) {
    std::mutex mutex;
    std::condition_variable passed;
    bool firstPass = false;
    QElapsedTimer timer;
    timer.start();
    qint64 waiting = 0;
    {
        qlx::history::HistoryOptions options{path, url, std::chrono::seconds(30),
                                             [&](const qlx::history::SenderStatus&) {
                                                 const std::lock_guard lock(mutex);
                                                 firstPass = true;
                                                 passed.notify_all();
                                             }};
        qlx::history::History history(options);
        if (connected && !url.isEmpty()) {
            std::unique_lock lock(mutex);
            passed.wait(lock, [&] { return firstPass; });
            timer.restart();
        }
        if (!history.record(write).kept) {
            std::fprintf(stderr, "record failed\n");
            return -1;
        }
        history.finishSending();
        waiting = history.waitingEntries();
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!url.isEmpty() && waiting != 0) {
        std::fprintf(stderr, "not sent\n");
        return -1;
    }
    return ms;
}

void printRate(const char* what, qint64 entries, const std::vector<double>& seconds) {
    std::vector<double> rates;
    rates.reserve(seconds.size());
    for (const double s : seconds) {
        rates.push_back(static_cast<double>(entries) / s);
    }
    std::sort(rates.begin(), rates.end());
    std::fprintf(stderr, "%s %lld: %.0f %.0f\n", what, static_cast<long long>(entries),
                 rates[rates.size() / 2], rates.back());
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString part = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    qlx::ThrowawayPostgres server;
    const QString why = server.start();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir folder;
    // The server's own folder is readable by postgres, for COPY.
    const QString dump =
        QStringLiteral("/tmp/qlx-sender-probe-%1").arg(QCoreApplication::applicationPid());
    const QString clearServer =
        QStringLiteral("TRUNCATE history_entries, history_writes RESTART IDENTITY");
    for (const qint64 entries : {qint64{10000}, qint64{100000}}) {
        if (part == QStringLiteral("one")) {
            break;
        }
        const QString path = folder.filePath(QStringLiteral("espera-%1.sqlite").arg(entries));
        const QString problem = fillLocal(path, entries);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "filling failed: %s\n", qPrintable(problem));
            return 1;
        }
        std::vector<double> sender;
        std::vector<double> copy;
        for (int run = 0; run < runs; ++run) {
            server.query(clearServer);
            runLocal(path, QStringLiteral("UPDATE history_writes SET sent = 0"));
            sender.push_back(sendAll(path, server.url()));
            server.query(QStringLiteral("COPY history_writes TO '%1.w'; COPY history_entries TO "
                                        "'%1.e'; %2")
                             .arg(dump, clearServer));
            QElapsedTimer timer;
            timer.start();
            server.query(QStringLiteral("COPY history_writes FROM '%1.w'; COPY history_entries "
                                        "FROM '%1.e'")
                             .arg(dump));
            copy.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        }
        QFile::remove(dump + QStringLiteral(".w"));
        QFile::remove(dump + QStringLiteral(".e"));
        printRate("sender", entries, sender);
        printRate("copy", entries, copy);
    }

    if (part == QStringLiteral("rate")) {
        return 0;
    }
    // What the first pass pays before it sends: connecting and checking the server's schema.
    {
        std::vector<double> milliseconds;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            qlx::history::HistoryDatabase shared;
            if (!shared.openServer(*qlx::history::parseServerUrl(server.url()).address).isEmpty()) {
                return 1;
            }
            milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::fprintf(stderr, "connecting to the server: ");
        qlx::bench::printMedianAndFastest(milliseconds);
    }
    // A million entries already sent, on both sides.
    constexpr qint64 kSent = 1000000;
    const QString sentPath = folder.filePath(QStringLiteral("enviado.sqlite"));
    const QString problem = fillLocal(sentPath, kSent);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "filling failed: %s\n", qPrintable(problem));
        return 1;
    }
    runLocal(sentPath, QStringLiteral("UPDATE history_writes SET sent = 1"));
    server.query(clearServer);
    server.query(
        QStringLiteral(
            "INSERT INTO history_writes (uuid, written_at, station, os_user, tool, tool_version, "
            "serial_number, hardware_version, firmware_version, as_found, as_left) SELECT "
            "gen_random_uuid()::text, '2026-01-01T00:00:00.000Z', 'bancada-1', 'u', 't', '1', "
            "'SN-' || n, 'h', 'f', '{}', '{}' FROM generate_series(1, %1) n; INSERT INTO "
            "history_entries (uuid, write_uuid, position, field, before_wire, before_shown, "
            "sent_wire, sent_shown, acknowledged, verified) SELECT gen_random_uuid()::text, "
            "w.uuid, "
            "p, 'offset', '0', '0', '0', '0', 1, 1 FROM history_writes w, generate_series(0, 7) p")
            .arg(kSent / 8));
    const QString alonePath = folder.filePath(QStringLiteral("sozinho.sqlite"));
    QFile::copy(sentPath, alonePath);
    for (const bool connected : {false, true}) {
        for (const bool withServer : {true, false}) {
            std::vector<double> milliseconds;
            for (int run = 0; run < runs; ++run) {
                const double ms =
                    oneCommand(withServer ? sentPath : alonePath,
                               withServer ? server.url() : QString(), connected, profileWrite(run));
                if (ms < 0) {
                    return 1;
                }
                milliseconds.push_back(ms);
            }
            std::fprintf(stderr, "one write, %lld sent, %s%s: ", static_cast<long long>(kSent),
                         withServer ? "server" : "no server",
                         connected ? ", after the first pass" : "");
            qlx::bench::printMedianAndFastest(milliseconds);
        }
    }
    return 0;
}
