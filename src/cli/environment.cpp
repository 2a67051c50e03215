// Builds the serial link of a run: a simulated board or the computer's real ports.
#include "environment.h"

#include "in_process_backend.h"
#include "simulated_board.h"

namespace qlx::cli {

LinkSetup simulatedLink() {
    auto board = std::make_shared<SimulatedBoard>();
    return {makeSimulatedPortBackend(board), [board] { board->advanceSeconds(1.0); }};
}

LinkSetup serialPortLink() {
    return {makeLibserialportBackend(), [] {}};
}

}  // namespace qlx::cli
