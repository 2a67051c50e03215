// Gives every fuzzer a quiet console and a loud stop when a property fails.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console.h"

namespace qlx::fuzz {

// The code under test writes diagnostic console lines; libFuzzer reports on stderr. Dropping
// the lines keeps the runs fast and the reports readable.
inline void silenceConsole() { installConsoleSink(nullptr); }

[[noreturn]] inline void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "PROPERTY FAILED: %s\n  %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// A real to try a rule with: a whole number in [lowest, highest], a number of hundredths within
// ±hundredthsSpan, NaN, or any double the input spells.
inline double someReal(FuzzedDataProvider& input, int lowest, int highest, int hundredthsSpan) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return static_cast<double>(input.ConsumeIntegralInRange(lowest, highest));
        case 1:
            return input.ConsumeIntegralInRange(-hundredthsSpan, hundredthsSpan) / 100.0;
        case 2:
            return std::nan("");
        default:
            return input.ConsumeFloatingPoint<double>();
    }
}

}  // namespace qlx::fuzz

#define FUZZ_CHECK(condition, detail)                \
    do {                                             \
        if (!(condition)) {                          \
            ::qlx::fuzz::fail(#condition, (detail)); \
        }                                            \
    } while (false)
