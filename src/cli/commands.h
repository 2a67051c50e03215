// Declares the commands of qlx4200-cli and what each one works with.
#pragma once

#include "arguments.h"
#include "deadline.h"
#include "environment.h"
#include "history.h"
#include "serial_management.h"
#include "terminal.h"

namespace qlx::cli {

struct ReportApplication;

// What one command works with.
struct CommandRun {
    const Invocation& invocation;
    const Environment& environment;
    const LinkSetup& setup;
    SerialManagement& link;
    Terminal& terminal;
    const Deadline& deadline;                   // --timeout; its ports and waits stop there
    history::History* history = nullptr;        // for the commands that write or show it
    const ReportApplication* report = nullptr;  // the drawing of report and check's certificate
};

// Each returns the exit code.
int listPorts(const CommandRun& run);
int readBoards(const CommandRun& run);
int writeBoards(const CommandRun& run);
int watchBoard(const CommandRun& run);
int waitForBoard(const CommandRun& run);
int showHistory(const CommandRun& run);
int reportBoard(const CommandRun& run);
int checkBoard(const CommandRun& run);

}  // namespace qlx::cli
