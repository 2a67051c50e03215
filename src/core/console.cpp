// Writes diagnostic lines to standard output, one whole line per write.
#include "console.h"

#include <cstdio>

namespace qlx {

void consoleLine(const QString& line) {
    // One write per line, so lines from the serial thread and the user-interface thread never
    // mix within a line.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace qlx
