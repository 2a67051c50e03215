// Checks the requested changes like the configuration page and saves them to the boards.
#include "board_session.h"
#include "commands.h"
#include "config_fields.h"
#include "config_session.h"
#include "device_config_state.h"
#include "exit_codes.h"
#include "field_validation.h"
#include "on_duty_options.h"
#include "profile_write.h"
#include "report_into_folder.h"
#include "write_capture.h"
#include "write_report.h"
#include "write_request.h"

namespace qlx::cli {

namespace {

// Some field was not sent or not read back: a stop came before the write was done.
bool leftUndone(const ConfigWriteOutcome& outcome) {
    for (const BoardField field : kAllBoardFields) {
        if (outcome.acks.of(field) == WriteAck::notSent) {
            return true;
        }
    }
    return outcome.anyNotRead();
}

// One connected board: the configuration page's checks, then the save, verified by reading the
// configuration back.
int writeBoard(const CommandRun& run, const QString& port, const WriteRequest& request,
               bool& catchingInterrupts) {
    const QStringList problems = applyToEditedValues(request);
    if (!problems.isEmpty()) {
        for (const QString& problem : problems) {
            run.terminal.problem(port + QStringLiteral(": ") + problem);
        }
        run.terminal.problem(port + QStringLiteral(": nada foi enviado"));
        return kInvalidArguments;
    }
    // The save button's own test: valid changes are waiting.
    if (validateChanges()) {
        run.terminal.line(port + QStringLiteral(": nada a alterar"));
        return kSuccess;
    }

    QList<ShownChange> changes;
    for (const BoardField field : differingFields()) {
        changes.append({field, boardText(field), editedText(field)});
    }
    if (request.dryRun) {
        for (const ShownChange& change : changes) {
            run.terminal.line(changeLine(port, change, QStringLiteral("seria enviado")));
        }
        return kSuccess;
    }

    return writeAndReport(run, port, changes, state::planConfigSave(), {}, catchingInterrupts);
}

}  // namespace

int writeAndReport(const CommandRun& run, const QString& port, const QList<ShownChange>& changes,
                   const ConfigSendPlan& plan, const ProfileOrigin& profile,
                   bool& catchingInterrupts, const WriteFromCheck& fromCheck) {
    // From the first field on, Ctrl+C stops between fields, so what was done can be told;
    // before that it ends the program at once, with nothing sent.
    if (!catchingInterrupts && run.environment.catchInterrupts) {
        run.environment.catchInterrupts();
    }
    catchingInterrupts = true;
    const auto interrupted = [&run] {
        return run.environment.stopRequested && run.environment.stopRequested();
    };
    // The time limit, like Ctrl+C, stops the write between two commands, never in one.
    ConfigWriteOutcome outcome;
    {
        const Deadline::WriteInProgress writing(run.deadline);
        outcome = writeConfigAndVerify(run.link, plan,
                                       [&] { return interrupted() || run.deadline.passed(); });
    }
    // In the history before the outcome is told; the write itself never waits for it.
    history::WriteSource source{QStringLiteral("qlx4200-cli"), profile, fromCheck.checkUuid};
    const OnDutyNames onDuty = onDutyOf(run.invocation, run.environment);
    source.operatorName = onDuty.operatorName;
    source.workOrder = onDuty.workOrder;
    source.reason = run.invocation.value(QStringLiteral("reason")).trimmed();
    const history::RecordResult recorded =
        history::recordWrite(run.history, source, outcome, state::boardIdentity(deviceState()));
    if (fromCheck.recorded != nullptr) {
        *fromCheck.recorded = recorded;
    }
    if (!recorded.kept && !recorded.problem.isEmpty()) {
        run.terminal.problem(port + QStringLiteral(": ") + history::notKeptWarning(recorded));
    }
    if (interrupted()) {
        return reportWrite(run, port, changes, outcome, WriteStop::interrupted);
    }
    if (run.deadline.passed() && leftUndone(outcome)) {
        reportWrite(run, port, changes, outcome, WriteStop::timeLimit);
        throw TimeLimitReached{};  // the run ends here, as at any other point of the limit
    }
    const int code = reportWrite(run, port, changes, outcome,
                                 outcome.acks.portGone ? WriteStop::portGone : WriteStop::none);
    // The board read back gets its report, which says whether it verified.
    if (run.invocation.has(QStringLiteral("report-dir")) && outcome.readBack &&
        !outcome.acks.portGone) {
        return worstOf(code, saveReportIntoFolder(run, port));
    }
    return code;
}

int writeEachBoard(const CommandRun& run, bool freshBoardsToo, const BoardWrite& writeOne) {
    const std::optional<QStringList> ports = chooseBoards(run.link, run.invocation, run.terminal);
    if (!ports) {
        return kLinkFailure;
    }
    bool catchingInterrupts = false;
    return forEachBoard(run.link, run.terminal, *ports, freshBoardsToo,
                        [&](const QString& port, const ConfigRead& read) {
                            return writeOne(port, read, catchingInterrupts);
                        });
}

int writeBoards(const CommandRun& run) {
    if (const std::optional<QString> problem = reportFolderProblem(run)) {
        run.terminal.problem(*problem + QStringLiteral("; nada foi enviado"));
        return kInvalidArguments;
    }
    if (run.invocation.has(QStringLiteral("profile"))) {
        return writeProfile(run);
    }
    const CheckedRequest checked = checkWriteArguments(run.invocation);
    if (!checked.problems.isEmpty()) {
        for (const QString& problem : checked.problems) {
            run.terminal.problem(problem);
        }
        return kInvalidArguments;
    }
    return writeEachBoard(run, false,
                          [&run, &checked](const QString& port, const ConfigRead& /*read*/,
                                           bool& catchingInterrupts) {
                              return writeBoard(run, port, checked.request, catchingInterrupts);
                          });
}

}  // namespace qlx::cli
