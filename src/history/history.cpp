// Keeps the history of writes locally and hands it to the sender.
#include "history.h"

#include <QJsonDocument>
#include <QUuid>

#include "history_location.h"
#include "local_failure.h"
#include "measurement_check_json.h"
#include "pending_writes.h"
#include "stored_check.h"

namespace qlx::history {

// Keeps each board write and measurement check in a local SQLite file and lets a sender forward
// them to a shared server. Work on the local file goes through ensureOpen, which opens it when
// needed and takes in the side journal before anything newer. What the file cannot take goes to
// that journal through keepPending or keepPendingCheck, and the sender is woken only after a local
// commit. Reads set the waiting and simulated marks from this program's options, and server reads
// open a connection of their own instead of using local_.
History::History(HistoryOptions options) : options_(std::move(options)) {
    if (options_.simulatedBoard) {
        // Replaced inside options_ and before the first open, so the database, the side journal
        // and databasePath() all use the demonstration file from here on.
        options_.databasePath = demonstrationDatabasePath(options_.databasePath);
    }
    // The result can be ignored: a failure stays in localProblem_ and later calls try again.
    // sender_ is still null here, so this open wakes nobody.
    ensureOpen();
    if (options_.serverUrl.isEmpty()) {
        return;
    }
    if (options_.simulatedBoard) {
        // A simulated board's writes must never reach the benches' shared audit trail.
        serverProblem_ = QStringLiteral(
                             "placa simulada: suas gravações ficam só neste computador, no "
                             "histórico de demonstração %1, e não vão para o servidor do "
                             "histórico")
                             .arg(QLatin1String(kDemonstrationDatabaseFileName));
        return;
    }
    const ParsedServerUrl parsed = parseServerUrl(options_.serverUrl);
    if (!parsed.address) {
        serverProblem_ = parsed.problem + QStringLiteral("; o histórico fica só neste computador");
        return;
    }
    unverifiedNotice_ = parsed.address->unverifiedNotice();
    // Kept apart from the sender because verifyServerChain and readServer connect to the same
    // address by themselves.
    server_ = *parsed.address;
    sender_ = std::make_unique<HistorySender>(
        options_.databasePath, *parsed.address,
        SenderBounds{options_.retry, options_.statementTimeout, options_.closing},
        options_.onSenderStatus);
}

History::~History() = default;

namespace {

// UUIDs are made once, before any attempt to store, so a write that is stored again is recognised
// by its UUID and skipped. Entry UUIDs pair with fields by index: a record of three fields gets
// four UUIDs, one for the write and entryUuids 0 to 2.
StoredWrite newStoredWrite(const WriteRecord& record) {
    const auto newUuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    StoredWrite write;
    write.uuid = newUuid();
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        write.entryUuids << newUuid();
    }
    write.record = record;
    return write;
}

}  // namespace

// True means the file is open and the journal was taken in when it opened; an open database
// returns at once without looking at the journal again. On false, localProblem_ holds the reason
// that callers pass on.
bool History::ensureOpen() {
    if (local_.isOpen()) {
        return true;
    }
    localProblem_ = local_.openLocal(options_.databasePath, options_.busyTimeout);
    if (!localProblem_.isEmpty()) {
        return false;
    }
    // The writes that waited go in first, in the order they came, before any newer one.
    const QString pending = PendingWrites(options_.databasePath).takeInto(local_);
    if (!pending.isEmpty()) {
        localProblem_ = localFailureReason(options_.databasePath, pending);
        // Left open, the next call would return true at the top and a newer write would go in
        // ahead of those still waiting.
        local_.close();  // tried again at the next open
        return false;
    }
    if (sender_) {
        sender_->wake();
    }
    return true;
}

// Ends in one of three ways: kept is true; kept is false with a pendingPath, so the write waits in
// the journal; or both are unset and problem tells why it was lost. The UUID is settled before
// opening, so the journal's copy and the result name the same write.
RecordResult History::record(const WriteRecord& write) {
    const StoredWrite stored = newStoredWrite(write);
    if (!ensureOpen()) {
        return keepPending(stored, localProblem_);
    }
    const QString problem = local_.store(stored);
    if (!problem.isEmpty()) {
        // A file that went bad meanwhile is opened afresh on the next write.
        local_.close();
        return keepPending(stored, localFailureReason(options_.databasePath, problem));
    }
    RecordResult result;
    result.kept = true;
    result.writeUuid = stored.uuid;
    if (sender_) {
        sender_->wake();
    }
    return result;
}

RecordResult History::recordCheck(const MeasurementCheck& check) {
    if (check.simulatedBoard && !options_.simulatedBoard) {
        // A simulated board's check must never reach the benches' shared history.
        RecordResult refused;
        refused.problem = QStringLiteral(
            "a verificação é de uma placa simulada e não entra neste histórico; ela fica no "
            "histórico de demonstração");
        return refused;
    }
    StoredCheck stored;
    stored.check = check;

    stored.simulated = options_.simulatedBoard;
    // Either side is enough to mark the check: a real check kept in a demonstration history
    // becomes simulated. This must precede checkJson, because selectChecks later rebuilds the
    // check from that JSON.
    stored.check.simulatedBoard = check.simulatedBoard || options_.simulatedBoard;
    stored.json =
        QString::fromUtf8(QJsonDocument(checkJson(stored.check)).toJson(QJsonDocument::Compact));
    if (!ensureOpen()) {
        return keepPendingCheck(stored, localProblem_);
    }
    const QString problem = local_.storeChecks({stored});
    if (!problem.isEmpty()) {
        local_.close();
        return keepPendingCheck(stored, localFailureReason(options_.databasePath, problem));
    }
    RecordResult result;
    result.kept = true;
    // A check brings its own UUID, so recording the same one twice adds no second row and still
    // reports it as kept.
    result.writeUuid = check.uuid;
    if (sender_) {
        sender_->wake();
    }
    return result;
}

// Leaves kept false even when the journal takes the check, since it is not in the history yet;
// pendingPath is what tells waiting from lost.
RecordResult History::keepPendingCheck(const StoredCheck& check, const QString& problem) {
    RecordResult result;
    result.problem = problem;
    PendingWrites pending(options_.databasePath);
    const QString notKept = pending.append(check);
    if (!notKept.isEmpty()) {
        result.problem += QStringLiteral("; ") + notKept;
        return result;
    }
    result.writeUuid = check.check.uuid;
    result.pendingPath = pending.path();
    return result;
}

QList<StoredCheck> History::checks(const HistoryFilter& filter, QString* problem) {
    if (!ensureOpen()) {
        if (problem != nullptr) {
            *problem = localProblem_;
        }
        return {};
    }
    QList<StoredCheck> found = local_.checks(filter, problem);
    for (StoredCheck& check : found) {
        // The database only knows that a row is not marked sent; with no sender, nothing is
        // waiting to go anywhere.
        check.waiting = check.waiting && sender_ != nullptr;
        // Combined with the row's own mark, because checks have a simulated column; writes have
        // none, so forEachWrite sets theirs from the options alone.
        check.simulated = check.simulated || options_.simulatedBoard;
    }
    return found;
}

// Latest means the latest start time, as checks sorts, not the last one stored. On success
// `problem` is not touched, so pass an empty string to tell "no check" from a failed read.
std::optional<MeasurementCheck> History::latestCheck(const QString& serialNumber,
                                                     QString* problem) {
    HistoryFilter filter;
    filter.serialNumber = serialNumber;
    filter.limit = 1;
    const QList<StoredCheck> found = checks(filter, problem);
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return found.first().check;
}

RecordResult History::keepPending(const StoredWrite& write, const QString& problem) {
    RecordResult result;
    result.problem = problem;
    PendingWrites pending(options_.databasePath);
    const QString notKept = pending.append(write);
    if (!notKept.isEmpty()) {
        // Both reasons are told, the database's first: "A" and then "B" become "A; B".
        result.problem += QStringLiteral("; ") + notKept;
        return result;
    }
    result.writeUuid = write.uuid;
    result.pendingPath = pending.path();
    return result;
}

QString History::pendingPath() const { return PendingWrites(options_.databasePath).path(); }

SenderStatus History::senderStatus() const { return sender_ ? sender_->status() : SenderStatus{}; }

qint64 History::waitingEntries() { return ensureOpen() ? local_.waitingEntries() : -1; }

// A read that fails midway gives an empty list, not the writes read so far.
QList<StoredWrite> History::writes(const HistoryFilter& filter, QString* problem) {
    return collectWrites([&](const WriteVisitor& visit) { return forEachWrite(filter, visit); },
                         problem);
}

QString History::forEachWrite(const HistoryFilter& filter, const WriteVisitor& visit) {
    if (!ensureOpen()) {
        return localProblem_;
    }
    return local_.forEachWrite(filter, [this, &visit](StoredWrite& write) {
        write.waiting = write.waiting && sender_ != nullptr;  // without a server nothing waits
        write.simulated = options_.simulatedBoard;
        // False from the visitor ends the reading early, which still counts as success and returns
        // an empty text.
        return visit(write);
    });
}

// A UUID that is not found gives nullopt with `problem` untouched; a failed read gives nullopt
// with the reason.
std::optional<StoredWrite> History::write(const QString& uuid, QString* problem) {
    if (!ensureOpen()) {
        if (problem != nullptr) {
            *problem = localProblem_;
        }
        return std::nullopt;
    }
    std::optional<StoredWrite> found = local_.write(uuid, problem);
    if (found) {
        found->simulated = options_.simulatedBoard;
    }
    return found;
}

namespace {

// Serves the local file and the server alike. It loads every entry into memory before checking, so
// its cost grows with the whole history.
std::optional<ChainVerdict> verifiedChain(HistoryDatabase& database, QString* problem) {
    QList<ChainEntry> entries;
    QString failure = database.chainEntries(entries);
    if (!failure.isEmpty()) {
        if (problem != nullptr) {
            *problem = std::move(failure);
        }
        return std::nullopt;
    }
    return verifyChain(std::move(entries));
}

}  // namespace

std::optional<ChainVerdict> History::verifyLocalChain(QString* problem) {
    if (!ensureOpen()) {
        if (problem != nullptr) {
            *problem = localProblem_;
        }
        return std::nullopt;
    }
    return verifiedChain(local_, problem);
}

std::optional<ChainVerdict> History::verifyServerChain(QString* problem) {
    if (!server_) {
        return std::nullopt;
    }
    HistoryDatabase server;
    // Must come before openServer, which writes the timeout into the connection's options.
    server.setStatementTimeout(options_.statementTimeout);
    const QString failure = server.openServer(*server_);
    if (!failure.isEmpty()) {
        if (problem != nullptr) {
            *problem = failure;
        }
        return std::nullopt;
    }
    return verifiedChain(server, problem);
}

QString History::readServer(const std::function<QString(HistoryDatabase&)>& work) {
    if (!server_) {
        // Tells a server that was refused, whose reason the constructor left in serverProblem_,
        // from one that was never configured.
        return serverProblem_.isEmpty()
                   ? QStringLiteral(
                         "nenhum servidor do histórico configurado (--history URL, "
                         "QLX4200_HISTORY ou history/url em qlx4200-toolkit.conf)")
                   : serverProblem_;
    }
    HistoryDatabase server;
    server.setStatementTimeout(options_.statementTimeout);
    const QString failure = server.openServer(*server_);
    // The connection closes when this function returns, so `work` must not keep the reference it
    // is given.
    return failure.isEmpty() ? work(server) : failure;
}

void History::finishSending(std::chrono::milliseconds within,
                            const std::function<bool()>& stopRequested) {
    if (sender_) {
        sender_->finish(within, stopRequested);
    }
}

}  // namespace qlx::history
