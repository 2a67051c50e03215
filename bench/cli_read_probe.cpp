// Times `qlx4200-cli read` inside one process, so the figure is the 11 commands of the read
// through libserialport and nothing of the process's own start. Built with the modem-line shim,
// so it can open qlx4200-sim's pseudo-terminal where scripts/measure_cli_read.sh presents it as
// the USB port /dev/ttyACM0.
//   cli_read_probe [runs]
// Prints "median fastest" in milliseconds on standard error; the link's lines go to standard
// output.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "cli_probe.h"
#include "run_figures.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    qlx::bench::CliProbe probe;
    // The first run warms up.
    auto milliseconds =
        probe.timedRuns(1, runs, [](int) { return QStringList{QStringLiteral("read")}; });
    if (!milliseconds) {
        return 1;
    }
    qlx::bench::printMedianAndFastest(std::move(*milliseconds));
    return 0;
}
