// The simulated board behind --demo and the start-up probe.
#pragma once

#include "app_services.h"

namespace qlx::ui {

// Wires `config` to a simulated board: its backend, and a clock that moves the simulated
// measurement on with every poll.
void useDemoBoard(AppConfig& config);

}  // namespace qlx::ui
