// Declares the entry that runs one qlx4200-cli command line and returns its exit code.
#pragma once

#include <QStringList>

#include "environment.h"
#include "terminal.h"

namespace qlx::cli {

// Runs one command line (the arguments after the program's name) and returns its exit code.
int runCli(const QStringList& arguments, const Environment& environment, Terminal& terminal);

}  // namespace qlx::cli
