// Declares one measurement check in progress: the points in order, the sampling of the point at
// hand, and the results recorded so far. The window and the command line drive it with the
// samples the poll decodes and the values the technician applied.
#pragma once

#include <QList>
#include <optional>

#include "measurement_check.h"

namespace qlx {

// What the run needs of the board at its start.
struct CheckBoard {
    QString serialNumber;
    QString hardwareVersion;
    QString firmwareVersion;
    FieldValues configuration;
    QString unit;        // the indication's unit
    QString outputUnit;  // "mA" or "V"
    double rangeMinimum = 0.0;
    double rangeMaximum = 100.0;
    double outputAtMinimum = 4.0;
    double outputAtMaximum = 20.0;
    bool simulated = false;
};

class CheckRun {
  public:
    // `check` holds what is known before the first point: stage, reference, operator, station,
    // tool version, start time, and for as left the as-found link and the offsets.
    CheckRun(MeasurementCheck check, const CheckBoard& board);

    [[nodiscard]] int pointCount() const;
    [[nodiscard]] int pointIndex() const;  // the point at hand; pointCount() once all are done
    [[nodiscard]] bool finished() const { return pointIndex() >= pointCount(); }
    // The value the plan asks for at the point at hand, in the indication's unit (NaN once
    // finished).
    [[nodiscard]] double nominalValue() const;

    // Starts (or starts again) the sampling of the point at hand at `atMs`.
    void startPoint(qint64 atMs);
    // A used sample of the poll for the point at hand.
    PointProgress addSample(const CheckSample& sample);
    // The time passing without a sample (PointSampler::advanceTo) for the point at hand.
    PointProgress advanceTo(qint64 nowMs);
    [[nodiscard]] const PointSampler& sampler() const;

    // Records the point at hand with the value applied (nullopt: the nominal value) and an
    // output read on a meter, and moves to the next point. Allowed in any progress but
    // collecting; an unstable point is recorded as unstable, never as passed.
    bool recordPoint(std::optional<double> applied = std::nullopt,
                     std::optional<double> measuredOutput = std::nullopt);

    // The check so far (every recorded point), with `ended` set to `endedAt`.
    [[nodiscard]] MeasurementCheck result(const QDateTime& endedAt) const;

  private:
    MeasurementCheck check_;
    CheckBoard board_;
    QList<double> nominals_;
    ToleranceBand tolerance_;
    double band_ = 0.0;
    int index_ = 0;
    std::optional<PointSampler> sampler_;
};

}  // namespace qlx
