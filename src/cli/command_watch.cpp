// Polls one board every second, prints each sample and optionally records them to CSV.
#include <QDateTime>
#include <QFile>

#include "board_session.h"
#include "commands.h"
#include "csv_export.h"
#include "exit_codes.h"
#include "global_variables.h"
#include "measurement_polling.h"
#include "output_format.h"
#include "recording.h"

namespace qlx::cli {

namespace {

constexpr std::chrono::seconds kTickPeriod{1};

// The rows the last tick added to the recording table, taken out of it so a long watch keeps
// only the header in memory.
CsvTable takeNewRows() {
    CsvTable& table = deviceState().tabelaCSV;
    CsvTable rows = table.mid(1);
    table.resize(1);
    return rows;
}

// Writes and flushes at once, so the file is complete up to the last row whatever ends the run.
bool writeNow(QFile& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int watchBoard(const CommandRun& run) {
    const bool toFile = run.invocation.has(QStringLiteral("csv"));
    QFile csv(run.invocation.value(QStringLiteral("csv")));
    const auto cannotWrite = [&run, &csv] {
        run.terminal.problem(QStringLiteral("não foi possível gravar %1: %2")
                                 .arg(csv.fileName(), csv.errorString()));
    };
    // A file that cannot be written is refused before the board is asked; an existing one is
    // only replaced once the board has answered.
    const bool existed = csv.exists();
    if (toFile && !csv.open(QIODevice::Append)) {
        cannotWrite();
        return kInvalidArguments;
    }
    csv.close();
    const auto dropNewFile = [&] {
        if (toFile && !existed) {
            csv.remove();
        }
    };
    const qlonglong count = run.invocation.has(QStringLiteral("count"))
                                ? run.invocation.value(QStringLiteral("count")).toLongLong()
                                : -1;

    const std::optional<QStringList> ports = chooseBoards(run.link, run.invocation, run.terminal);
    if (!ports) {
        dropNewFile();
        return kLinkFailure;
    }
    const QString& port = ports->first();
    const QString problem = connectBoard(run.link, port);
    if (!problem.isEmpty()) {
        run.terminal.problem(problem);
        dropNewFile();
        return kLinkFailure;
    }

    // Watching is recording: the table starts with its header and the first tick takes a sample.
    toggleRecording(QDateTime::currentDateTime());
    if (toFile && (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                   !writeNow(csv, csvText(deviceState().tabelaCSV)))) {
        cannotWrite();
        return kInvalidArguments;
    }
    if (run.environment.catchInterrupts) {
        run.environment.catchInterrupts();
    }

    int code = kSuccess;
    qlonglong samples = 0;
    auto due = std::chrono::steady_clock::now();
    while (!run.environment.stopRequested()) {
        run.setup.beforeTick();
        const QDateTime now = QDateTime::currentDateTime();
        if (runPollingTick(run.link, now) == TickOutcome::connectionLost) {
            run.terminal.problem(port + QStringLiteral(": a placa parou de responder"));
            code = kLinkFailure;
            break;
        }
        for (const QStringList& row : takeNewRows()) {
            ++samples;
            if (!toFile) {
                run.terminal.line(sampleLine(now.time(), row.at(2), row.at(3)));
            } else if (!writeNow(csv, QByteArrayLiteral("\r\n") + csvText({row}))) {
                cannotWrite();
                code = kLinkFailure;
                break;
            }
        }
        if (code != kSuccess || samples == count) {
            break;
        }
        // A tick that ran long is not made up for: the next one comes at once.
        due = std::max(due + kTickPeriod, std::chrono::steady_clock::now());
        if (!run.environment.waitUntil(due)) {
            break;
        }
    }
    toggleRecording(QDateTime::currentDateTime());
    run.link.closePort();
    if (toFile) {
        csv.close();
        run.terminal.line(QStringLiteral("%1: %2 amostras gravadas em %3")
                              .arg(port, QString::number(samples), csv.fileName()));
    }
    return code;
}

}  // namespace qlx::cli
