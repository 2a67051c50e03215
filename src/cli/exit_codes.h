// Defines the exit codes of qlx4200-cli and how several boards combine them.
#pragma once

#include <algorithm>

namespace qlx::cli {

// The program's exit codes; with several boards the highest one wins.
enum ExitCode : int {
    kSuccess = 0,
    kLinkFailure = 1,       // no board found, port not opened, no answer, implausible read,
                            // a verifying read that failed
    kInvalidArguments = 2,  // bad options or values: nothing was sent
    kFieldNotWritten = 3,   // the board refused a field, or reads it back different
    kCheckFailed = 3,       // a measurement check's last stage did not pass
    kHistoryBroken = 3,     // history --verify: a chain of the history is broken
    kInterrupted = 130,     // Ctrl+C stopped a write between two fields (128 + SIGINT)
};

inline int worstOf(int first, int second) { return std::max(first, second); }

}  // namespace qlx::cli
