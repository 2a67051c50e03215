// Times `qlx4200-cli read` inside one process, so the figure is the 11 commands of the read
// through libserialport and nothing of the process's own start. Built with the modem-line shim,
// so it can open qlx4200-sim's pseudo-terminal where scripts/measure_cli_read.sh presents it as
// the USB port /dev/ttyACM0.
//   cli_read_probe [runs]
// Prints "median fastest" in milliseconds on standard error; the link's lines go to standard
// output.
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "environment.h"
#include "run_figures.h"
#include "runner.h"
#include "terminal.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    qlx::cli::Terminal terminal(outStream, errStream);
    qlx::cli::Environment environment;
    environment.linkFor = [](bool) { return qlx::cli::serialPortLink(); };

    std::vector<double> milliseconds;
    for (int run = 0; run <= runs; ++run) {
        out.clear();
        const auto start = std::chrono::steady_clock::now();
        const int code = qlx::cli::runCli({QStringLiteral("read")}, environment, terminal);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        if (code != 0) {
            std::fprintf(stderr, "read failed with %d: %s\n", code, qPrintable(err));
            return 1;
        }
        if (run > 0) {  // the first run warms up
            milliseconds.push_back(took.count());
        }
    }
    qlx::bench::printMedianAndFastest(std::move(milliseconds));
    return 0;
}
