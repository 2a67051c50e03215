// Declares the history of writes as both programs use it: the local database, written before a
// write is reported done, and the sender that forwards it to a shared server when one is set.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "history_database.h"
#include "history_sender.h"
#include "write_record.h"

namespace qlx::history {

// How long a program's last pass may send when nothing else bounds it: what is left waits for
// the next run.
inline constexpr std::chrono::milliseconds kFinishingWait{3000};

// How one program keeps its history.
struct HistoryOptions {
    QString databasePath;  // the local SQLite file
    QString serverUrl;     // empty: local only
    // How long the sender waits before it tries an unreachable server again.
    std::chrono::milliseconds retry{std::chrono::seconds(30)};
    // Runs on the sender's thread after each of its passes.
    std::function<void(const SenderStatus&)> onSenderStatus;
    // The writes are a simulated board's (--sim, --demo): they go to the demonstration history
    // beside databasePath, never to a server, and every write read back is marked simulated.
    bool simulatedBoard = false;
    // How long a write waits for another program writing the local file.
    std::chrono::milliseconds busyTimeout = kLocalBusyTimeout;
    std::chrono::milliseconds statementTimeout = kStatementTimeout;  // on the server
    // How long closing waits for the sender before it leaves it to end by itself.
    std::chrono::milliseconds closing = kClosingWait;
};

// What became of one write's entry in the history.
struct RecordResult {
    bool kept = false;
    QString problem;    // Portuguese; why the write is not in the history
    QString writeUuid;  // the write's UUID; of a check, the check's own
    // Where the write waits when the database could not take it now; empty when it is in the
    // history, or could not be kept at all.
    QString pendingPath;
};

// What records a write: the one entry point of the history.
class WriteRecorder {
  public:
    virtual ~WriteRecorder() = default;
    WriteRecorder() = default;
    WriteRecorder(const WriteRecorder&) = delete;
    WriteRecorder& operator=(const WriteRecorder&) = delete;
    virtual RecordResult record(const WriteRecord& write) = 0;
};

class History : public WriteRecorder {
  public:
    explicit History(HistoryOptions options);
    ~History() override;
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Commits the write locally in one transaction, then lets the sender know. A write the
    // local database cannot take (busy, damaged, of a newer schema) waits in the side journal
    // beside it (PendingWrites); each open of the database takes the journal in first, so a
    // database that cannot be opened is tried again on each write.
    RecordResult record(const WriteRecord& write) override;
    // Keeps a measurement check as a write is kept: committed locally in one transaction (or
    // waiting whole in the side journal) before it is reported kept, then forwarded by the
    // sender once. A simulated board's check is kept only in the demonstration history.
    RecordResult recordCheck(const MeasurementCheck& check);
    // The checks the filter takes (board, first day, limit), newest first.
    QList<StoredCheck> checks(const HistoryFilter& filter, QString* problem);
    // The board's latest check; nullopt when it has none or the history cannot be read
    // (`problem` says which).
    std::optional<MeasurementCheck> latestCheck(const QString& serialNumber, QString* problem);

    // Why the local database cannot be used; empty when it can.
    [[nodiscard]] const QString& localProblem() const { return localProblem_; }
    // Why a configured server is not used (a bad URL, a simulated board's history); empty when
    // it is or none is set.
    [[nodiscard]] const QString& serverProblem() const { return serverProblem_; }
    // To be said once when the URL lets the history travel to another computer without a
    // verified certificate and host name; empty otherwise.
    [[nodiscard]] const QString& unverifiedNotice() const { return unverifiedNotice_; }
    [[nodiscard]] bool sendsToServer() const { return sender_ != nullptr; }
    [[nodiscard]] SenderStatus senderStatus() const;
    // The file in use: the demonstration history's for a simulated board.
    [[nodiscard]] const QString& databasePath() const { return options_.databasePath; }
    // The demonstration history, of a simulated board: local only, its writes marked simulated.
    [[nodiscard]] bool simulatedBoard() const { return options_.simulatedBoard; }
    // The side journal where writes wait while the local database cannot take them.
    [[nodiscard]] QString pendingPath() const;

    // Entries waiting for the server; -1 when not known.
    [[nodiscard]] qint64 waitingEntries();
    QList<StoredWrite> writes(const HistoryFilter& filter, QString* problem);
    // The same writes one at a time as they are read (HistoryDatabase::forEachWrite), for an
    // export of any size. Empty when all were read or the visitor stopped; otherwise why not.
    QString forEachWrite(const HistoryFilter& filter, const WriteVisitor& visit);
    std::optional<StoredWrite> write(const QString& uuid, QString* problem);

    // The chains of the local file's entries, checked (verifyChain); nullopt when the file
    // cannot be read (`problem` says why).
    std::optional<ChainVerdict> verifyLocalChain(QString* problem);
    // The same of the server's entries, through a connection of its own; nullopt when no server
    // is used (`problem` empty) or it cannot be read (`problem` says why).
    std::optional<ChainVerdict> verifyServerChain(QString* problem);
    // Runs `work` on a connection of its own to the shared server, for what is read there
    // rather than in the local file. Empty when it ran and said nothing; otherwise why not
    // (no server used, the server not reached, or what `work` returned).
    QString readServer(const std::function<QString(HistoryDatabase&)>& work);

    // The sender's last pass, for a program about to end: it sends for at most `within`, or
    // until `stopRequested` says so, and leaves the rest waiting; afterwards nothing more is
    // sent.
    void finishSending(std::chrono::milliseconds within = kFinishingWait,
                       const std::function<bool()>& stopRequested = {});

  private:
    bool ensureOpen();
    RecordResult keepPending(const StoredWrite& write, const QString& problem);
    RecordResult keepPendingCheck(const StoredCheck& check, const QString& problem);

    HistoryOptions options_;
    HistoryDatabase local_;
    QString localProblem_;
    QString serverProblem_;
    QString unverifiedNotice_;
    std::unique_ptr<HistorySender> sender_;
    std::optional<ServerAddress> server_;  // the server the sender forwards to
};

}  // namespace qlx::history
