// Declares the help and version texts of qlx4200-cli.
#pragma once

#include <QString>

#include "arguments.h"

namespace qlx::cli {

// The program's help, or a command's.
QString helpText(Command command);
// "qlx4200-cli <version>".
QString versionText();

}  // namespace qlx::cli
