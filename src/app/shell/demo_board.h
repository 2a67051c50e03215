// The simulated board behind --demo and the start-up probe.
#pragma once

#include "app_services.h"

namespace qlx::ui {

// Wires `config` to a simulated board: its backend, a clock that moves the simulated
// measurement on with every poll, and the demonstration history for its writes.
void useDemoBoard(AppConfig& config);

}  // namespace qlx::ui
