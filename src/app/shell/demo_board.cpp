// The simulated board behind --demo and the start-up probe.
#include "demo_board.h"

#include <QtGlobal>
#include <atomic>
#include <memory>

#include "in_process_backend.h"
#include "simulated_board.h"

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace qlx::ui {

namespace {

#ifdef Q_OS_UNIX
// The demo's board for SIGUSR2, which unplugs it and plugs it in again, as it does to
// qlx4200-sim. Its plug state is lock-free atomics, so the handler may switch it.
std::atomic<SimulatedBoard*> plugSwitchBoard{nullptr};
static_assert(std::atomic<SimulatedBoard*>::is_always_lock_free);

void switchPlug(int /*signal*/) {
    if (SimulatedBoard* board = plugSwitchBoard.load()) {
        board->setPluggedIn(!board->pluggedIn());
    }
}

void unplugOnSignal(const std::shared_ptr<SimulatedBoard>& board) {
    // Kept for the life of the process: a signal may come at any time.
    static std::shared_ptr<SimulatedBoard> kept;
    kept = board;
    plugSwitchBoard.store(board.get());
    struct sigaction action {};
    action.sa_handler = switchPlug;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, nullptr);
}
#else
void unplugOnSignal(const std::shared_ptr<SimulatedBoard>& /*board*/) {}
#endif

// The demo board's own error, seen only while a check applies an input: enough offset for an
// as-found check to fail the default tolerance (+/- 0.5), a little noise well inside its stability
// band, and a short settling. The smooth signal without an input stays free of it.
constexpr MeasurementErrors kDemoMeasurementErrors{
    .gain = 0.0, .offset = 0.6, .noise = 0.02, .settleSamples = 3};

}  // namespace

void useDemoBoard(AppConfig& config) {
    auto board = std::make_shared<SimulatedBoard>();
    config.backend = makeSimulatedPortBackend(board);
    config.beforeTick = [board] { board->advanceSeconds(1.0); };
    config.simulatedBoard = true;  // its writes stay out of the benches' real history
    board->setMeasurementErrors(kDemoMeasurementErrors);
    config.applyCheckInput = [board](double input) { board->setAppliedInput(input); };
    unplugOnSignal(board);
}

}  // namespace qlx::ui
