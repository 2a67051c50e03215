// How the probes that time whole commands print their runs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qlx::bench {

// "median fastest" of the runs' milliseconds, on standard error.
inline void printMedianAndFastest(std::vector<double> milliseconds) {
    if (milliseconds.empty()) {
        return;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t middle = milliseconds.size() / 2;
    const double median = milliseconds.size() % 2 != 0
                              ? milliseconds[middle]
                              : (milliseconds[middle - 1] + milliseconds[middle]) / 2;
    std::fprintf(stderr, "%.2f %.2f\n", median, milliseconds.front());
}

}  // namespace qlx::bench
