// Declares the diagnostic console line written to standard output.
#pragma once

#include <QString>

namespace qlx {

// Writes one diagnostic line (UTF-8, newline-terminated) to standard output and flushes it.
void consoleLine(const QString& line);

}  // namespace qlx
