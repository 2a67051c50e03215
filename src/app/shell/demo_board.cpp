// The simulated board behind --demo and the start-up probe.
#include "demo_board.h"

#include <memory>

#include "in_process_backend.h"
#include "simulated_board.h"

namespace qlx::ui {

void useDemoBoard(AppConfig& config) {
    auto board = std::make_shared<SimulatedBoard>();
    config.backend = makeSimulatedPortBackend(board);
    config.beforeTick = [board] { board->advanceSeconds(1.0); };
}

}  // namespace qlx::ui
