// Entry point of qlx4200-cli, the QLX-4200 Toolkit's command-line program.
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "checked_save.h"
#include "runner.h"

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fdopen _fdopen
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// Set by Ctrl+C or SIGTERM while watch polls; read by the polling loop. Lock-free, so the handler
// may set it.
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

// The link writes its diagnostic lines to the C standard output; the program's results take the
// original standard output and the diagnostics go to standard error instead.
std::FILE* resultsStream() {
    std::fflush(stdout);
    const int results = dup(fileno(stdout));
    if (results < 0) {
        return stdout;
    }
    std::FILE* stream = fdopen(results, "w");
    if (stream == nullptr || dup2(fileno(stderr), fileno(stdout)) < 0) {
        return stream != nullptr ? stream : stdout;
    }
    return stream;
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
    QTextStream out(resultsStream(), QIODevice::WriteOnly);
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
    return qlx::cli::runCli(argumentList(argc, argv), environment, terminal);
}
