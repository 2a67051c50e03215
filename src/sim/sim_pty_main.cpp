// qlx4200-sim: a simulated QLX-4200 board on a pseudo-terminal.
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "pty_server.h"
#include "qlx_version.h"
#include "sim_options.h"
#include "simulated_board.h"

namespace {

// Lock-free, so the signal handler may set it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void requestStop(int /*signal*/) { stopRequested = true; }

void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait in the serve loop must return at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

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

    std::optional<qlx::PtyServer> server = qlx::PtyServer::open(error);
    if (!server) {
        return fail(error);
    }
    const QByteArray devicePath = server->devicePath().toLocal8Bit();
    const QByteArray linkPath = options->linkPath.toLocal8Bit();
    if (!linkPath.isEmpty() && ::symlink(devicePath.constData(), linkPath.constData()) != 0) {
        return fail(QStringLiteral("cannot make the link ") + options->linkPath);
    }

    installStopHandlers();
    std::printf("%s\n", devicePath.constData());
    std::fflush(stdout);
    server->serve(board, stopRequested);

    if (!linkPath.isEmpty()) {
        ::unlink(linkPath.constData());
    }
    return 0;
}
