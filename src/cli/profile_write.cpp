// Applies a profile file to the chosen boards and verifies it by reading back.
#include "profile_write.h"

#include "config_fields.h"
#include "config_profile.h"
#include "exit_codes.h"
#include "write_report.h"

namespace qlx::cli {

namespace {

// Applies one profile file to each chosen board. writeProfile loads the file once, before any
// board is touched, and ends with kInvalidArguments if no profile results. writeEachBoard then
// calls applyToBoard with what was read from each board, and applyToBoard works out the target
// values and the fields to send. It ends either by listing the plan for a dry run or by handing it
// to writeAndReport.
std::optional<ConfigProfile> loadProfile(const CommandRun& run, const QString& path) {
    const ProfileReading reading = readProfileFile(path);
    for (const QString& problem : reading.problems) {
        run.terminal.problem(path + QStringLiteral(": ") + problem);
    }
    return reading.profile;
}

int applyToBoard(const CommandRun& run, const QString& port, const ConfigProfile& profile,
                 const ConfigRead& read, bool& catchingInterrupts) {
    // Warnings are shown but do not stop the write.
    for (const QString& warning : profileWarnings(profile, read.identity)) {
        run.terminal.problem(port + QStringLiteral(": aviso: ") + warning);
    }
    if (!read.plausible) {
        run.terminal.line(port + QStringLiteral(": a configuração lida não é plausível (placa "
                                                "nova?): todos os campos serão gravados"));
    }
    const bool withName = run.invocation.has(QStringLiteral("with-name"));
    const FieldValues target = profileTarget(profile, read.held, withName);
    // The last argument asks for every field when the read is not plausible, since held values
    // that make no sense cannot show which fields are already right.
    const ConfigSendPlan plan = profilePlan(target, read.held, !read.plausible);
    QList<ShownChange> changes;
    // Lists every board field, also those the plan leaves out, so the dry run can show them as
    // already on the board.
    for (const BoardField field : kAllBoardFields) {
        changes.append({field, shownFieldValue(field, read.held[field]),
                        shownFieldValue(field, target[field])});
    }
    // Returns before writeAndReport, so a dry run shows the same plan a real run would use and
    // sends nothing.
    if (run.invocation.has(QStringLiteral("dry-run"))) {
        for (const ShownChange& change : changes) {
            run.terminal.line(changeLine(port, change,
                                         plan.of(change.field) ? QStringLiteral("seria enviado")
                                                               : QStringLiteral("já na placa")));
        }
        return kSuccess;
    }
    return writeAndReport(run, port, changes, plan, profile.origin, catchingInterrupts);
}

}  // namespace

int writeProfile(const CommandRun& run) {
    const QString path = run.invocation.value(QStringLiteral("profile"));
    const std::optional<ConfigProfile> profile = loadProfile(run, path);
    // The missing profile decides, not the problems, which loadProfile has already printed with
    // the file's path.
    if (!profile) {
        run.terminal.problem(QStringLiteral("perfil recusado; nada foi enviado"));
        return kInvalidArguments;
    }
    // A factory-fresh board, whose read is not plausible, gets every field.
    return writeEachBoard(
        run, true,
        [&run, &profile](const QString& port, const ConfigRead& read, bool& catchingInterrupts) {
            return applyToBoard(run, port, *profile, read, catchingInterrupts);
        });
}

}  // namespace qlx::cli
