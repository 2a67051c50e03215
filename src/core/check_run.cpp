// Holds one measurement check in progress: the plan's points in order, each sampled until it can
// be recorded, and the results recorded so far.
#include "check_run.h"

#include <cmath>
#include <limits>
#include <utility>

namespace qlx {

CheckRun::CheckRun(MeasurementCheck check, const CheckBoard& board)
    : check_(std::move(check)), board_(board) {
    check_.serialNumber = board_.serialNumber;
    check_.hardwareVersion = board_.hardwareVersion;
    check_.firmwareVersion = board_.firmwareVersion;
    check_.configuration = board_.configuration;
    check_.unit = board_.unit;
    check_.outputUnit = board_.outputUnit;
    check_.simulatedBoard = board_.simulated;
    check_.points.clear();
    nominals_ = nominalPoints(check_.plan, board_.rangeMinimum, board_.rangeMaximum);
    tolerance_ = toleranceBand(check_.plan.tolerance, board_.rangeMinimum, board_.rangeMaximum);
    band_ = stabilityBand(check_.plan, tolerance_);
    // The first point samples from the check's start until startPoint says when its value was
    // applied, so sampler() always has a point to show.
    const qint64 startedAtMs = check_.started.isValid() ? check_.started.toMSecsSinceEpoch() : 0;
    sampler_.emplace(check_.plan, band_, startedAtMs);
}

int CheckRun::pointCount() const { return static_cast<int>(nominals_.size()); }

int CheckRun::pointIndex() const { return index_; }

double CheckRun::nominalValue() const {
    if (finished()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return nominals_.at(index_);
}

void CheckRun::startPoint(qint64 atMs) { sampler_.emplace(check_.plan, band_, atMs); }

PointProgress CheckRun::addSample(const CheckSample& sample) {
    if (finished()) {
        return sampler_->progress();
    }
    return sampler_->add(sample);
}

PointProgress CheckRun::advanceTo(qint64 nowMs) {
    if (finished()) {
        return sampler_->progress();
    }
    return sampler_->advanceTo(nowMs);
}

const PointSampler& CheckRun::sampler() const { return *sampler_; }

bool CheckRun::recordPoint(std::optional<double> applied, std::optional<double> measuredOutput) {
    if (finished() || sampler_->progress() == PointProgress::collecting) {
        return false;
    }
    if ((applied && !std::isfinite(*applied)) ||
        (measuredOutput && !std::isfinite(*measuredOutput))) {
        return false;
    }
    const double nominal = nominals_.at(index_);
    check_.points.append(judgePoint(
        nominal, applied.value_or(nominal), sampler_->samples(), sampler_->progress(), tolerance_,
        check_.plan.samplesPerPoint, board_.rangeMinimum, board_.rangeMaximum,
        board_.outputAtMinimum, board_.outputAtMaximum, measuredOutput));
    ++index_;
    // The next point samples from the last sample taken until startPoint says otherwise.
    const QList<CheckSample>& taken = sampler_->samples();
    const qint64 nextStart = taken.isEmpty() ? sampler_->startedAtMs() : taken.constLast().atMs;
    sampler_.emplace(check_.plan, band_, nextStart);
    return true;
}

MeasurementCheck CheckRun::result(const QDateTime& endedAt) const {
    MeasurementCheck check = check_;
    check.ended = endedAt.toUTC();
    return check;
}

}  // namespace qlx
