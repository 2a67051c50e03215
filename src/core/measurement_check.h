// Declares the measurement check as plain data: a plan of test points against a reference, the
// samples each point takes, and the verdicts. The rules are pure functions of their inputs; the
// window and the command line only feed them samples and show what they return.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "board_fields.h"
#include "sample_kind.h"

namespace qlx {

// A tolerance as typed: in the indication's unit, or in % of the configured span. Each side is a
// positive number; `minus` may differ from `plus` (asymmetric).
enum class ToleranceUnit { indication, percentOfSpan };
struct Tolerance {
    ToleranceUnit unit = ToleranceUnit::indication;
    double minus = 0.5;
    double plus = 0.5;
};

// A tolerance in the indication's unit: the error must lie within [-below, +above].
struct ToleranceBand {
    double below = 0.0;
    double above = 0.0;
};

// How the test points were typed: in % of the configured range, or in the indication's unit.
enum class PointUnit { percentOfRange, indication };

inline constexpr int kDefaultSamplesPerPoint = 5;
inline constexpr int kDefaultStabilityLimitSeconds = 60;
// More points than this make a plan nobody runs by hand; planProblem refuses them.
inline constexpr int kMaxCheckPoints = 21;

// 0, 25, 50, 75 and 100 (% of the range). Made out of line: GCC warns that an inline list's
// constant may be used uninitialized wherever a plan is made.
QList<double> defaultCheckPoints();

struct CheckPlan {
    PointUnit pointUnit = PointUnit::percentOfRange;
    QList<double> points = defaultCheckPoints();  // as typed
    Tolerance tolerance;
    int samplesPerPoint = kDefaultSamplesPerPoint;  // the used samples a point is judged on
    // The band the last samplesPerPoint used samples must lie within (max - min), in the
    // indication's unit; nullopt: a quarter of the narrower side of the tolerance.
    std::optional<double> stabilityBand;
    int stabilityLimitSeconds = kDefaultStabilityLimitSeconds;
};

// One used sample of the poll: a reading, or one of the board's error words (SampleKind, shared
// with the chart).
struct CheckSample {
    qint64 atMs = 0;  // milliseconds since the epoch
    SampleKind kind = SampleKind::reading;
    double indication = 0.0;      // meaningful for a reading only
    double retransmission = 0.0;  // the output the board reports it drives
};

// A sample from the texts the poll decoded (the panel's indication and retransmission):
// "Fora da faixa" and "Erro Sensor" give their kinds; a number (with or without the unit the
// panel writes after it, "25.3°C") a reading; nullopt for any other text (nothing decoded yet).
std::optional<CheckSample> checkSampleFromTexts(const QString& indication,
                                                const QString& retransmission, qint64 atMs);

enum class PointVerdict {
    passed,       // "Aprovado"
    failed,       // "Reprovado": the error is outside the tolerance
    unstable,     // "Instável": never stable within the time limit
    outOfRange,   // "Fora da faixa": a sample of the point was out of range
    sensorError,  // "Erro Sensor": a sample of the point was a sensor error
};
QString pointVerdictText(PointVerdict verdict);

struct CheckPointResult {
    double nominal = 0.0;    // the value the plan asked for, in the indication's unit
    double reference = 0.0;  // the value applied, as the technician or the rig stated it
    int samplesUsed = 0;
    double mean = 0.0;    // of the indications of the samples used
    double spread = 0.0;  // max - min of those
    double error = 0.0;   // mean - reference
    ToleranceBand tolerance;
    double idealOutput = 0.0;  // the output the reference should drive, from range and endpoints
    std::optional<double> measuredOutput;      // read on a meter, when one was used
    std::optional<double> outputErrorPercent;  // (measured - ideal) in % of the output's span
    PointVerdict verdict = PointVerdict::failed;
};

enum class CheckStage { asFound, asLeft };
QString checkStageText(CheckStage stage);  // "Como encontrada" / "Como deixada"

// The calibrator or standard the inputs came from.
struct ReferenceInstrument {
    QString description;
    QString identifier;
    std::optional<QDate> calibrationDue;
    QString uncertainty;       // as stated on its own certificate, e.g. "±0,05 °C"
    bool usedExpired = false;  // the user confirmed using it past its due date
};

// The reference is past its calibration due date on `today` (a reference without one never is).
bool referenceExpired(const ReferenceInstrument& reference, const QDate& today);

// One whole check as it is stored, shown and printed.
struct MeasurementCheck {
    QString uuid;
    CheckStage stage = CheckStage::asFound;
    QString serialNumber;
    QString hardwareVersion;
    QString firmwareVersion;
    FieldValues configuration;  // the board's fields when the check ran
    QString unit;               // the indication's unit, e.g. "°C"
    QString outputUnit;         // "mA" or "V"
    bool simulatedBoard = false;
    CheckPlan plan;
    ReferenceInstrument reference;
    QString operatorName;  // as typed (or scanned) at the bench; empty when not given
    QString workOrder;     // empty when not given
    QString user;          // the computer's user the check ran under
    QString station;
    QString toolVersion;
    QDateTime started;  // UTC
    QDateTime ended;    // UTC
    QList<CheckPointResult> points;
    // As left: the as-found check it follows, and the write that corrected the offset (both
    // empty when there was none).
    QString asFoundCheckUuid;
    QString correctionWriteUuid;
    std::optional<double> offsetBefore;
    std::optional<double> offsetAfter;
};

// Every point passed (and there is at least one).
bool checkPassed(const MeasurementCheck& check);
QString checkVerdictText(const MeasurementCheck& check);  // "Aprovada" / "Reprovada"

// The plan's points in the indication's unit for the configured range.
QList<double> nominalPoints(const CheckPlan& plan, double rangeMinimum, double rangeMaximum);
// The plan's tolerance in the indication's unit for the configured range.
ToleranceBand toleranceBand(const Tolerance& tolerance, double rangeMinimum, double rangeMaximum);
// The stability band in the indication's unit (the plan's, or a quarter of the narrower side).
double stabilityBand(const CheckPlan& plan, const ToleranceBand& tolerance);
// A plan that cannot be run, in one Portuguese line (no points, a point outside the sensor's
// limits, a tolerance not above zero, fewer than 1 sample, ...); empty when it can.
QString planProblem(const CheckPlan& plan, double rangeMinimum, double rangeMaximum,
                    double sensorLowest, double sensorHighest);

// Where one point's sampling stands.
enum class PointProgress {
    collecting,   // fewer than samplesPerPoint used samples, or not yet within the band
    stable,       // the last samplesPerPoint used samples lie within the band
    unstable,     // the time limit passed without that
    sampleError,  // the latest sample is "Fora da faixa" or "Erro Sensor"
};

// Collects the used samples of one point from the moment the value was applied.
class PointSampler {
  public:
    PointSampler(const CheckPlan& plan, double band, qint64 startedAtMs);
    PointProgress add(const CheckSample& sample);
    // The time passing without a sample: a point still collecting once the limit has passed
    // (strictly after startedAtMs + the limit) becomes unstable.
    PointProgress advanceTo(qint64 nowMs);
    [[nodiscard]] PointProgress progress() const { return progress_; }
    // How far the last samples are towards stable, 0 to 1, for a stability bar.
    [[nodiscard]] double stabilityFraction() const;
    // The samples taken so far, oldest first.
    [[nodiscard]] const QList<CheckSample>& samples() const { return samples_; }
    [[nodiscard]] qint64 startedAtMs() const { return startedAtMs_; }

  private:
    CheckPlan plan_;
    double band_;
    qint64 startedAtMs_;
    QList<CheckSample> samples_;
    PointProgress progress_ = PointProgress::collecting;
    bool stableWithinLimit_ = false;  // the band held once before the limit passed
};

// The result of a point from its samples (the last samplesPerPoint are used), the reference
// applied and the configured output scaling (range and output endpoints).
CheckPointResult judgePoint(double nominal, double reference, const QList<CheckSample>& samples,
                            PointProgress progress, const ToleranceBand& tolerance,
                            int samplesPerPoint, double rangeMinimum, double rangeMaximum,
                            double outputAtMinimum, double outputAtMaximum,
                            std::optional<double> measuredOutput = std::nullopt);

// The offset that corrects a failed check whose points all err to one side (minus the mean error
// added to the present offset), when it lies within the offset's limits; nullopt otherwise, and
// whenever a point was unstable. Points with an error word have no reading and are left out.
std::optional<double> offsetCorrection(const MeasurementCheck& asFound, double presentOffset);

}  // namespace qlx
