// Bench mode: one profile applied and verified on each board as soon as it is connected.
#include "bench_mode.h"

#include <QStringList>
#include <algorithm>

#include "config_read_back.h"
#include "config_transfer.h"
#include "device_config_state.h"
#include "global_variables.h"
#include "history_service.h"
#include "serial_management.h"
#include "write_capture.h"

namespace qlx::ui {

namespace {

// What the link's thread brings back.
struct BenchReplies {
    bool opened = true;
    ConfigSaveReplies replies;
    std::optional<ConfigRead> reread;
};

// The write's verdict in a few words, naming each field that is not as the profile says.
QString failureText(const ConfigWriteOutcome& outcome) {
    QStringList fields;
    for (const BoardField field : kAllBoardFields) {
        const QString trouble = fieldTrouble(outcome, field);
        if (!trouble.isEmpty()) {
            fields.append(fieldLabel(field) + QStringLiteral(" ") + trouble);
        }
    }
    if (fields.isEmpty() && !outcome.verified()) {
        return QStringLiteral("a leitura de volta falhou");
    }
    return fields.join(QStringLiteral(", "));
}

}  // namespace

BenchMode::BenchMode(ConfigProfile profile, bool withName, QObject* parent)
    : QObject(parent), profile_(std::move(profile)), withName_(withName) {}

void BenchMode::configure(const AppServicesPtr& services, const BenchBoard& board) {
    if (running_) {
        return;
    }
    running_ = true;
    const FieldValues target = profileTarget(profile_, board.held, withName_);
    const ConfigSendPlan plan = profilePlan(target, board.held, !board.plausible);
    const QString serial = board.identity.at(fieldIndex(IdentityField::serialNumber)).trimmed();
    history::WriteRecorder* recorder = services->history ? &services->history->history() : nullptr;
    services->link->request(
        this,
        [plan, board](LinkJob& job) {
            SerialManagement& link = job.link();
            BenchReplies replies;
            if (!board.plausible) {
                // The implausible read closed the port.
                link.setPort(board.port);
                link.openPort();
                if (link.lastOpenError()) {
                    link.closePort();
                    replies.opened = false;
                    return replies;
                }
            }
            replies.replies = wire::writeAndVerifyPlan(link, plan);
            if (!board.plausible) {
                replies.reread = decodeConfigRead(wire::readConfigReplies(link));
                if (!replies.reread->plausible) {
                    link.closePort();
                }
            }
            return replies;
        },
        [this, plan, serial, recorder, identity = board.identity](const BenchReplies& replies) {
            running_ = false;
            BenchResult result;
            result.serialNumber = serial;
            if (!replies.opened) {
                result.failure = QStringLiteral("a porta não abriu");
            } else {
                result.outcome = state::applyConfigWrite(plan, replies.replies);
                result.failure = failureText(result.outcome);
                const history::RecordResult recorded = history::recordWrite(
                    recorder, {QStringLiteral("qlx4200-toolkit"), profile_.origin}, result.outcome,
                    identity);
                if (!recorded.kept && !recorded.problem.isEmpty()) {
                    result.historyWarning = history::notKeptWarning(recorded);
                }
                result.reread = replies.reread;
                if (replies.reread) {
                    state::applyConfigRead(*replies.reread);
                } else if (result.verified()) {
                    // The page shows what the board now holds.
                    state::takeBoardValuesAsEdited(deviceState());
                }
            }
            ++turns_;
            if (serial.isEmpty()) {
                ++unnamedBoards_;
                unnamedVerified_ += result.verified() ? 1 : 0;
            } else {
                verifiedBySerial_.insert(serial, result.verified());
            }
            result.versionWarnings = profileWarnings(profile_, identity);
            emit finished(result);
        });
}

BenchCounts BenchMode::counts() const {
    BenchCounts counts;
    counts.boards = static_cast<int>(verifiedBySerial_.size()) + unnamedBoards_;
    counts.connections = turns_ + silentConnections_;
    counts.verified =
        static_cast<int>(std::count(verifiedBySerial_.cbegin(), verifiedBySerial_.cend(), true)) +
        unnamedVerified_;
    return counts;
}

std::optional<BenchBoard> benchBoardOfLastAttempt(const AppServices& services) {
    if (!services.lastRead || !services.lastRead->answered ||
        services.lastAttemptedPort.isEmpty()) {
        return std::nullopt;
    }
    return BenchBoard{services.lastAttemptedPort, services.lastRead->held,
                      services.lastRead->identity, services.lastRead->plausible};
}

}  // namespace qlx::ui
