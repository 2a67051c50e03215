// Checks a board's measurement against a reference: as found, then, after an offset correction,
// as left, each point from the live values the poll decodes.
#include <QJsonArray>
#include <QProcess>
#include <QUuid>
#include <algorithm>
#include <chrono>

#include "board_report.h"
#include "board_session.h"
#include "bounded_file_read.h"
#include "check_board.h"
#include "check_options.h"
#include "check_run.h"
#include "checked_save.h"
#include "commands.h"
#include "counted_text.h"
#include "exit_codes.h"
#include "measurement_check_json.h"
#include "on_duty_options.h"
#include "output_format.h"
#include "report_application.h"
#include "write_record.h"

namespace qlx::cli {

namespace {

// How often a running --apply-command is asked whether a stop came.
constexpr int kApplyCommandPollMs = 100;

// The pace of the polling in runCheck: one live value is asked for each second while a point
// collects samples.
constexpr std::chrono::seconds kTickPeriod{1};
// The limit handed to readBoundedFile, 1 MiB, since open() keeps the whole of --applied-from's
// file in memory as lines.
constexpr qint64 kLargestAppliedFile = qint64{1024} * 1024;

// The unit follows after a space, and an empty unit adds nothing, so no line ends in a stray
// blank: 50.8 with "bar" gives "50.8 bar", without a unit "50.8".
QString valueText(double value, const QString& unit) {
    return shownCheckNumber(value) + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
}

// A negative number brings its own minus and zero stays bare; the plus is chosen from the value
// before it is rounded for showing.
QString signedText(double value) {
    const QString text = shownCheckNumber(value);
    return value > 0.0 ? QLatin1Char('+') + text : text;
}

// A symmetric band is shown as one number, "±0.5 bar"; otherwise both sides are given with the
// unit once at the end: 0.5 below and 1 above give "-0.5/+1 bar".
QString toleranceText(const ToleranceBand& band, const QString& unit) {
    if (band.below == band.above) {
        return QStringLiteral("±") + valueText(band.above, unit);
    }
    return QStringLiteral("-%1/+%2").arg(shownCheckNumber(band.below), valueText(band.above, unit));
}

// The offset as write --offset takes it: at most 7 characters, as many decimals as fit (3 at most).
QString offsetText(double offset) {
    // Decimals are given up one at a time until the text fits. -123.456 takes 8 characters with
    // three decimals, so it goes out as "-123.46"; 0.5 is first "0.500" and fits once its zeros
    // are cut.
    for (int decimals = 3; decimals >= 0; --decimals) {
        QString text = QString::number(offset, 'f', decimals);
        // Zeros are cut only behind a decimal point; without this test the whole number 100 would
        // shrink to "1".
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) {
                text.chop(1);
            }
            if (text.endsWith(QLatin1Char('.'))) {
                text.chop(1);
            }
        }
        if (text.size() <= 7) {
            // A small negative offset can round to nothing: -0.0004 becomes "-0.000", is cut to
            // "-0" and is returned as "0".
            return text == QLatin1String("-0") ? QStringLiteral("0") : text;
        }
    }
    // Reached when even the whole number is longer than 7 characters; it is then returned at its
    // full length.
    return QString::number(offset, 'f', 0);
}

// Where each point's applied value comes from: the technician at the terminal, a file or
// standard input, after the user's command for a programmable calibrator has run.
class AppliedValues {
  public:
    // Holds references alone, so the run, the options and the terminal must outlive this object.
    // checkBoard keeps one instance for both check runs.
    AppliedValues(const CommandRun& run, const CheckOptions& options, Terminal& shown)
        : run_(run), options_(options), shown_(shown) {}

    // Reads --applied-from's file whole; false after saying why.
    bool open() {
        // Standard input is not read ahead: next() takes its lines one by one as the points come.
        if (options_.appliedFrom.isEmpty() || options_.appliedFrom == QLatin1String("-")) {
            return true;
        }
        const BoundedFileRead read = readBoundedFile(options_.appliedFrom, kLargestAppliedFile);
        if (!read.problem.isEmpty()) {
            run_.terminal.problem(
                QStringLiteral("--applied-from %1: %2").arg(options_.appliedFrom, read.problem));
            return false;
        }
        fileLines_ = QString::fromUtf8(read.bytes).split(QLatin1Char('\n'));
        // Splitting "10\n20\n" gives "10", "20" and an empty third item. Left in, that item would
        // answer a third point as "applied as asked" instead of ending the check for want of a
        // value. An empty file ends up with no lines at all.
        if (!fileLines_.isEmpty() && fileLines_.last().isEmpty()) {
            fileLines_.removeLast();  // the file's last line end
        }
        return true;
    }

    // The value applied at the point asking for `nominal` (nullopt: as asked); or the exit code
    // that ends the check.
    int next(int point, double nominal, const QString& unit, std::optional<double>& applied) {
        // Cleared first, so that each success without a number leaves nullopt, which runCheck
        // takes as "the nominal value was applied".
        applied.reset();
        // The command comes before any reading, and does not replace it: with --applied-from as
        // well, the command sets the point and the line then says what was really applied.
        if (!options_.applyCommand.isEmpty()) {
            if (const int code = runApplyCommand(nominal, unit); code != kSuccess) {
                return code;
            }
        }
        std::optional<QString> line;
        QString source;
        if (options_.interactive()) {
            shown_.line(
                QStringLiteral("Valor aplicado (Enter: %1):").arg(valueText(nominal, unit)));
            line = readLine();
            source = QStringLiteral("a entrada padrão");
        } else if (options_.appliedFrom == QLatin1String("-")) {
            line = readLine();
            source = QStringLiteral("a entrada padrão");
        } else if (!options_.appliedFrom.isEmpty()) {
            // One line is used up per point, blank ones included; past the end `line` stays empty
            // and the check stops below.
            if (nextFileLine_ < fileLines_.size()) {
                line = fileLines_.at(nextFileLine_++);
            }
            source = options_.appliedFrom;
        } else {
            return kSuccess;  // the command applied the value asked for
        }
        // An interrupted read and an ended input both come back as no line. The stop is tested
        // first, so that Ctrl+C gives kInterrupted and not the complaint about missing values.
        if (!line && run_.environment.stopRequested && run_.environment.stopRequested()) {
            return kInterrupted;  // Ctrl+C while the value was being typed
        }
        if (!line) {
            run_.terminal.problem(QStringLiteral("%1 terminou antes do valor aplicado do ponto %2; "
                                                 "a verificação parou")
                                      .arg(source)
                                      .arg(point));
            return kInvalidArguments;
        }
        const QString text = line->trimmed();
        // A blank line, or Enter at the prompt, accepts the value asked for and is no error.
        if (text.isEmpty()) {
            return kSuccess;
        }
        applied = appliedValueOf(text);
        if (!applied) {
            run_.terminal.problem(
                QStringLiteral("valor aplicado do ponto %1 não é um número: \"%2\" (de %3)")
                    .arg(QString::number(point), text, source));
            return kInvalidArguments;
        }
        return kSuccess;
    }

    // A yes from the terminal.
    bool confirmed(const QString& question) {
        // Any answer starting with "s" or "S" is a yes. A blank line, another word or an ended
        // input is a no, in line with the prompt's default.
        shown_.line(question);
        const std::optional<QString> answer = readLine();
        return answer && answer->trimmed().startsWith(QLatin1Char('s'), Qt::CaseInsensitive);
    }

  private:
    // Without a reader in the environment the input counts as ended, so callers have one case to
    // handle.
    std::optional<QString> readLine() {
        return run_.environment.readLine ? run_.environment.readLine() : std::nullopt;
    }

    // Runs the command for one point and waits for it. A command that can't start gives
    // kInvalidArguments, one that fails gives kLinkFailure, and a stop gives kInterrupted; each of
    // these ends the check.
    int runApplyCommand(double nominal, const QString& unit) {
        QStringList arguments = applyCommandArguments(options_.applyCommand, nominal, unit);
        // takeFirst needs a list that isn't empty, so the template must hold at least one word by
        // the time a point is applied.
        const QString program = arguments.takeFirst();
        QProcess process;
        // Its output is the user's; it goes where ours does not interfere with results.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Discarded, so that what the command prints can't mix with the results or the --json
        // array on standard output; its errors still reach the user.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForStarted()) {
            run_.terminal.problem(
                QStringLiteral("--apply-command: %1 não pôde ser iniciado").arg(program));
            return kInvalidArguments;
        }
        // The user's command may take its time, but Ctrl+C (or a stop sent to us alone) ends
        // it with the check.
        while (!process.waitForFinished(kApplyCommandPollMs)) {
            // waitForFinished also returns false when the process is no longer running. Without
            // this way out the loop would then go on until a stop came.
            if (process.state() == QProcess::NotRunning) {
                break;
            }
            if (run_.environment.stopRequested && run_.environment.stopRequested()) {
                // The wait after the kill lets the process end before its QProcess object is
                // destroyed on return.
                process.kill();
                process.waitForFinished();
                return kInterrupted;
            }
        }
        // Ctrl+C at a terminal can reach the command too and end it before the loop notices the
        // stop. Asking again here, ahead of the exit code, reports an interruption and not a
        // failed command.
        if (run_.environment.stopRequested && run_.environment.stopRequested()) {
            return kInterrupted;
        }
        // The exit status is tested as well, because after a crash the exit code alone means
        // nothing.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            run_.terminal.problem(
                QStringLiteral("--apply-command: %1 terminou com o código %2 ao aplicar %3; a "
                               "verificação parou")
                    .arg(program, QString::number(process.exitCode()), valueText(nominal, unit)));
            return kLinkFailure;
        }
        return kSuccess;
    }

    const CommandRun& run_;
    const CheckOptions& options_;
    Terminal& shown_;
    QStringList fileLines_;
    qsizetype nextFileLine_ = 0;
};

// Passes on what CheckRun needs to know of the board. The sensor limits and the offset stay
// behind, as checkBoard itself uses them for the plan and the correction.
CheckBoard checkBoardOf(const BoardForCheck& board) {
    CheckBoard checked;
    checked.serialNumber = board.serialNumber;
    checked.hardwareVersion = board.hardwareVersion;
    checked.firmwareVersion = board.firmwareVersion;
    checked.configuration = board.configuration;
    checked.unit = board.unit;
    checked.outputUnit = board.outputUnit;
    checked.rangeMinimum = board.rangeMinimum;
    checked.rangeMaximum = board.rangeMaximum;
    checked.outputAtMinimum = board.outputAtMinimum;
    checked.outputAtMaximum = board.outputAtMaximum;
    return checked;
}

// Reads the deadline's clock, not the wall clock. The start of a point and its samples are both
// stamped with it, so their times can be compared.
qint64 clockMs(const CommandRun& run) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               run.deadline.now().time_since_epoch())
        .count();
}

// One check run to its end: every point applied, sampled until stable (or the time limit) and
// recorded. `begun` holds what the check knows before its first point.
struct CheckDone {
    int exitCode = kSuccess;  // not kSuccess: the check stopped before its end
    // Filled in only when the run reached its end; otherwise it stays as default-built and must
    // not be reported.
    MeasurementCheck check;
};

// kSuccess here means that the run was completed, not that the board passed: checkBoard judges
// that with checkPassed. Passing the time limit leaves by exception, not by an exit code.
CheckDone runCheck(const CommandRun& run, const QString& port, const BoardForCheck& board,
                   MeasurementCheck begun, AppliedValues& applied, Terminal& shown) {
    // The stamp is a source for the user, station, tool version and start time, so a check names
    // them as a write does; the write record itself is not kept here.
    history::WriteRecord stamp;
    history::stampWrite(stamp, QStringLiteral("qlx4200-cli"));
    // Each run gets its own identifier; an as-left run points back to its as-found run through
    // asFoundCheckUuid.
    begun.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    begun.user = stamp.user;
    // The operator and the work order as typed or scanned for this run; empty: not given.
    const OnDutyNames onDuty = onDutyOf(run.invocation, run.environment);
    begun.operatorName = onDuty.operatorName;
    begun.workOrder = onDuty.workOrder;
    begun.station = stamp.station;
    begun.toolVersion = stamp.toolVersion;
    begun.started = stamp.time;
    begun.serialNumber = board.serialNumber;
    begun.hardwareVersion = board.hardwareVersion;
    begun.firmwareVersion = board.firmwareVersion;
    begun.configuration = board.configuration;
    begun.unit = board.unit;
    begun.outputUnit = board.outputUnit;
    begun.simulatedBoard = run.invocation.sim;
    // Built once `begun` is complete, since it is the starting content of the check.
    CheckRun check(begun, checkBoardOf(board));
    const ToleranceBand band =
        toleranceBand(begun.plan.tolerance, board.rangeMinimum, board.rangeMaximum);
    shown.line(
        QStringLiteral("%1: verificação %2 da placa %3: %4, tolerância %5")
            .arg(port, checkStageText(begun.stage).toLower(), board.serialNumber,
                 counted(check.pointCount(), QStringLiteral("ponto"), QStringLiteral("pontos")),
                 toleranceText(band, board.unit)));
    CheckDone done;
    while (!check.finished()) {
        const int point = check.pointIndex() + 1;
        const double nominal = check.nominalValue();
        shown.line(QStringLiteral("Ponto %1 de %2: aplique %3")
                       .arg(point)
                       .arg(check.pointCount())
                       .arg(valueText(nominal, board.unit)));
        std::optional<double> value;
        if (const int code = applied.next(point, nominal, board.unit, value); code != kSuccess) {
            done.exitCode = code;
            break;
        }
        // Told before the point starts, so that the samples are taken with the new input in place;
        // without a given value it gets the nominal one.
        if (run.setup.applyCheckInput) {
            run.setup.applyCheckInput(value.value_or(nominal));
        }
        // The point's time starts after next() has returned, so typing a value or waiting for the
        // user's command does not count towards it.
        check.startPoint(clockMs(run));
        auto due = run.deadline.now();
        PointProgress progress = PointProgress::collecting;
        while (progress == PointProgress::collecting) {
            if (run.environment.stopRequested && run.environment.stopRequested()) {
                done.exitCode = kInterrupted;
                break;
            }
            const LiveValueTick tick = pollLiveValue(run);
            if (tick.kind == LiveValueTick::Kind::lost) {
                run.terminal.problem(port + QStringLiteral(": ") + tick.problem);
                done.exitCode = kLinkFailure;
                break;
            }
            // A tick that is neither a sample nor a loss, or whose texts give no sample, changes
            // nothing: the point keeps collecting and tries again at the next tick.
            if (tick.kind == LiveValueTick::Kind::sample) {
                if (const std::optional<CheckSample> sample =
                        checkSampleFromTexts(tick.indication, tick.retransmission, clockMs(run))) {
                    progress = check.addSample(*sample);
                    // Leaves before the wait below, so a finished point does not cost another
                    // second.
                    if (progress != PointProgress::collecting) {
                        break;
                    }
                }
            }
            // Keeps a steady beat without catching up. With a tick due at 10 s and the poll over
            // at 10.2 s, the next is due at 11 s; if the poll lasts until 12.5 s, the next is due
            // at once and the missed ticks are dropped.
            due = std::max(due + kTickPeriod, run.deadline.now());
            if (!run.environment.waitUntil(run.deadline.limit(due))) {
                done.exitCode = kInterrupted;
                break;
            }
            // The exception passes through checkBoard too, so the point is not recorded and the
            // check reaches neither the history nor the certificate.
            if (run.deadline.passed()) {
                throw TimeLimitReached{};
            }
        }
        // The breaks above leave just the polling loop; this one leaves the points as well, before
        // a half-sampled point could be recorded.
        if (done.exitCode != kSuccess) {
            break;
        }
        check.recordPoint(value);
        // An interim result, made only to show the point just recorded; recordPoint must come
        // first, or the last entry would not be this point.
        const MeasurementCheck sofar = check.result(QDateTime::currentDateTimeUtc());
        const CheckPointResult& result = sofar.points.last();
        shown.line(QStringLiteral("Ponto %1 de %2: referência %3, indicação %4, erro %5, "
                                  "tolerância %6: %7")
                       .arg(QString::number(point), QString::number(check.pointCount()),
                            valueText(result.reference, board.unit),
                            valueText(result.mean, board.unit), signedText(result.error),
                            toleranceText(result.tolerance, board.unit),
                            pointVerdictText(result.verdict)));
    }
    if (done.exitCode == kInterrupted) {
        run.terminal.problem(port +
                             QStringLiteral(": verificação interrompida; nada foi registrado"));
    }
    // A check that stopped early goes no further, so the history is given completed checks alone.
    if (done.exitCode != kSuccess) {
        return done;
    }
    done.check = check.result(QDateTime::currentDateTimeUtc());
    const history::RecordResult recorded =
        run.history != nullptr ? run.history->recordCheck(done.check) : history::RecordResult{};
    // A check the history didn't keep is reported but remains valid: the exit code is unchanged
    // and the verdict still follows.
    if (run.history != nullptr && !recorded.kept) {
        run.terminal.problem(port + QStringLiteral(": a verificação não está no histórico: ") +
                             recorded.problem);
    }
    shown.line(QStringLiteral("%1: %2: %3 (verificação %4)")
                   .arg(port, checkStageText(done.check.stage), checkVerdictText(done.check),
                        done.check.uuid));
    return done;
}

}  // namespace

// Refuses what it can before touching a board, then runs the first check, offers the correction if
// that check failed as found, and repeats the check after a write. The exit code is that of the
// last step taken, made worse if the certificate can't be written.
int checkBoard(const CommandRun& run) {
    const CheckedCheckOptions checked = checkOptionsOf(run.invocation, QDate::currentDate());
    if (!checked.problems.isEmpty()) {
        for (const QString& problem : checked.problems) {
            run.terminal.problem(problem);
        }
        return kInvalidArguments;
    }
    const CheckOptions& options = checked.options;
    // With --json the results are the JSON alone: the points and questions go to standard error.
    Terminal shown = options.json ? run.terminal.resultsOnStandardError() : run.terminal;
    const QString certificate =
        options.certificate.isEmpty() ? QString() : report::pdfPathFor(options.certificate);
    // Tested before any point is measured, so that a long check doesn't end with a certificate
    // that can't be drawn or saved.
    if (!certificate.isEmpty()) {
        if (run.report == nullptr || run.report->drawing == nullptr) {
            run.terminal.problem(QStringLiteral("o certificado não pode ser desenhado: ") +
                                 (run.report != nullptr ? run.report->problem : QString()));
            return kLinkFailure;
        }
        if (const std::optional<SaveFailure> target = checkSaveTarget(certificate)) {
            run.terminal.problem(QStringLiteral("o certificado não pode ser gravado: ") +
                                 target->reason());
            return kInvalidArguments;
        }
    }
    AppliedValues applied(run, options, shown);
    if (!applied.open()) {
        return kInvalidArguments;
    }
    const std::optional<QStringList> ports = chooseBoards(run.link, run.invocation, run.terminal);
    if (!ports) {
        return kLinkFailure;
    }
    // One board is checked per call: the first of those chosen.
    const QString& port = ports->first();
    if (const QString problem = connectBoard(run.link, port); !problem.isEmpty()) {
        run.terminal.problem(problem);
        return kLinkFailure;
    }
    if (run.environment.catchInterrupts) {
        run.environment.catchInterrupts();
    }
    BoardForCheck board = boardForCheck();
    // The plan has to wait for the connection, as its points are judged against this board's range
    // and sensor limits.
    if (const QString problem = planProblem(options.plan, board.rangeMinimum, board.rangeMaximum,
                                            board.sensorLowest, board.sensorHighest);
        !problem.isEmpty()) {
        run.link.closePort();
        run.terminal.problem(port + QStringLiteral(": ") + problem +
                             QStringLiteral("; nada foi medido"));
        return kInvalidArguments;
    }
    // The same run with `shown` as its terminal, so that what the offset write prints follows
    // --json's redirection too. The values must stand in the order of CommandRun's fields.
    const CommandRun shownRun{run.invocation, run.environment, run.setup,   run.link,
                              shown,          run.deadline,    run.history, run.report};

    MeasurementCheck first;
    first.stage = options.stage;
    first.plan = options.plan;
    first.reference = options.reference;
    const CheckDone found = runCheck(run, port, board, first, applied, shown);
    int code = found.exitCode;
    QList<MeasurementCheck> done;
    report::CheckCertificate content;
    if (code == kSuccess) {
        // With --as-left this first check fills the certificate's as-left part, and the as-found
        // part stays empty.
        done.append(found.check);
        (found.check.stage == CheckStage::asFound ? content.asFound : content.asLeft) = found.check;
        code = checkPassed(found.check) ? kSuccess : kCheckFailed;
    }
    // A correction is considered only after a failed as-found check. One that passed, or one
    // started with --as-left, is the final word.
    if (code == kCheckFailed && found.check.stage == CheckStage::asFound) {
        const std::optional<double> corrected = offsetCorrection(found.check, board.offset);
        if (!corrected) {
            shown.line(port +
                       QStringLiteral(": sem correção de offset: os erros não são todos do "
                                      "mesmo lado, ou a correção sairia dos limites do offset"));
        } else {
            shown.line(port + QStringLiteral(": correção de offset: %1 -> %2")
                                  .arg(shownCheckNumber(board.offset), offsetText(*corrected)));
            // --correct skips the question. When a command or a file supplies the values nobody is
            // asked, and without --correct the offset then stays as it is.
            const bool correct =
                options.correct ||
                (options.interactive() && applied.confirmed(QStringLiteral(
                                              "Corrigir offset e verificar como deixada? [s/N]")));
            if (correct) {
                // Saved now because `board` is read again after the write, and the as-left check
                // must tell both offsets.
                const double before = board.offset;
                const OffsetWrite written =
                    writeOffsetCorrection(shownRun, port, offsetText(*corrected), found.check.uuid);
                // A failed write replaces kCheckFailed as the exit code, but the as-found check
                // stays in `done` and is still reported.
                if (written.exitCode != kSuccess) {
                    code = written.exitCode;
                } else {
                    // Read again so that the second run describes the board as the write left it.
                    board = boardForCheck();
                    MeasurementCheck second;
                    second.stage = CheckStage::asLeft;
                    second.plan = options.plan;
                    second.reference = options.reference;
                    second.asFoundCheckUuid = found.check.uuid;
                    second.correctionWriteUuid = written.writeUuid;
                    second.offsetBefore = before;
                    second.offsetAfter = written.offsetAfter;
                    // Uses the same plan, reference and `applied` object, so the two checks can be
                    // compared point by point.
                    const CheckDone left = runCheck(run, port, board, second, applied, shown);
                    code = left.exitCode;
                    if (code == kSuccess) {
                        done.append(left.check);
                        content.asLeft = left.check;
                        // The as-left verdict replaces the as-found one: a board that failed and
                        // passes after the correction ends with kSuccess.
                        code = checkPassed(left.check) ? kSuccess : kCheckFailed;
                    }
                }
            }
        }
    }
    run.link.closePort();
    // The array holds one check, or two after a correction. If the first run never finished, no
    // JSON is written at all.
    if (options.json && !done.isEmpty()) {
        QJsonArray checks;
        for (const MeasurementCheck& check : done) {
            checks.append(checkJson(check));
        }
        run.terminal.text(jsonText(checks));
    }
    if (!certificate.isEmpty() && !done.isEmpty()) {
        if (const QString problem = run.report->drawing->writeCertificate(content, certificate);
            !problem.isEmpty()) {
            run.terminal.problem(problem);
            // worstOf keeps the graver of the two codes, so a missing certificate can't hide a
            // worse outcome, and a passed check doesn't end as a success without its certificate.
            code = worstOf(code, kLinkFailure);
        } else {
            shown.line(port + QStringLiteral(": certificado gravado em ") + certificate);
        }
    }
    return code;
}

}  // namespace qlx::cli
