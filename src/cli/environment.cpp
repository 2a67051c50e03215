// Builds the serial link of a run: a simulated board or the computer's real ports.
#include "environment.h"

#include "in_process_backend.h"
#include "simulated_board.h"

namespace qlx::cli {

LinkSetup simulatedLink() {
    auto board = std::make_shared<SimulatedBoard>();
    // The desktop tool's --demo board's measuring error: enough for an as-found check to fail
    // the default tolerance and for the offset correction to pass it as left.
    board->setMeasurementErrors({.gain = 0.0, .offset = 0.6, .noise = 0.02, .settleSamples = 3});
    return {makeSimulatedPortBackend(board), [board] { board->advanceSeconds(1.0); },
            [board](double input) { board->setAppliedInput(input); }};
}

LinkSetup serialPortLink() {
    return {makeLibserialportBackend(), [] {}, {}};
}

}  // namespace qlx::cli
