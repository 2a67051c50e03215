// Declares one connection to a history database, local (SQLite) or shared (PostgreSQL), and what
// the history does with it: keep the schema, store writes, find them again.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "entry_chain.h"
#include "history_location.h"
#include "write_record.h"

namespace qlx {
struct MeasurementCheck;
}

namespace qlx::history {

// A measurement check as the database holds it (stored_check.h): declared only here, so the
// history's users that keep no check need not know the check's types.
struct StoredCheck;

// The schema this build writes; an older one is migrated, a newer one refused.
inline constexpr int kSchemaVersion = 5;
// How long a local write waits for another program that is writing the same file.
inline constexpr std::chrono::milliseconds kLocalBusyTimeout{5000};
// How long a connection to the server may take before it is given up.
inline constexpr int kConnectTimeoutSeconds = 5;
// How long a statement may run on the server before the server ends it.
inline constexpr std::chrono::milliseconds kStatementTimeout{10000};

// A write as the database holds it.
struct StoredWrite {
    QString uuid;
    QStringList entryUuids;  // one per field, in the order of record.fields
    WriteRecord record;
    bool waiting = false;  // local only: not yet on the server
    // Read from the demonstration history: a simulated board's write, shown as "simulada".
    bool simulated = false;
    ChainLink chain{};  // its place in the station's chain, once stored
};

// Which writes (or checks) a query returns, newest first.
struct HistoryFilter {
    QString serialNumber;  // empty: every board
    std::optional<QDate> since;
    int limit = 0;  // 0: no limit
    // A write's UUID: only the writes after it in this order (older, or as old and stored
    // before it), so a page goes on where the last one ended; empty: from the newest.
    QString olderThan;
    // Whether each write comes with the configurations it found and left; an export, which
    // shows neither, reads faster without them.
    bool configurations = true;
};

// Called once per write as it is read, its fields complete and in order; false stops the reading.
// The write is the reader's own, reused for the next one: a visitor keeps what it needs.
using WriteVisitor = std::function<bool(StoredWrite&)>;

// The writes `forEach` hands over, as a list; empty, with `problem` set, when it failed.
QList<StoredWrite> collectWrites(const std::function<QString(const WriteVisitor&)>& forEach,
                                 QString* problem);

// One connection on the thread that opened it (Qt SQL connections are bound to their thread).
// Each function that returns a QString returns an empty one when it worked; otherwise why not,
// in Portuguese, to be shown as it is.
class HistoryDatabase {
  public:
    HistoryDatabase();
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // Opens the file (creating it and its folder, both private to the user) and checks or makes
    // its schema. Empty when usable; otherwise why not.
    [[nodiscard]] QString openLocal(const QString& path,
                                    std::chrono::milliseconds busyTimeout = kLocalBusyTimeout);
    // Connects with libpq's connect_timeout and no password of ours, then checks or makes the
    // schema: one statement when it is this build's, otherwise under a lock, so benches starting
    // together make it once. Empty when usable; otherwise why not.
    [[nodiscard]] QString openServer(const ServerAddress& address);
    // How long each statement may run on the server before the server ends it; for the next
    // openServer.
    void setStatementTimeout(std::chrono::milliseconds timeout) { statementTimeout_ = timeout; }
    // The open server connection's socket, for interruptSocket; -1 when there is none.
    [[nodiscard]] int serverSocket() const;
    [[nodiscard]] bool isOpen() const { return open_; }
    void close();

    // Stores a new write and its entries in one transaction; the entries get their UUIDs here.
    // Empty when committed; otherwise why not.
    [[nodiscard]] QString record(const WriteRecord& record, QString* writeUuid = nullptr);
    // Stores writes made elsewhere in one transaction, keeping their UUIDs; one already there is
    // left as it is. Empty when committed; otherwise why not.
    [[nodiscard]] QString store(const QList<StoredWrite>& writes);
    [[nodiscard]] QString store(const StoredWrite& write) {
        return store(QList<StoredWrite>{write});
    }
    // Local only: the oldest writes not on the server yet, in the order they were made: at most
    // `maxWrites`, and no more than `maxEntries` entries unless the first write alone has more.
    // Found through the index of waiting writes, whatever was sent before.
    QList<StoredWrite> oldestWaiting(int maxWrites, qsizetype maxEntries, QString* problem);
    // Marks the writes as sent, in one transaction. Empty when committed; otherwise why not.
    [[nodiscard]] QString markSent(const QStringList& writeUuids);
    // Local only: commits of this connection no longer wait for the disk. For the sender, whose
    // marks a power cut may undo: those writes are sent again, and the server keeps each once.
    // Empty when set; otherwise why not.
    [[nodiscard]] QString commitWithoutWaitingForTheDisk();
    // How many entries (fields of writes, and checks) wait for the server; -1 when it cannot be
    // told.
    [[nodiscard]] qint64 waitingEntries();

    // The writes the filter takes, newest first, read in one pass and handed over one at a time,
    // so a whole history is never held at once. Empty when every write was read or the visitor
    // stopped; otherwise why not.
    [[nodiscard]] QString forEachWrite(const HistoryFilter& filter, const WriteVisitor& visit);
    // The same writes as a list, for a query whose answer is small (a limit, one board).
    QList<StoredWrite> writes(const HistoryFilter& filter, QString* problem);
    std::optional<StoredWrite> write(const QString& uuid, QString* problem);

    // Stores checks in one transaction, keeping their UUIDs; one already there is left as it
    // is. Empty when committed; otherwise why not.
    [[nodiscard]] QString storeChecks(const QList<StoredCheck>& checks);
    // Local only: the oldest checks not on the server yet, at most `maxChecks`; a simulated
    // board's never wait.
    QList<StoredCheck> oldestWaitingChecks(int maxChecks, QString* problem);
    // Marks the checks as sent, in one transaction. Empty when committed; otherwise why not.
    [[nodiscard]] QString markChecksSent(const QStringList& checkUuids);
    // The checks the filter takes (its board, its first day and its limit), newest first.
    QList<StoredCheck> checks(const HistoryFilter& filter, QString* problem);

    // Every entry (writes and checks, of every station) with its place in its chain and its
    // content made again from what is stored, for verifyChain; `times`, when given, gets each
    // one's time (UTC, as stored). Empty when all were read; otherwise why not.
    [[nodiscard]] QString chainEntries(QList<ChainEntry>& entries, QStringList* times = nullptr);

    [[nodiscard]] QString lastError() const;

  private:
    // Local only: the writes and checks not stored yet, each linked to its station's chain, in
    // one transaction taken for writing before the chain is read.
    [[nodiscard]] QString storeLocally(const QList<StoredWrite>& writes,
                                       const QList<StoredCheck>& checks);
    // Within storeLocally's transaction: the link of a new entry after its station's latest.
    [[nodiscard]] static QString linkToChain(QSqlDatabase& db, const QString& station,
                                             const QString& uuid, const QString& kind,
                                             const QByteArray& content, ChainLink& link);
    [[nodiscard]] static QString isStored(QSqlDatabase& db, const QString& table,
                                          const QString& uuid, bool* stored);
    // Within a migration from before the chain: links every entry, per station, in the order
    // of their times.
    [[nodiscard]] QString chainUnchainedEntries();
    // Each empty when it worked; otherwise why not.
    [[nodiscard]] QString connectLocal(const QString& path, std::chrono::milliseconds busyTimeout);
    [[nodiscard]] QString connectServer(const ServerAddress& address);
    // Checks the schema, or makes or migrates it in one transaction (under a lock on the server).
    [[nodiscard]] QString prepareSchema();
    // Within prepareSchema's transaction.
    [[nodiscard]] QString createSchema();
    [[nodiscard]] QString migrate(int from);
    // Checks of `sql` (id, sent, then the JSON), or empty with `problem` set.
    QList<StoredCheck> selectChecks(const QString& sql, const QVariantList& values,
                                    QString* problem);
    [[nodiscard]] QString markSentIn(const QString& table, const QStringList& uuids);
    QList<StoredWrite> select(const QString& where, const QVariantList& values, const QString& tail,
                              QString* problem);
    // The writes matching `conditions` (on the writes table, as "w"), newest first, at most
    // `limit` of them (0: all), each with its entries, from one query.
    // Empty when every write was read or the visitor stopped; otherwise why not.
    [[nodiscard]] QString readWrites(const QStringList& conditions, const QVariantList& values,
                                     int limit, bool configurations, const WriteVisitor& visit);

    QString connectionName_;
    QString shownLocation_;
    bool server_ = false;
    bool open_ = false;
    std::chrono::milliseconds statementTimeout_ = kStatementTimeout;
};

}  // namespace qlx::history
