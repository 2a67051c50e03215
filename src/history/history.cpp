// Keeps the history of writes locally and hands it to the sender.
#include "history.h"

#include "history_location.h"

namespace qlx::history {

History::History(HistoryOptions options) : options_(std::move(options)) {
    if (options_.simulatedBoard) {
        options_.databasePath = demonstrationDatabasePath(options_.databasePath);
    }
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
    sender_ = std::make_unique<HistorySender>(options_.databasePath, *parsed.address,
                                              options_.retry, options_.onSenderStatus);
}

History::~History() = default;

bool History::ensureOpen() {
    if (local_.isOpen()) {
        return true;
    }
    localProblem_ = local_.openLocal(options_.databasePath);
    return localProblem_.isEmpty();
}

RecordResult History::record(const WriteRecord& write) {
    RecordResult result;
    if (!ensureOpen()) {
        result.problem = localProblem_;
        return result;
    }
    result.problem = local_.record(write, &result.writeUuid);
    result.kept = result.problem.isEmpty();
    if (!result.kept) {
        result.writeUuid.clear();
        // A file that went bad meanwhile is opened afresh on the next write.
        local_.close();
        return result;
    }
    if (sender_) {
        sender_->wake();
    }
    return result;
}

SenderStatus History::senderStatus() const { return sender_ ? sender_->status() : SenderStatus{}; }

qint64 History::waitingEntries() { return ensureOpen() ? local_.waitingEntries() : -1; }

QList<StoredWrite> History::writes(const HistoryFilter& filter, QString* problem) {
    if (!ensureOpen()) {
        if (problem != nullptr) {
            *problem = localProblem_;
        }
        return {};
    }
    QList<StoredWrite> found = local_.writes(filter, problem);
    for (StoredWrite& write : found) {
        write.waiting = write.waiting && sender_ != nullptr;  // without a server nothing waits
        write.simulated = options_.simulatedBoard;
    }
    return found;
}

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

void History::finishSending() {
    if (sender_) {
        sender_->finish();
    }
}

}  // namespace qlx::history
