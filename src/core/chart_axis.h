// The chart's axes as numbers: the value axis's labels and the time axis's clock steps.
#pragma once

#include <QString>
#include <QtGlobal>

namespace qlx {

// The value axis's labels: values from `low` to `high` every `step`, all with the same decimals
// (at least one).
struct ValueTicks {
    double low = 0.0;
    double high = 1.0;
    double step = 1.0;
    int decimals = 0;

    // How many labels there are, `low` and `high` included.
    [[nodiscard]] int count() const;
};

// Labels around `low` to `high` on round steps (1, 2, 2.5 or 5 times a power of ten), about
// `wanted` of them; equal values get a unit either side.
ValueTicks valueTicks(double low, double high, int wanted = 5);

// The clock step of the time labels for a span: the smallest of 10, 15 and 30 s, 1, 2, 5, 10,
// 15 and 30 min, 1, 2, 3 and 6 h that leaves at most six of them; 12 h beyond.
qint64 timeStepMs(double spanMs);

// The first time label at or after `fromMs`: a whole step of the local clock, which runs
// `utcOffsetMs` ahead of UTC, so the labels fall on whole minutes and hours as the wall shows them.
qint64 firstTimeTickMs(qint64 fromMs, qint64 stepMs, qint64 utcOffsetMs);

// The time labels' format: "HH:mm:ss" for steps under a minute, "HH:mm" for the others.
QString timeTickFormat(qint64 stepMs);

}  // namespace qlx
