// Holds the measurement check's pure rules: samples from the panel's texts, nominal points,
// tolerances, stability, a point's verdict and the offset that corrects a one-sided error.
#include "measurement_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "retransmission_rule.h"
#include "value_codecs.h"

namespace qlx {
namespace {

// These must stay equal to the words that live_value.h defines for the panel, because
// checkSampleFromTexts recognises an error sample by exact comparison. They also serve as verdict
// texts.
const QString kOutOfRangeWord = QStringLiteral("Fora da faixa");
const QString kSensorErrorWord = QStringLiteral("Erro Sensor");

// A decimal a technician types (25.3) rarely subtracts to its exact difference in binary
// (25.3 - 25.0 = 0.30000000000000071); an error that close to a tolerance's edge counts as on it.
constexpr double kEdgeSlack = 1e-9;

// The slack grows with the size of the values, as rounding in a double does, and never falls below
// 1e-9. For 25.3 against 25.0 with a side of 0.3 it is about 2.5e-8, which covers the excess of
// 7e-16.
bool withinSide(double error, double side, double magnitude) {
    return error <= side + kEdgeSlack * std::max(1.0, magnitude);
}

// Negating the error lets one upper-limit test serve both sides: an error of -0.2 is checked as
// 0.2 against `below`, and passes `above` at once. A NaN error fails, since its comparisons are
// false.
bool withinBand(double error, const ToleranceBand& band, double magnitude) {
    return withinSide(error, band.above, magnitude) && withinSide(-error, band.below, magnitude);
}

bool isErrorKind(SampleKind kind) { return kind != SampleKind::reading; }

// The number of a panel text, without the unit the panel writes after it ("25.3°C" -> "25.3").
QString withoutUnit(const QString& text) {
    // Cuts from the end until a digit or a point, so any unit text without those goes, whatever
    // its length. A text with no digit or point ends up empty.
    qsizetype end = text.size();
    while (end > 0 && !text.at(end - 1).isDigit() && text.at(end - 1) != QLatin1Char('.')) {
        --end;
    }
    return text.left(end).trimmed();
}

// Twelve significant digits hide binary rounding in messages: 0.1 + 0.2 prints as 0.3.
QString numberText(double value) { return QString::number(value, 'g', 12); }

// The last `count` samples (all of them when there are fewer).
QList<CheckSample> lastSamples(const QList<CheckSample>& samples, int count) {
    // The clamp also turns a negative count into an empty list and keeps the start index from
    // going below zero.
    const qsizetype used = std::clamp<qsizetype>(count, 0, samples.size());
    return samples.mid(samples.size() - used);
}

// How many of the latest samples, newest first and at most `count`, are readings that together
// lie within `band`.
int settledRun(const QList<CheckSample>& samples, int count, double band) {
    // Walks back from the newest sample and stops at the first that is an error, is not finite or
    // stretches the spread past `band`. With 10.0, 10.5, 10.6, 10.5 and a band of 0.2, the run is
    // 3, because 10.0 would widen the spread to 0.6.
    int run = 0;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (qsizetype i = samples.size() - 1; i >= 0 && run < count; --i) {
        const CheckSample& sample = samples.at(i);
        if (isErrorKind(sample.kind) || !std::isfinite(sample.indication)) {
            break;
        }
        lowest = std::min(lowest, sample.indication);
        highest = std::max(highest, sample.indication);
        // Written as "not within" so that a NaN band ends the run instead of accepting everything.
        if (!(highest - lowest <= band)) {
            break;
        }
        ++run;
    }
    return run;
}

}  // namespace

// The values are percentages of the range, so they suit a plan whose unit is percentOfRange; with
// PointUnit::indication, nominalPoints would take them as indications unchanged.
QList<double> defaultCheckPoints() {
    QList<double> points;
    for (const double percent : {0.0, 25.0, 50.0, 75.0, 100.0}) {
        points.append(percent);
    }
    return points;
}

// The error words are looked for in the indication alone, and a sample with one carries no numbers
// from the texts. Otherwise both texts must parse: one unreadable text gives nullopt rather than
// half a sample.
std::optional<CheckSample> checkSampleFromTexts(const QString& indication,
                                                const QString& retransmission, qint64 atMs) {
    const QString shown = indication.trimmed();
    CheckSample sample;
    sample.atMs = atMs;
    if (shown == kOutOfRangeWord) {
        sample.kind = SampleKind::outOfRange;
        return sample;
    }
    if (shown == kSensorErrorWord) {
        sample.kind = SampleKind::sensorError;
        return sample;
    }
    const std::optional<double> value = parsePlainDecimal(withoutUnit(shown));
    const std::optional<double> output = parsePlainDecimal(withoutUnit(retransmission.trimmed()));
    if (!value || !output) {
        return std::nullopt;
    }
    sample.indication = *value;
    sample.retransmission = *output;
    return sample;
}

QString pointVerdictText(PointVerdict verdict) {
    switch (verdict) {
        case PointVerdict::passed:
            return QStringLiteral("Aprovado");
        case PointVerdict::failed:
            return QStringLiteral("Reprovado");
        case PointVerdict::unstable:
            return QStringLiteral("Instável");
        case PointVerdict::outOfRange:
            return kOutOfRangeWord;
        case PointVerdict::sensorError:
            return kSensorErrorWord;
    }
    // Reached only by a value outside the enumeration; it reads as a failure, so it can't pass for
    // an approval.
    return QStringLiteral("Reprovado");
}

QString checkStageText(CheckStage stage) {
    return stage == CheckStage::asLeft ? QStringLiteral("Como deixada")
                                       : QStringLiteral("Como encontrada");
}

// A missing or invalid due date, or an invalid `today`, counts as not expired. Due on the 10th,
// the reference is expired from the 11th.
bool referenceExpired(const ReferenceInstrument& reference, const QDate& today) {
    // Due on a day means still valid on that day.
    return reference.calibrationDue && reference.calibrationDue->isValid() && today.isValid() &&
           *reference.calibrationDue < today;
}

// The emptiness test is needed because all_of is true for an empty list, which would pass a check
// with no points.
bool checkPassed(const MeasurementCheck& check) {
    return !check.points.isEmpty() &&
           std::all_of(check.points.cbegin(), check.points.cend(),
                       [](const CheckPointResult& p) { return p.verdict == PointVerdict::passed; });
}

QString checkVerdictText(const MeasurementCheck& check) {
    return checkPassed(check) ? QStringLiteral("Aprovada") : QStringLiteral("Reprovada");
}

QList<double> nominalPoints(const CheckPlan& plan, double rangeMinimum, double rangeMaximum) {
    if (plan.pointUnit == PointUnit::indication) {
        return plan.points;
    }
    QList<double> points;
    points.reserve(plan.points.size());
    for (const double percent : plan.points) {
        // For a range of -50 to 150, 25 % gives -50 + 25 * 200 / 100 = 0. Percentages outside 0 to
        // 100 extend past the range; planProblem holds them to the sensor's limits.
        points.append(rangeMinimum + percent * (rangeMaximum - rangeMinimum) / 100.0);
    }
    return points;
}

// The result is in indication units, lower side first. A tolerance of 0.5 % on a range of 0 to 200
// becomes 1.0. The range must be rising, as planProblem requires, or a percentage tolerance would
// come out negative.
ToleranceBand toleranceBand(const Tolerance& tolerance, double rangeMinimum, double rangeMaximum) {
    if (tolerance.unit == ToleranceUnit::indication) {
        return {tolerance.minus, tolerance.plus};
    }
    const double span = rangeMaximum - rangeMinimum;
    return {tolerance.minus * span / 100.0, tolerance.plus * span / 100.0};
}

double stabilityBand(const CheckPlan& plan, const ToleranceBand& tolerance) {
    // The test is for presence, not value, so an explicit band of 0 is honoured and demands
    // identical readings.
    if (plan.stabilityBand) {
        return *plan.stabilityBand;
    }
    // A quarter of the narrower side keeps the scatter small beside the tolerance: sides of 0.4
    // and 1.0 give a band of 0.1.
    return std::min(tolerance.below, tolerance.above) / 4.0;
}

// Returns the first problem found, as text for the user, or an empty text when the plan can be
// run. The range is checked first because the nominal points and percentage tolerances are
// computed from it.
QString planProblem(const CheckPlan& plan, double rangeMinimum, double rangeMaximum,
                    double sensorLowest, double sensorHighest) {
    if (!std::isfinite(rangeMinimum) || !std::isfinite(rangeMaximum) ||
        !(rangeMinimum < rangeMaximum)) {
        return QStringLiteral("A faixa configurada (%1 a %2) não permite verificar a medição.")
            .arg(numberText(rangeMinimum), numberText(rangeMaximum));
    }
    if (plan.points.isEmpty()) {
        return QStringLiteral("O plano não tem pontos de teste.");
    }
    if (plan.points.size() > kMaxCheckPoints) {
        return QStringLiteral("O plano tem %1 pontos de teste; o máximo é %2.")
            .arg(plan.points.size())
            .arg(kMaxCheckPoints);
    }
    // Points are compared as indications, so one test against the sensor's limits serves both
    // units, while the messages quote the number as the plan gives it.
    const QList<double> nominals = nominalPoints(plan, rangeMinimum, rangeMaximum);
    const QString suffix =
        plan.pointUnit == PointUnit::percentOfRange ? QStringLiteral(" %") : QString();
    for (qsizetype i = 0; i < nominals.size(); ++i) {
        const double value = nominals.at(i);
        if (!std::isfinite(value) || value < sensorLowest || value > sensorHighest) {
            return QStringLiteral("O ponto %1%2 está fora dos limites do sensor (%3 a %4).")
                .arg(numberText(plan.points.at(i)), suffix, numberText(sensorLowest),
                     numberText(sensorHighest));
        }
        // Each point is compared with those before it, so the second appearance is the one
        // reported. Only exactly equal values count as repeated.
        for (qsizetype j = 0; j < i; ++j) {
            if (nominals.at(j) == value) {
                return QStringLiteral("O ponto %1%2 aparece mais de uma vez no plano.")
                    .arg(numberText(plan.points.at(i)), suffix);
            }
        }
    }
    const Tolerance& tolerance = plan.tolerance;
    // Written as "not above zero" so that a NaN side is refused too.
    if (!(tolerance.minus > 0.0) || !(tolerance.plus > 0.0) || !std::isfinite(tolerance.minus) ||
        !std::isfinite(tolerance.plus)) {
        return QStringLiteral("A tolerância precisa ser maior que zero nos dois lados.");
    }
    if (plan.samplesPerPoint < 1) {
        return QStringLiteral("Cada ponto precisa de pelo menos 1 amostra.");
    }
    // Zero is allowed here, unlike for the tolerance; a NaN fails the ">= 0" test and is refused.
    if (plan.stabilityBand &&
        (!(*plan.stabilityBand >= 0.0) || !std::isfinite(*plan.stabilityBand))) {
        return QStringLiteral("A faixa de estabilidade não pode ser negativa.");
    }
    if (plan.stabilityLimitSeconds < 1) {
        return QStringLiteral("O tempo limite de estabilidade precisa ser de pelo menos 1 s.");
    }
    return {};
}

PointSampler::PointSampler(const CheckPlan& plan, double band, qint64 startedAtMs)
    : plan_(plan), band_(band), startedAtMs_(startedAtMs) {}

// Works the progress out afresh from all samples so far, so it can go back from stable to
// collecting or unstable when a new reading leaves the band.
PointProgress PointSampler::add(const CheckSample& sample) {
    samples_.append(sample);
    // A sample exactly at the limit is still in time: with 60 s, 60000 ms counts and 60001 ms is
    // late. The cast makes the multiplication 64-bit, so a large limit can't overflow an int.
    const bool pastLimit =
        sample.atMs - startedAtMs_ > static_cast<qint64>(plan_.stabilityLimitSeconds) * 1000;
    // An error sample outranks the time limit but isn't final. It stays in `samples_`, where
    // settledRun can't count past it, so a full set of new readings is needed before the point is
    // stable again.
    if (isErrorKind(sample.kind)) {
        progress_ = PointProgress::sampleError;
        return progress_;
    }
    const int wanted = std::max(plan_.samplesPerPoint, 1);
    const bool settled = settledRun(samples_, wanted, band_) >= wanted;
    if (settled && !pastLimit) {
        stableWithinLimit_ = true;
    }
    // Once it settled in time it stays stable while the band holds, however slow the technician
    // is to record it; settling only after the limit is too late.
    if (settled && stableWithinLimit_) {
        progress_ = PointProgress::stable;
    } else if (pastLimit) {
        progress_ = PointProgress::unstable;
    } else {
        progress_ = PointProgress::collecting;
    }
    return progress_;
}

// Lets the limit expire when no samples arrive. Only a collecting point changes: a stable one may
// wait to be recorded, and a sample error stays until the next sample.
PointProgress PointSampler::advanceTo(qint64 nowMs) {
    if (progress_ == PointProgress::collecting &&
        nowMs - startedAtMs_ > static_cast<qint64>(plan_.stabilityLimitSeconds) * 1000) {
        progress_ = PointProgress::unstable;
    }
    return progress_;
}

double PointSampler::stabilityFraction() const {
    if (progress_ == PointProgress::stable) {
        return 1.0;
    }
    const int wanted = std::max(plan_.samplesPerPoint, 1);
    // settledRun stops at `wanted`, so the share stays between 0 and 1: 3 settled readings of 5
    // wanted give 0.6. It falls back when a reading breaks the run.
    return static_cast<double>(settledRun(samples_, wanted, band_)) / wanted;
}

// Judges a point on its latest samplesPerPoint samples, the same window PointSampler uses for
// stability. Numbers are worked out before the verdict, so an unstable or failed point still
// reports its mean and error when it has readings.
CheckPointResult judgePoint(double nominal, double reference, const QList<CheckSample>& samples,
                            PointProgress progress, const ToleranceBand& tolerance,
                            int samplesPerPoint, double rangeMinimum, double rangeMaximum,
                            double outputAtMinimum, double outputAtMaximum,
                            std::optional<double> measuredOutput) {
    CheckPointResult result;
    result.nominal = nominal;
    result.reference = reference;
    result.tolerance = tolerance;
    // The ideal output follows the reference actually applied, not the nominal point, so an input
    // set slightly off the nominal isn't charged to the output.
    result.idealOutput = retransmittedOutput(reference, rangeMinimum, rangeMaximum, outputAtMinimum,
                                             outputAtMaximum);
    result.measuredOutput = measuredOutput;

    // One error sample inside this window is enough to decide the verdict; errors older than the
    // window no longer matter.
    const QList<CheckSample> used = lastSamples(samples, std::max(samplesPerPoint, 1));
    result.samplesUsed = static_cast<int>(used.size());
    bool outOfRange = false;
    bool sensorError = false;
    int readings = 0;
    double sum = 0.0;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (const CheckSample& sample : used) {
        if (sample.kind == SampleKind::outOfRange) {
            outOfRange = true;
        } else if (sample.kind == SampleKind::sensorError) {
            sensorError = true;
        } else if (std::isfinite(sample.indication)) {  // a reading that is no number is none
            ++readings;
            sum += sample.indication;
            lowest = std::min(lowest, sample.indication);
            highest = std::max(highest, sample.indication);
        }
    }
    // Without readings the mean, spread and error keep their defaults, which avoids dividing by
    // zero; the verdict then can't be passed or failed.
    if (readings > 0) {
        result.mean = sum / readings;
        result.spread = highest - lowest;
        result.error = result.mean - reference;
    }

    const double outputSpan = outputAtMaximum - outputAtMinimum;
    if (measuredOutput && outputSpan != 0.0) {
        // For an output of 4 to 20 with an ideal of 12 and 12.08 measured, the error is 0.08 / 16
        // * 100 = 0.5 %. With no measurement or a zero span it stays unset, and the point is
        // judged on the indication alone.
        result.outputErrorPercent = (*measuredOutput - result.idealOutput) / outputSpan * 100.0;
    }

    // A sensor error is the graver word when a point saw both.
    if (sensorError) {
        result.verdict = PointVerdict::sensorError;
    } else if (outOfRange) {
        result.verdict = PointVerdict::outOfRange;
    } else if (progress != PointProgress::stable || readings == 0) {
        result.verdict = PointVerdict::unstable;
    } else {
        // The larger of the two values sets the slack, since the rounding in their difference
        // comes from their size rather than from the error's.
        const double magnitude = std::max(std::fabs(result.mean), std::fabs(reference));
        bool within = withinBand(result.error, tolerance, magnitude);
        if (result.outputErrorPercent) {
            // The output's tolerance is the same share of the output's span as the indication's
            // tolerance is of the indication's span. The error is taken over the signed span, so
            // on a falling output (20 to 4 mA) a positive error still means "reads high" and the
            // sides keep their meaning.
            const double rangeSpan = rangeMaximum - rangeMinimum;
            // A side of 1.0 on a range of 0 to 200 becomes 0.5 % of the output's span. The range
            // must not be empty, since its span is the divisor.
            const ToleranceBand outputBand{tolerance.below / rangeSpan * 100.0,
                                           tolerance.above / rangeSpan * 100.0};
            within = within && withinBand(*result.outputErrorPercent, outputBand, 100.0);
        }
        result.verdict = within ? PointVerdict::passed : PointVerdict::failed;
    }
    return result;
}

// Proposes a new offset only when every point with a reading errs to the same side. Passed points
// count too, because the shift would move them as well.
std::optional<double> offsetCorrection(const MeasurementCheck& asFound, double presentOffset) {
    if (checkPassed(asFound) || !std::isfinite(presentOffset)) {
        return std::nullopt;
    }
    int count = 0;
    int above = 0;
    int below = 0;
    double sum = 0.0;
    for (const CheckPointResult& point : asFound.points) {
        if (point.verdict == PointVerdict::unstable) {
            // Its mean is where the input was on its way, not the board's error: a correction
            // waits for a check whose points settled.
            return std::nullopt;
        }
        const bool hasReading = point.samplesUsed > 0 &&
                                point.verdict != PointVerdict::outOfRange &&
                                point.verdict != PointVerdict::sensorError;
        if (!hasReading) {
            continue;
        }
        // A point with an error of exactly zero counts on neither side, so it prevents a
        // correction: shifting the offset would spoil a point that is already right.
        ++count;
        sum += point.error;
        above += point.error > 0.0 ? 1 : 0;
        below += point.error < 0.0 ? 1 : 0;
    }
    if (count == 0 || (above != count && below != count)) {
        return std::nullopt;
    }
    // Subtracting the mean error centres the remaining ones: errors of 0.4 and 0.6 with a present
    // offset of 1.0 give 0.5, leaving about -0.1 and 0.1.
    const double corrected = presentOffset - sum / count;
    const BoardFieldInfo& offset = boardFieldInfo(BoardField::offset);
    // A result beyond the board field's limits is refused rather than clamped, since a clamped
    // offset would correct only part of the error.
    if (!std::isfinite(corrected) || corrected < offset.lowest || corrected > offset.highest) {
        return std::nullopt;
    }
    return corrected;
}

}  // namespace qlx
