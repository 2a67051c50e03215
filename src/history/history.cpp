// Keeps the history of writes locally and hands it to the sender.
#include "history.h"

namespace qlx::history {

History::History(HistoryOptions options) : options_(std::move(options)) {
    ensureOpen();
    if (options_.serverUrl.isEmpty()) {
        return;
    }
    const ParsedServerUrl parsed = parseServerUrl(options_.serverUrl);
    if (!parsed.address) {
        serverProblem_ = parsed.problem + QStringLiteral("; o histórico fica só neste computador");
        return;
    }
    sender_ = std::make_unique<HistorySender>(
        options_.databasePath, *parsed.address,
        SenderBounds{options_.retry, options_.statementTimeout, options_.closing},
        options_.onSenderStatus);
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
    if (!sender_) {
        for (StoredWrite& write : found) {
            write.waiting = false;  // there is no server to wait for
        }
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
    return local_.write(uuid, problem);
}

void History::finishSending(std::chrono::milliseconds within,
                            const std::function<bool()>& stopRequested) {
    if (sender_) {
        sender_->finish(within, stopRequested);
    }
}

}  // namespace qlx::history
