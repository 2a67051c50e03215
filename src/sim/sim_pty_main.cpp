// qlx4200-sim: a simulated QLX-4200 board on a pseudo-terminal.
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "applied_input_file.h"
#include "frame_log.h"
#include "pty_server.h"
#include "qlx_version.h"
#include "sim_options.h"
#include "simulated_board.h"

namespace {

// Lock-free, so the signal handler may set it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// SIGUSR1s not yet taken into account; counted so two quick ones cancel out.
std::atomic<int> silenceSwitches{0};
static_assert(std::atomic<int>::is_always_lock_free);

// SIGUSR2 unplugs the board, the next one plugs it in again: the serving loop ends for either.
std::atomic<int> plugSwitches{0};
std::atomic<bool> serveStop{false};

void requestStop(int /*signal*/) {
    stopRequested = true;
    serveStop = true;
}

void requestSilenceSwitch(int /*signal*/) { ++silenceSwitches; }

void requestPlugSwitch(int /*signal*/) {
    ++plugSwitches;
    serveStop = true;
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait in the serve loop must return at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = requestSilenceSwitch;
    sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = requestPlugSwitch;
    sigaction(SIGUSR2, &action, nullptr);
}

// A pulled cable put back, or pulled: from this frame on the board answers, or not.
void applySilenceSwitches(qlx::SimulatedBoard& board) {
    if (silenceSwitches.exchange(0) % 2 == 0) {
        return;
    }
    if (board.answering()) {
        board.goAwayAfter(0);
        std::fputs("qlx4200-sim: silent\n", stderr);
    } else {
        board.comeBack();
        std::fputs("qlx4200-sim: answering again\n", stderr);
    }
}

constexpr std::chrono::milliseconds kUnpluggedPoll{20};

// Unplugged: no terminal at all, as a USB serial port vanishes with its board (the client's
// port hangs up). Waits for the signal that plugs the board in again; false on a stop.
bool waitWhileUnplugged() {
    while (!stopRequested && plugSwitches.load() == 0) {
        std::this_thread::sleep_for(kUnpluggedPoll);
    }
    return !stopRequested;
}

// The calibrator's input as the file names it now, taken before a live-value reply; says on
// standard error what changed, and a text it cannot read once.
class AppliedInputFollower {
  public:
    explicit AppliedInputFollower(const QString& path) : file_(path) {}

    void follow(qlx::SimulatedBoard& board) {
        QString unreadText;
        const std::optional<double> value = file_.read(unreadText);
        if (!unreadText.isEmpty() && unreadText != lastUnreadText_) {
            std::fprintf(stderr, "qlx4200-sim: no number in %s: %s\n",
                         file_.path().toLocal8Bit().constData(),
                         unreadText.toLocal8Bit().constData());
        }
        lastUnreadText_ = unreadText;
        if (value && value != board.appliedInput()) {
            board.setAppliedInput(value);
            std::fprintf(stderr, "qlx4200-sim: applied %s\n",
                         QByteArray::number(*value, 'g', 12).constData());
        }
    }

  private:
    qlx::AppliedInputFile file_;
    QString lastUnreadText_;
};

int fail(const QString& message) {
    std::fprintf(stderr, "qlx4200-sim: %s\n", message.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qlx4200-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QLX_VERSION));

    QCommandLineParser parser;
    qlx::addSimOptions(parser);
    parser.process(app);
    QString error;
    const std::optional<qlx::SimOptions> options = qlx::readSimOptions(parser, error);
    if (!options) {
        return fail(error);
    }

    qlx::SimulatedBoard board;
    qlx::applySimOptions(*options, board);

    std::optional<qlx::FrameLog> frameLog;
    if (!options->frameLogPath.isEmpty()) {
        frameLog = qlx::FrameLog::open(options->frameLogPath, error);
        if (!frameLog) {
            return fail(error);
        }
    }

    std::optional<AppliedInputFollower> appliedInput;
    if (!options->appliedInputPath.isEmpty()) {
        appliedInput.emplace(options->appliedInputPath);
    }

    installSignalHandlers();
    const QByteArray linkPath = options->linkPath.toLocal8Bit();
    const auto hook = [&board, &frameLog, &appliedInput](const QByteArray& frame) {
        applySilenceSwitches(board);
        if (frameLog) {
            frameLog->write(frame);
        }
        if (appliedInput && frame.startsWith("(i")) {
            appliedInput->follow(board);
        }
    };
    for (bool replugged = false;; replugged = true) {
        // Plugged in: a new terminal each time, its path on a line of its own.
        std::optional<qlx::PtyServer> server = qlx::PtyServer::open(error);
        if (!server) {
            return fail(error);
        }
        const QByteArray devicePath = server->devicePath().toLocal8Bit();
        if (!linkPath.isEmpty()) {
            if (replugged) {
                ::unlink(linkPath.constData());  // ours, left by the unplug
            }
            if (::symlink(devicePath.constData(), linkPath.constData()) != 0) {
                return fail(QStringLiteral("cannot make the link ") + options->linkPath);
            }
        }
        std::printf("%s\n", devicePath.constData());
        std::fflush(stdout);
        server->serve(board, serveStop, hook);
        serveStop = false;
        if (stopRequested) {
            break;
        }
        plugSwitches = 0;
        server.reset();
        if (!linkPath.isEmpty()) {
            ::unlink(linkPath.constData());
        }
        std::fputs("qlx4200-sim: unplugged\n", stderr);
        if (!waitWhileUnplugged()) {
            break;
        }
        plugSwitches = 0;
        serveStop = false;
        std::fputs("qlx4200-sim: plugged in\n", stderr);
    }

    if (!linkPath.isEmpty()) {
        ::unlink(linkPath.constData());
    }
    return 0;
}
