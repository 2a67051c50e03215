// Bench mode: one profile applied and verified on each board as soon as it is connected.
#include "bench_mode.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "board_report.h"
#include "checked_save.h"
#include "config_read_back.h"
#include "config_transfer.h"
#include "device_config_state.h"
#include "global_variables.h"
#include "history_service.h"
#include "proposed_file_name.h"
#include "report_pdf.h"
#include "serial_management.h"
#include "write_capture.h"

namespace qlx::ui {

namespace {

// What the link's thread brings back.
struct BenchReplies {
    bool opened = true;
    ConfigSaveReplies replies;
    std::optional<ConfigRead> reread;
    // The board read afresh after its write, for its report (as "Relatório…" reads it).
    std::optional<ConfigRead> boardNow;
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

// The board's report, made as "Relatório…" makes it, written into `folder` under its proposed
// name, never over another file; the path written, or why it was not.
FreeNameSave writeBoardReport(const QString& folder, const ConfigRead& boardNow,
                              const QString& serial, history::History* history,
                              const history::WriteSource& source) {
    report::BoardReport content =
        report::reportOfBoardNow(boardNow, serial, history, QStringLiteral("qlx4200-toolkit"));
    content.operatorName = source.operatorName;
    content.workOrder = source.workOrder;
    const QString name =
        reportFileName(serial, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
    return saveUnderFreeName(folder, name, report::reportPdf(content));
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
    history::History* history = services->history ? &services->history->history() : nullptr;
    history::WriteRecorder* recorder = history;
    const bool reporting = !reportFolder_.isEmpty();
    // Who was on duty when the board went on the wire names its write.
    history::WriteSource source{QStringLiteral("qlx4200-toolkit"), profile_.origin};
    source.operatorName = services->operatorName;
    source.workOrder = services->workOrder;
    services->link->request(
        this,
        [plan, board, reporting](LinkJob& job) {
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
            // Read afresh for the report, as "Relatório…" reads it; a factory-fresh board was
            // just read again, and a board gone before its read-back gets no report.
            if (reporting && replies.replies.readBack && !replies.replies.acks.portGone) {
                replies.boardNow = replies.reread ? *replies.reread
                                                  : decodeConfigRead(wire::readConfigReplies(link));
            }
            return replies;
        },
        [this, plan, serial, recorder, history, source,
         identity = board.identity](const BenchReplies& replies) {
            running_ = false;
            BenchResult result;
            result.serialNumber = serial;
            if (!replies.opened) {
                result.failure = QStringLiteral("a porta não abriu");
            } else {
                result.outcome = state::applyConfigWrite(plan, replies.replies);
                result.failure = failureText(result.outcome);
                const history::RecordResult recorded =
                    history::recordWrite(recorder, source, result.outcome, identity);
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
                // Every board read back gets its report, which says whether it verified. A
                // bench that also runs a measurement check writes the report (its
                // certificate) once the check is over: that step goes here, before it.
                if (!reportFolder_.isEmpty() && replies.boardNow) {
                    const FreeNameSave saved =
                        writeBoardReport(reportFolder_, replies.boardNow.value_or(ConfigRead{}),
                                         serial, history, source);
                    result.reportPath = saved.path;
                    if (saved.failure) {
                        result.reportProblem = saved.failure->reason();
                    }
                }
            }
            ++turns_;
            if (serial.isEmpty()) {
                ++unnamedBoards_;
                unnamedVerified_ += result.done() ? 1 : 0;
            } else {
                verifiedBySerial_.insert(serial, result.done());
            }
            result.versionWarnings = profileWarnings(profile_, identity);
            results_.append(shiftResultOf(result));
            emit finished(result);
        });
}

BoardResult BenchMode::shiftResultOf(const BenchResult& result) const {
    BoardResult row;
    row.serialNumber = result.serialNumber;
    row.time = QDateTime::currentDateTimeUtc();
    row.outcome = result.done() ? BoardOutcome::passed : BoardOutcome::failed;
    row.failure = !result.verified() ? result.failure
                  : result.reportProblem.isEmpty()
                      ? QString()
                      : QStringLiteral("relatório não gravado: ") + result.reportProblem;
    row.operatorName = operatorName_;
    row.workOrder = workOrder_;
    row.reportFileName = QFileInfo(result.reportPath).fileName();
    return row;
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
