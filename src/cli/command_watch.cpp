// Polls one board every second, prints each sample and optionally records them to CSV.
#include <QDateTime>

#include <algorithm>

#include "board_identity.h"
#include "board_session.h"
#include "checked_save.h"
#include "commands.h"
#include "config_session.h"
#include "counted_text.h"
#include "csv_export.h"
#include "exit_codes.h"
#include "global_variables.h"
#include "output_format.h"
#include "polling_session.h"
#include "recording.h"
#include "serial_link.h"

namespace qlx::cli {

namespace {

constexpr std::chrono::seconds kTickPeriod{1};
constexpr std::chrono::milliseconds kLookPeriod{kPortScanIntervalMs};

// The header row the table starts with.
CsvTable takeHeader() { return deviceState().tabelaCSV.rows(0, 1); }

// The rows the last tick added to the recording table, taken out of it so a long watch keeps
// only the header in memory.
CsvTable takeNewRows() {
    SampleRows& table = deviceState().tabelaCSV;
    CsvTable rows = table.rows(1);
    table.truncate(1);
    return rows;
}

// Where the rows go: the terminal (one line per sample, or the CSV text itself for "-") or a
// file saved whole when the run ends.
class SampleSink {
  public:
    explicit SampleSink(const CommandRun& run)
        : run_(run),
          toFile_(run.invocation.has(QStringLiteral("csv"))),
          path_(run.invocation.value(QStringLiteral("csv"))),
          toStandardOutput_(toFile_ && path_ == QStringLiteral("-")),
          file_(path_) {}
    SampleSink(const SampleSink&) = delete;
    SampleSink& operator=(const SampleSink&) = delete;
    SampleSink(SampleSink&&) = delete;
    SampleSink& operator=(SampleSink&&) = delete;
    ~SampleSink() {
        if (run_.environment.finishOnAbruptEnd) {
            run_.environment.finishOnAbruptEnd(nullptr);
        }
    }

    [[nodiscard]] bool toSavedFile() const { return toFile_ && !toStandardOutput_; }

    // Refuses, before the board is asked, a path that is not a regular file or a new one in a
    // writable folder (a named pipe would block the run for ever). Creates nothing.
    bool acceptTarget() {
        if (!toSavedFile()) {
            return true;
        }
        if (const std::optional<SaveFailure> refused = checkSaveTarget(path_)) {
            cannotWrite(*refused);
            return false;
        }
        return true;
    }

    // The header; the file stays a temporary one beside the target until the run ends.
    bool begin(const CsvTable& header) {
        if (toStandardOutput_) {
            run_.terminal.data(csvText(header));
        } else if (toSavedFile()) {
            if (run_.environment.finishOnAbruptEnd) {
                run_.environment.finishOnAbruptEnd(&file_);
            }
            if (!file_.open() || !file_.append(csvText(header))) {
                cannotWrite(*file_.failure());
                file_.discard();
                return false;
            }
        }
        return true;
    }

    // One sample, whole or not at all.
    bool add(const QTime& time, const QStringList& row) {
        if (!toFile_) {
            run_.terminal.line(sampleLine(time, row.at(2), row.at(3)));
            return true;
        }
        const QByteArray bytes = QByteArrayLiteral("\r\n") + csvText(CsvTable{row});
        if (toStandardOutput_) {
            run_.terminal.data(bytes);
            return true;
        }
        if (!file_.append(bytes)) {
            cannotWrite(*file_.failure());
            return false;
        }
        return true;
    }

    // Puts the file in place of the target, unless not even its header was written.
    bool finish(const QString& port, qlonglong samples) {
        // Rows are separated, not ended, as in the saved file; standard output still ends with a
        // line end, or a script's `while read` loses the last row.
        if (toStandardOutput_) {
            run_.terminal.data(QByteArrayLiteral("\r\n"));
        }
        if (!toSavedFile() || file_.savedSize() == 0) {
            file_.discard();
            return true;
        }
        if (!file_.commit()) {
            cannotWrite(*file_.failure());
            return false;
        }
        run_.terminal.line(QStringLiteral("%1: %2 em %3")
                               .arg(port,
                                    counted(samples, QStringLiteral("amostra gravada"),
                                            QStringLiteral("amostras gravadas")),
                                    path_));
        return true;
    }

  private:
    void cannotWrite(const SaveFailure& failure) {
        run_.terminal.problem(
            QStringLiteral("não foi possível gravar %1: %2").arg(path_, failure.reason()));
    }

    const CommandRun& run_;
    bool toFile_;
    QString path_;
    bool toStandardOutput_;
    StreamingSave file_;
};

// After an unplug: waits for a board's port to come (on `port` itself when --port named it),
// reads its configuration and goes on when it is the board watched (kSuccess). Another board
// ends the run; Ctrl+C or --timeout end the wait. One line tells the gap.
int awaitSameBoard(const CommandRun& run, const QString& port, const QString& board) {
    run.link.closePort();
    run.terminal.problem(port + QStringLiteral(": a placa foi desconectada; aguardando que ela "
                                               "volte (Ctrl+C encerra)"));
    const bool fixedPort = run.invocation.has(QStringLiteral("port"));
    std::optional<BoardPort> tried;  // a board that did not answer is tried again once re-plugged
    for (;;) {
        const auto due = run.deadline.now() + kLookPeriod;
        if (!run.environment.waitUntil(run.deadline.limit(due))) {
            return kSuccess;  // stopped by the user: the rows so far are kept
        }
        if (run.deadline.passed()) {
            throw TimeLimitReached{};
        }
        const std::optional<QList<BoardPort>> ports = run.link.listBoardPorts();
        if (!ports) {
            continue;
        }
        const auto candidate =
            std::find_if(ports->cbegin(), ports->cend(), [&](const BoardPort& listed) {
                return (!fixedPort || listed.name == port) && listed != tried;
            });
        if (candidate == ports->cend()) {
            continue;
        }
        tried = *candidate;
        run.link.setPort(candidate->name);
        run.link.openPort();
        if (!receiveConfigFromDevice(run.link)) {
            run.link.closePort();
            continue;
        }
        if (isSameBoard(board, deviceState().numeroSerialPLACA)) {
            return kSuccess;
        }
        run.terminal.problem(
            QStringLiteral("%1: outra placa foi conectada (número de série %2, não %3)")
                .arg(candidate->name, deviceState().numeroSerialPLACA, board));
        return kLinkFailure;
    }
}

}  // namespace

int watchBoard(const CommandRun& run) {
    SampleSink sink(run);
    if (!sink.acceptTarget()) {
        return kInvalidArguments;
    }
    const qlonglong count = run.invocation.has(QStringLiteral("count"))
                                ? run.invocation.value(QStringLiteral("count")).toLongLong()
                                : -1;

    const std::optional<QStringList> ports = chooseBoards(run.link, run.invocation, run.terminal);
    if (!ports) {
        return kLinkFailure;
    }
    const QString& port = ports->first();
    const QString problem = connectBoard(run.link, port);
    if (!problem.isEmpty()) {
        run.terminal.problem(problem);
        return kLinkFailure;
    }

    // Watching is recording: the table starts with its header and the first tick takes a sample.
    if (run.environment.catchInterrupts) {
        run.environment.catchInterrupts();
    }
    toggleRecording(QDateTime::currentDateTime());
    int code = kSuccess;
    if (!sink.begin(takeHeader())) {
        code = kInvalidArguments;
    }

    qlonglong samples = 0;
    bool timedOut = false;
    try {
        const QString board = deviceState().numeroSerialPLACA;
        auto due = run.deadline.now();
        while (code == kSuccess && !run.environment.stopRequested()) {
            run.setup.beforeTick();
            const QDateTime now = QDateTime::currentDateTime();
            if (runPollingTick(run.link, now) == TickOutcome::connectionLost) {
                const CommandFailure failure = run.link.lastCommandFailure();
                if (failure == CommandFailure::portGone) {
                    // Unplugged: the same board plugged in again resumes the rows.
                    code = awaitSameBoard(run, port, board);
                    due = run.deadline.now();
                    continue;
                }
                run.terminal.problem(port + QStringLiteral(": ") + liveValueFailureText(failure));
                code = kLinkFailure;
                break;
            }
            for (const QStringList& row : takeNewRows()) {
                if (!sink.add(now.time(), row)) {
                    code = kLinkFailure;
                    break;
                }
                ++samples;
            }
            if (code != kSuccess || samples == count) {
                break;
            }
            // A tick that ran long is not made up for: the next one comes at once.
            due = std::max(due + kTickPeriod, run.deadline.now());
            if (!run.environment.waitUntil(run.deadline.limit(due))) {
                break;
            }
            if (run.deadline.passed()) {
                throw TimeLimitReached{};
            }
        }
    } catch (const TimeLimitReached&) {
        timedOut = true;
        code = kLinkFailure;
    }
    toggleRecording(QDateTime::currentDateTime());
    run.link.closePort();
    if (!sink.finish(port, samples) && code == kSuccess) {
        code = kLinkFailure;
    }
    if (timedOut) {
        run.terminal.problem(run.deadline.reachedText());
    }
    return code;
}

}  // namespace qlx::cli
