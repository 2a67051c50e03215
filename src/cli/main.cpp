// Entry point of qlx4200-cli, the QLX-4200 Toolkit's command-line program.
#include <QFileInfo>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "checked_save.h"
#include "console.h"
#include "diagnostic_log.h"
#include "history_location.h"
#include "on_duty_options.h"
#include "qt_message_log.h"
#include "report_application.h"
#include "runner.h"

namespace {

// Set by Ctrl+C or SIGTERM once a command catches them (watch, a write); read by the polling loop,
// between a write's fields and by the history's last pass, which ends at once. Lock-free, so the
// handler may set it.
std::atomic<bool> stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// The file watch is writing, finished by a second signal before the program ends.
std::atomic<const qlx::StreamingSave*> fileUnderWay{nullptr};
static_assert(std::atomic<const qlx::StreamingSave*>::is_always_lock_free);

// The first signal asks the run to end after the tick under way; a second one ends the program
// at once, with the file written so far in place, as the signal's default action would.
extern "C" void askToStop(int signal) {
    if (!stopAsked.exchange(true)) {
#ifdef _WIN32
        std::signal(signal, askToStop);  // Windows resets the handler before calling it
#endif
        return;
    }
    if (const qlx::StreamingSave* file = fileUnderWay.load()) {
        file->finishAtOnce();
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void catchInterrupts() {
#ifdef _WIN32
    std::signal(SIGINT, askToStop);
    std::signal(SIGTERM, askToStop);
#else
    struct sigaction action {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

// Sleeps in short steps so a stop is seen within a tenth of a second.
bool waitUntil(std::chrono::steady_clock::time_point due) {
    constexpr std::chrono::milliseconds kStep{100};
    while (!stopAsked && std::chrono::steady_clock::now() < due) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kStep, due - std::chrono::steady_clock::now()));
    }
    return !stopAsked;
}

// The program's results take standard output, so the link's diagnostic lines go to standard
// error, one whole line per write.
void writeToStandardError(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The program's own file: the one the kernel runs, whatever the command line called it.
QString programPath(const char* argv0) {
    const QFileInfo running(QStringLiteral("/proc/self/exe"));
    return running.exists() ? running.canonicalFilePath() : QString::fromLocal8Bit(argv0);
}

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    const qlx::ConsoleSinkScope diagnostics(writeToStandardError);
    // Qt's own messages (a database driver's warnings, the platform's notes) are for support, not
    // for the terminal, whose standard error carries the program's problems and, with
    // --verbose, the link's lines: they go to diagnostico.log in the data folder, the desktop
    // tool's, beside the history. Nothing is made there until Qt says something.
    qlx::DiagnosticLog qtLog(QFileInfo(qlx::history::defaultDatabasePath()).absolutePath());
    const qlx::QtMessagesToLog qtMessages(qtLog, QStringLiteral("qlx4200-cli"));
    QTextStream out(stdout, QIODevice::WriteOnly);
    QTextStream err(stderr, QIODevice::WriteOnly);
    qlx::cli::Terminal terminal(out, err);

    qlx::cli::Environment environment;
    environment.linkFor = [](bool sim) {
        return sim ? qlx::cli::simulatedLink() : qlx::cli::serialPortLink();
    };
    environment.catchInterrupts = catchInterrupts;
    environment.finishOnAbruptEnd = [](const qlx::StreamingSave* file) { fileUnderWay = file; };
    environment.waitUntil = waitUntil;
    environment.stopRequested = [] { return stopAsked.load(); };
    environment.history.databasePath = qlx::history::defaultDatabasePath();
    environment.history.environmentUrl =
        qEnvironmentVariable(qlx::history::kHistoryEnvironmentVariable);
    environment.history.settingsPath = qlx::history::defaultSettingsPath();
    environment.operatorName = qEnvironmentVariable(qlx::cli::kOperatorEnvironmentVariable);
    environment.workOrder = qEnvironmentVariable(qlx::cli::kWorkOrderEnvironmentVariable);
    environment.readLine = []() -> std::optional<QString> {
        std::string line;
        if (!std::getline(std::cin, line)) {
            return std::nullopt;
        }
        return QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    };
    environment.reportModule = qlx::cli::reportModuleOf(programPath(argc > 0 ? argv[0] : ""));
    return qlx::cli::runCli(argumentList(argc, argv), environment, terminal);
}
