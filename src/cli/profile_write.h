// Declares write --profile: a profile file applied to each board and verified by reading back.
#pragma once

#include "commands.h"

namespace qlx::cli {

// Reads the profile named by --profile strictly (exit code 2 and nothing sent when it is bad),
// then applies it to each chosen board and verifies it; returns the worst exit code.
int writeProfile(const CommandRun& run);

}  // namespace qlx::cli
