// Tests the measurement check: samples, stability, errors and verdicts, the offset correction,
// a check run point by point, and the check's JSON.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "check_run.h"
#include "measurement_check.h"
#include "measurement_check_json.h"
#include "retransmission_rule.h"
#include "sensor_ranges.h"

namespace qlx {
namespace {

// Follows a measurement check from the panel's texts to stored JSON. checkSampleFromTexts makes
// samples, PointSampler turns samples and elapsed time into a progress, judgePoint turns the last
// samples into errors and a verdict, and CheckRun drives these point by point until it can give a
// MeasurementCheck. The finished check is then used for its verdict, for a corrected offset and
// for a round trip through JSON. Sample times are passed in as milliseconds, so no test waits for
// a clock.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The output defaults to 0 because the stability and verdict tests that use this helper expect
// results that depend on the indication alone.
CheckSample reading(qint64 atMs, double indication, double retransmission = 0.0) {
    return {atMs, SampleKind::reading, indication, retransmission};
}

// The zeros are placeholders and must not enter a mean. If they did, the readings 50 and 50 with
// one error word would give 33.3 and an error of -16.7, where the verdict table expects 0.
CheckSample errorSample(qint64 atMs, SampleKind kind) { return {atMs, kind, 0.0, 0.0}; }

// ---- Samples from the panel's texts -------------------------------------------------------

struct TextCase {
    const char* indication;
    const char* retransmission;
    std::optional<SampleKind> kind;  // nullopt: no sample
    // Value and output are compared only for rows that expect a sample; for an error word both are
    // 0.
    double value;
    double output;
};

// A reading needs a plain number with a decimal point in both texts; blanks around it and a unit
// after it are allowed. An error word gives a sample of its own kind, and anything else gives no
// sample, so an unread panel can't pass for a measured 0.
TEST(CheckSampleTest, PanelTextsGiveReadingsErrorWordsOrNothing) {
    const TextCase cases[] = {
        {"25.3", "8.048", SampleKind::reading, 25.3, 8.048},
        {"-12.50", "3.600", SampleKind::reading, -12.5, 3.6},
        {" 100 ", "20.000", SampleKind::reading, 100.0, 20.0},
        {"25.3°C", "8.048mA", SampleKind::reading, 25.3, 8.048},  // as the panel shows them
        {"0.125 Ω", "1.250 V", SampleKind::reading, 0.125, 1.25},
        {" ", " ", std::nullopt, 0, 0},  // the panel's blank before the first reply
        {"°C", "mA", std::nullopt, 0, 0},
        {"Fora da faixa", "Fora da faixa", SampleKind::outOfRange, 0, 0},
        {"Erro Sensor", "Erro Sensor", SampleKind::sensorError, 0, 0},
        {"", "", std::nullopt, 0, 0},           // nothing decoded yet
        {"25,3", "8.048", std::nullopt, 0, 0},  // never a locale's comma
        {"25.3", "", std::nullopt, 0, 0},       // a reading needs its output
        {"1e3", "8.000", std::nullopt, 0, 0},   // the panel never writes exponents
        {"NaN", "NaN", std::nullopt, 0, 0},
    };
    for (const TextCase& c : cases) {
        // Both texts go into the trace, since several rows share the indication 25.3.
        SCOPED_TRACE(std::string(c.indication) + " / " + c.retransmission);
        const std::optional<CheckSample> sample = checkSampleFromTexts(
            QString::fromUtf8(c.indication), QString::fromUtf8(c.retransmission), 1234);
        // An assertion that stops the test, because the lines below dereference both optionals.
        ASSERT_EQ(sample.has_value(), c.kind.has_value());
        if (!sample) {
            continue;
        }
        EXPECT_EQ(sample->kind, *c.kind);
        EXPECT_EQ(sample->atMs, 1234);
        EXPECT_DOUBLE_EQ(sample->indication, c.value);
        EXPECT_DOUBLE_EQ(sample->retransmission, c.output);
    }
}

// ---- Stability ----------------------------------------------------------------------------

CheckPlan stabilityPlan() {
    CheckPlan plan;
    // Three samples and 10 s keep the rows short: for a point that starts at 0 ms, 10000 is the
    // last moment in time and 10001 is too late.
    plan.samplesPerPoint = 3;
    plan.stabilityLimitSeconds = 10;
    return plan;
}

struct StabilityCase {
    const char* name;
    std::vector<CheckSample> samples;  // the point starts at 0 ms
    // The progress after each sample: c collecting, s stable, u unstable, e sampleError.
    const char* progress;
};

char progressLetter(PointProgress progress) {
    switch (progress) {
        case PointProgress::collecting:
            return 'c';
        case PointProgress::stable:
            return 's';
        case PointProgress::unstable:
            return 'u';
        case PointProgress::sampleError:
            return 'e';
    }
    // Reached only for a value outside the four members. No row expects '?', so such a value fails
    // its comparison.
    return '?';
}

// A point is stable when its last three samples are readings that lie within the band of 0.1.
// Taking the first row: after the fifth sample the last three are 9, 9.96 and 10, still 1 apart;
// after the sixth they are 9.96, 10 and 10.04, only 0.08 apart, so the sixth letter is the first
// s.
TEST(PointSamplerTest, ProgressFollowsTheLastSamplesBandAndTheTimeLimit) {
    constexpr auto outOfRange = SampleKind::outOfRange;
    constexpr auto sensorError = SampleKind::sensorError;
    // The limit only matters to a point that hasn't settled. Settling at 10000 counts, at 10001 it
    // doesn't, and later equal readings don't rescue the point. One that settled in time remains
    // stable at 30000. An error word shows as the error even past the limit, and it ends the run
    // of readings, so three new ones are needed after it.
    const StabilityCase cases[] = {
        {"settling towards the value",
         {reading(1000, 0.0), reading(2000, 6.0), reading(3000, 9.0), reading(4000, 9.96),
          reading(5000, 10.0), reading(6000, 10.04), reading(7000, 10.01)},
         "cccccss"},
        {"noise within the band",
         {reading(1000, 10.0), reading(2000, 10.08), reading(3000, 9.99), reading(4000, 10.04)},
         "ccss"},
        {"noise outside the band never settles",
         {reading(1000, 10.0), reading(2000, 10.2), reading(3000, 10.0), reading(4000, 10.2),
          reading(5000, 10.0), reading(6000, 10.2)},
         "cccccc"},
        {"a never-stable input reaches the limit",
         {reading(4000, 10.0), reading(8000, 10.5), reading(10000, 10.0), reading(10001, 10.5),
          reading(12000, 10.0)},
         "cccuu"},
        {"stable exactly at the limit still counts",
         {reading(9000, 5.0), reading(9500, 10.0), reading(9800, 10.0), reading(10000, 10.0)},
         "cccs"},
        {"settling only after the limit is too late",
         {reading(9000, 5.0), reading(9500, 10.0), reading(10001, 10.0), reading(10500, 10.0)},
         "ccuu"},
        {"once stable in time, a slow record keeps it stable",
         {reading(1000, 10.0), reading(2000, 10.0), reading(3000, 10.0), reading(30000, 10.0)},
         "ccss"},
        {"an error word is the latest, then readings settle afresh",
         {reading(1000, 10.0), reading(2000, 10.0), errorSample(3000, outOfRange),
          reading(4000, 10.0), reading(5000, 10.0), reading(6000, 10.0)},
         "cceccs"},
        {"a sensor error after stable",
         {reading(1000, 10.0), reading(2000, 10.0), reading(3000, 10.0),
          errorSample(4000, sensorError)},
         "ccse"},
        {"an error word past the limit is still the error",
         {reading(5000, 1.0), errorSample(11000, sensorError), reading(12000, 1.0)},
         "ceu"},
        {"a NaN reading never settles",
         {reading(1000, kNaN), reading(2000, kNaN), reading(3000, kNaN)},
         "ccc"},
    };
    for (const StabilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the plan, the band and the start time from which the limit is counted.
        PointSampler sampler(stabilityPlan(), 0.1, 0);
        std::string seen;
        for (const CheckSample& sample : c.samples) {
            const PointProgress progress = sampler.add(sample);
            // The value that add returns and the one progress gives later must agree, as callers
            // use either.
            EXPECT_EQ(progress, sampler.progress());
            seen.push_back(progressLetter(progress));
        }
        EXPECT_EQ(seen, c.progress);
        // The sampler keeps all the samples it was given, error words and early readings included,
        // and not just the three that decide.
        EXPECT_EQ(sampler.samples().size(), static_cast<qsizetype>(c.samples.size()));
    }
}

TEST(PointSamplerTest, TheLimitPassesWithoutSamplesAndTheBarShowsTheSettledRun) {
    // Started at 50000, so the limit falls at 60000 and not at 10000: elapsed time counts from the
    // point's start.
    PointSampler sampler(stabilityPlan(), 0.1, 50000);
    EXPECT_EQ(sampler.advanceTo(60000), PointProgress::collecting);  // exactly the limit
    EXPECT_DOUBLE_EQ(sampler.stabilityFraction(), 0.0);
    sampler.add(reading(51000, 3.0));
    sampler.add(reading(52000, 10.0));
    sampler.add(reading(53000, 10.05));
    // The fraction is the length of the settled run over the samples needed. The last two
    // readings, 10 and 10.05, are within 0.1 of each other and 3 is not, which gives 2 of 3.
    EXPECT_DOUBLE_EQ(sampler.stabilityFraction(), 2.0 / 3.0);
    // Time alone can end a point; advanceTo exists for the case where no further sample arrives.
    EXPECT_EQ(sampler.advanceTo(60001), PointProgress::unstable);

    PointSampler stable(stabilityPlan(), 0.1, 0);
    for (qint64 at : {1000, 2000, 3000}) {
        stable.add(reading(at, 7.0));
    }
    // A point that settled in time doesn't expire, so the user may take a while to record it.
    EXPECT_EQ(stable.advanceTo(90000), PointProgress::stable);  // recorded late, still stable
    EXPECT_DOUBLE_EQ(stable.stabilityFraction(), 1.0);
    // One error word empties the settled run, and the bar falls from full to nothing.
    stable.add(errorSample(91000, SampleKind::outOfRange));
    EXPECT_DOUBLE_EQ(stable.stabilityFraction(), 0.0);
}

// ---- Nominal points, tolerances, the plan ---------------------------------------------------

TEST(CheckPlanTest, PointsFromPercentOrIndicationAndBandsFromTheRange) {
    CheckPlan plan;
    // Without points of its own a plan uses 0, 25, 50, 75 and 100 percent. Over a span of 200 that
    // starts at -50, these are 50 apart.
    EXPECT_EQ(nominalPoints(plan, -50.0, 150.0), (QList<double>{-50.0, 0.0, 50.0, 100.0, 150.0}));
    // A percentage above 100 is worked out and not cut off here: 110 % of 400 is 440. Whether the
    // sensor allows it is for planProblem to say.
    plan.points = {0.0, 12.5, 110.0};
    EXPECT_EQ(nominalPoints(plan, 0.0, 400.0), (QList<double>{0.0, 50.0, 440.0}));
    // Points typed as indications are used as they stand, and the range doesn't enter into them.
    plan.pointUnit = PointUnit::indication;
    plan.points = {-10.0, 0.25, 300.0};
    EXPECT_EQ(nominalPoints(plan, 0.0, 400.0), plan.points);

    // The first number is the side below and the second the side above, so the two can differ.
    const ToleranceBand typed = toleranceBand({ToleranceUnit::indication, 0.2, 1.0}, 0.0, 400.0);
    EXPECT_DOUBLE_EQ(typed.below, 0.2);
    EXPECT_DOUBLE_EQ(typed.above, 1.0);
    // The percentages are taken of the span, 400 here, and not of the upper end: 0.25 % gives 1
    // and 0.5 % gives 2. Taken of 300, they would give 0.75 and 1.5.
    const ToleranceBand ofSpan =
        toleranceBand({ToleranceUnit::percentOfSpan, 0.25, 0.5}, -100.0, 300.0);
    EXPECT_DOUBLE_EQ(ofSpan.below, 1.0);
    EXPECT_DOUBLE_EQ(ofSpan.above, 2.0);

    CheckPlan bandPlan;
    // 0.4 / 4 is 0.1. The wider side of 2.0 plays no part, so the readings must settle well inside
    // the stricter edge.
    EXPECT_DOUBLE_EQ(stabilityBand(bandPlan, {0.4, 2.0}), 0.1);  // a quarter of the narrower side
    // A band written in the plan wins over the derived one. The field is optional, and a written 0
    // is a band too, as a row of the next test shows.
    bandPlan.stabilityBand = 0.03;
    EXPECT_DOUBLE_EQ(stabilityBand(bandPlan, {0.4, 2.0}), 0.03);
}

struct PlanCase {
    const char* name;
    // Applied to a fresh default plan, so a row differs from a runnable plan in one respect only.
    std::function<void(CheckPlan&)> change;
    const char* problem;  // empty: the plan runs
};

TEST(CheckPlanTest, PlansThatCannotRunAreNamedInOneLine) {
    const PlanCase cases[] = {
        {"the default plan", [](CheckPlan&) {}, ""},
        {"no points", [](CheckPlan& p) { p.points.clear(); }, "O plano não tem pontos de teste."},
        {"more points than anyone runs",
         [](CheckPlan& p) {
             p.points.clear();
             // The <= adds one point more than the maximum. The points are 4 % apart and end at 84
             // %, which is 420 here, so they are distinct and inside the sensor's limits, and the
             // count is the one thing wrong.
             for (int i = 0; i <= kMaxCheckPoints; ++i) {
                 p.points.append(i * 4.0);
             }
         },
         "O plano tem 22 pontos de teste; o máximo é 21."},
        {"a percentage beyond the sensor",
         [](CheckPlan& p) {
             // 200 % of the range 0 to 500 is 1000, above the sensor's 850. The message shows the
             // point as typed, with its percent sign, and not the 1000.
             p.points = {0.0, 200.0};
         },
         "O ponto 200 % está fora dos limites do sensor (-200 a 850)."},
        {"a value below the sensor",
         [](CheckPlan& p) {
             // In indication units the message carries no percent sign.
             p.pointUnit = PointUnit::indication;
             p.points = {-200.5, 100.0};
         },
         "O ponto -200.5 está fora dos limites do sensor (-200 a 850)."},
        {"a NaN point",
         [](CheckPlan& p) {
             // NaN is neither below nor above a limit, so the test has to ask whether a point lies
             // inside. A test for lying outside would let it through.
             p.pointUnit = PointUnit::indication;
             p.points = {kNaN};
         },
         "O ponto nan está fora dos limites do sensor (-200 a 850)."},
        {"the same point twice",
         [](CheckPlan& p) {
             p.pointUnit = PointUnit::indication;
             p.points = {0.0, 300.0, 300.0};
         },
         "O ponto 300 aparece mais de uma vez no plano."},
        {"a tolerance side of zero",
         [](CheckPlan& p) {
             // Each side must be above zero by itself; a good upper side doesn't make up for a
             // lower side of 0.
             p.tolerance = {ToleranceUnit::indication, 0.0, 0.5};
         },
         "A tolerância precisa ser maior que zero nos dois lados."},
        {"a negative tolerance",
         [](CheckPlan& p) {
             p.tolerance = {ToleranceUnit::percentOfSpan, 0.5, -0.1};
         },
         "A tolerância precisa ser maior que zero nos dois lados."},
        {"a NaN tolerance", [](CheckPlan& p) { p.tolerance.plus = kNaN; },
         "A tolerância precisa ser maior que zero nos dois lados."},
        {"no samples", [](CheckPlan& p) { p.samplesPerPoint = 0; },
         "Cada ponto precisa de pelo menos 1 amostra."},
        {"a negative stability band", [](CheckPlan& p) { p.stabilityBand = -0.1; },
         "A faixa de estabilidade não pode ser negativa."},
        {"a zero stability band is a strict one", [](CheckPlan& p) { p.stabilityBand = 0.0; }, ""},
        {"a stability limit under a second", [](CheckPlan& p) { p.stabilityLimitSeconds = 0; },
         "O tempo limite de estabilidade precisa ser de pelo menos 1 s."},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        CheckPlan plan;
        c.change(plan);
        // The arguments are the range 0 to 500 and the sensor's limits -200 to 850. An empty text
        // means that the plan can run.
        EXPECT_EQ(planProblem(plan, 0.0, 500.0, -200.0, 850.0).toStdString(), c.problem);
    }
    // A range whose ends are equal has no span for a percentage or an output to be worked out
    // from. Only the refusal is checked here and not its wording.
    EXPECT_FALSE(planProblem(CheckPlan{}, 100.0, 100.0, -200.0, 850.0).isEmpty());
}

// ---- Errors and verdicts ------------------------------------------------------------------

struct VerdictCase {  // NOLINT(clang-analyzer-optin.performance.Padding): read in table order
    const char* name;
    ToleranceBand tolerance;
    std::vector<CheckSample> samples;  // the last 3 are used
    PointProgress progress;
    // The value that was really applied. The error is the mean of the used readings minus this
    // one, so a positive error means that the board reads high.
    double reference;
    // The output measured by hand. When it is absent, no output error is worked out and the
    // indication alone decides.
    std::optional<double> measuredOutput;
    // The output at the lower end of the range, which is the larger of the two for a falling
    // output.
    double outputAtMinimum;
    double outputAtMaximum;
    double error;
    // The share of the output's span, signed by the direction of the output: with 20 falling to 4
    // mA, 11.9 instead of 12 is -0.1 / -16, or +0.625 %. Positive therefore means that the output
    // stands for too high a value, whichever way it runs.
    std::optional<double> outputErrorPercent;
    PointVerdict verdict;
};

// The words outrank the numbers. A sensor error among the used samples comes first, then an
// out-of-range one, then an unstable point, and only a stable point is judged by its tolerance. An
// edge itself still passes.
TEST(JudgePointTest, ErrorsAndVerdictsAgainstTheToleranceAndTheOutput) {
    constexpr auto stable = PointProgress::stable;
    // The mean is 50.5, so a reference of 50 gives an error of 0.5 and one of 51 gives -0.5, the
    // two edges of a tolerance of 0.5.
    const std::vector<CheckSample> at50_5{reading(1, 50.4), reading(2, 50.5), reading(3, 50.6)};
    const std::vector<CheckSample> at50{reading(1, 50.0), reading(2, 50.0), reading(3, 50.0)};
    // The row with a typed decimal needs some slack at the edge: 25.3 - 25.0 in doubles is
    // slightly more than 0.3, yet it must pass. For the output the same tolerance is turned into
    // percent of the span, 0.5 in 100 being 0.5 %: 12.08 mA is off by 0.08 / 16 = 0.5 % and
    // passes, 12.1 by 0.625 % and fails. With no samples at all the error is 0 and not -50.
    const VerdictCase cases[] = {
        {"symmetric, on the upper edge",
         {0.5, 0.5},
         at50_5,
         stable,
         50.0,
         {},
         4,
         20,
         0.5,
         {},
         PointVerdict::passed},
        {"symmetric, beyond the upper edge",
         {0.5, 0.5},
         at50_5,
         stable,
         49.9,
         {},
         4,
         20,
         0.6,
         {},
         PointVerdict::failed},
        {"symmetric, on the lower edge",
         {0.5, 0.5},
         at50_5,
         stable,
         51.0,
         {},
         4,
         20,
         -0.5,
         {},
         PointVerdict::passed},
        {"symmetric, beyond the lower edge",
         {0.5, 0.5},
         at50_5,
         stable,
         51.1,
         {},
         4,
         20,
         -0.6,
         {},
         PointVerdict::failed},
        {"asymmetric, high within the wide side",
         {0.2, 1.0},
         at50_5,
         stable,
         49.7,
         {},
         4,
         20,
         0.8,
         {},
         PointVerdict::passed},
        {"asymmetric, low beyond the narrow side",
         {0.2, 1.0},
         at50_5,
         stable,
         50.8,
         {},
         4,
         20,
         -0.3,
         {},
         PointVerdict::failed},
        {"a typed decimal on the edge",
         {0.3, 0.3},
         {reading(1, 25.3), reading(2, 25.3), reading(3, 25.3)},
         stable,
         25.0,
         {},
         4,
         20,
         0.3,
         {},
         PointVerdict::passed},
        {"the output within its share of the span",
         {0.5, 0.5},
         at50,
         stable,
         50.0,
         12.08,
         4,
         20,
         0.0,
         0.5,
         PointVerdict::passed},
        {"the output beyond it fails a good indication",
         {0.5, 0.5},
         at50,
         stable,
         50.0,
         12.1,
         4,
         20,
         0.0,
         0.625,
         PointVerdict::failed},
        {"the output low beyond the narrow side",
         {0.2, 1.0},
         at50,
         stable,
         50.0,
         11.95,
         4,
         20,
         0.0,
         -0.3125,
         PointVerdict::failed},
        {"a falling output reading high keeps the sides",
         {0.2, 1.0},
         at50,
         stable,
         50.0,
         11.9,
         20,
         4,
         0.0,
         0.625,
         PointVerdict::passed},
        {"a falling output reading low",
         {0.2, 1.0},
         at50,
         stable,
         50.0,
         12.05,
         20,
         4,
         0.0,
         -0.3125,
         PointVerdict::failed},
        {"an out-of-range sample among the used",
         {0.5, 0.5},
         {reading(1, 50.0), errorSample(2, SampleKind::outOfRange), reading(3, 50.0)},
         stable,
         50.0,
         {},
         4,
         20,
         0.0,
         {},
         PointVerdict::outOfRange},
        {"a sensor error among the used",
         {0.5, 0.5},
         {reading(1, 50.0), reading(2, 50.0), errorSample(3, SampleKind::sensorError)},
         PointProgress::sampleError,
         50.0,
         {},
         4,
         20,
         0.0,
         {},
         PointVerdict::sensorError},
        {"both words: the sensor error",
         {0.5, 0.5},
         {errorSample(1, SampleKind::sensorError), errorSample(2, SampleKind::outOfRange),
          reading(3, 50.0)},
         PointProgress::sampleError,
         50.0,
         {},
         4,
         20,
         0.0,
         {},
         PointVerdict::sensorError},
        {"an error word before the used samples is forgotten",
         {0.5, 0.5},
         {errorSample(0, SampleKind::outOfRange), reading(1, 50.0), reading(2, 50.0),
          reading(3, 50.0)},
         stable,
         50.0,
         {},
         4,
         20,
         0.0,
         {},
         PointVerdict::passed},
        {"unstable within the tolerance is unstable",
         {0.5, 0.5},
         at50,
         PointProgress::unstable,
         50.0,
         {},
         4,
         20,
         0.0,
         {},
         PointVerdict::unstable},
        {"no samples at all",
         {0.5, 0.5},
         {},
         PointProgress::unstable,
         50.0,
         {},
         4,
         20,
         0.0,
         {},
         PointVerdict::unstable},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In order: nominal, reference, samples, progress, tolerance, number of used samples, the
        // range 0 to 100, the output at its two ends, and the measured output.
        const CheckPointResult r = judgePoint(
            50.0, c.reference, QList<CheckSample>(c.samples.begin(), c.samples.end()), c.progress,
            c.tolerance, 3, 0.0, 100.0, c.outputAtMinimum, c.outputAtMaximum, c.measuredOutput);
        EXPECT_DOUBLE_EQ(r.nominal, 50.0);
        EXPECT_DOUBLE_EQ(r.reference, c.reference);
        // Means of decimals such as 50.4 aren't exact in doubles, hence a small allowance instead
        // of equality.
        EXPECT_NEAR(r.error, c.error, 1e-12);
        EXPECT_EQ(r.measuredOutput, c.measuredOutput);
        // Present or absent has to agree before either value is dereferenced.
        ASSERT_EQ(r.outputErrorPercent.has_value(), c.outputErrorPercent.has_value());
        if (c.outputErrorPercent) {
            EXPECT_NEAR(*r.outputErrorPercent, *c.outputErrorPercent, 1e-9);
        }
        EXPECT_EQ(r.verdict, c.verdict) << pointVerdictText(r.verdict).toStdString();
        // The band is kept with the result, so a stored point can be read later without working
        // out the plan again.
        EXPECT_EQ(r.tolerance.below, c.tolerance.below);
        EXPECT_EQ(r.tolerance.above, c.tolerance.above);
    }
}

TEST(JudgePointTest, MeanAndSpreadOfTheUsedSamplesOnly) {
    // Only the last three count: 10.2, 9.9 and 10.0 have the mean 10.0333 and the spread 10.2 -
    // 9.9 = 0.3. The early 90.0 would otherwise lift the mean to about 30 and fail the point.
    const QList<CheckSample> samples{reading(1, 90.0), reading(2, 10.2), reading(3, 9.9),
                                     reading(4, 10.0)};
    const CheckPointResult r = judgePoint(10.0, 10.0, samples, PointProgress::stable, {0.5, 0.5}, 3,
                                          0.0, 100.0, 4.0, 20.0);
    EXPECT_EQ(r.samplesUsed, 3);
    EXPECT_NEAR(r.mean, 10.033333333333333, 1e-12);
    EXPECT_NEAR(r.spread, 0.3, 1e-12);
    EXPECT_EQ(r.verdict, PointVerdict::passed);
}

TEST(JudgePointTest, TheIdealOutputIsThePanelsRetransmissionOfTheReference) {
    struct Scaling {
        integer output;
        double rangeMinimum;
        double rangeMaximum;
        double atMinimum;
        double atMaximum;
    };
    // The second row is a falling output, from 20 down to 4.
    const Scaling scalings[] = {{0, 0.0, 100.0, 4.0, 20.0},
                                {1, -50.0, 150.0, 20.0, 4.0},
                                {4, 0.0, 1200.0, 0.0, 10.0},
                                {2, -200.0, 850.0, 0.0, 20.0}};
    for (const Scaling& s : scalings) {
        // Several references lie outside some of the ranges, such as -200 in 0 to 100; the two
        // calculations must agree there as well.
        for (const double reference : {-200.0, -12.3, 0.0, 0.1, 37.7, 100.0, 333.3, 849.9}) {
            // One reading equal to the reference is enough, since only the ideal output is looked
            // at.
            const CheckPointResult r =
                judgePoint(reference, reference, {reading(1, reference)}, PointProgress::stable,
                           {1.0, 1.0}, 1, s.rangeMinimum, s.rangeMaximum, s.atMinimum, s.atMaximum);
            const double panel = retransmittedValue(
                reference, {s.output, s.rangeMinimum, s.rangeMaximum, s.atMinimum, s.atMaximum});
            // Exact equality on purpose: both sides must do the same steps in the same order, or a
            // stored ideal output could differ from the panel's in its last digit.
            EXPECT_EQ(r.idealOutput, panel) << reference;  // the same bits
        }
    }
    // A quarter of the range gives 4 + 16 / 4 = 8 when rising and 20 - 16 / 4 = 16 when falling.
    EXPECT_DOUBLE_EQ(retransmittedOutput(25.0, 0.0, 100.0, 4.0, 20.0), 8.0);
    EXPECT_DOUBLE_EQ(retransmittedOutput(25.0, 0.0, 100.0, 20.0, 4.0), 16.0);
}

// ---- Texts, the check's verdict, the reference ----------------------------------------------

TEST(CheckTextsTest, VerdictStageAndCheckWords) {
    // A point's verdict is written in the masculine and the whole check's in the feminine,
    // "Aprovado" against "Aprovada", so the two texts can't be swapped. The two error verdicts
    // repeat the panel's own words.
    EXPECT_EQ(pointVerdictText(PointVerdict::passed), QStringLiteral("Aprovado"));
    EXPECT_EQ(pointVerdictText(PointVerdict::failed), QStringLiteral("Reprovado"));
    EXPECT_EQ(pointVerdictText(PointVerdict::unstable), QStringLiteral("Instável"));
    EXPECT_EQ(pointVerdictText(PointVerdict::outOfRange), QStringLiteral("Fora da faixa"));
    EXPECT_EQ(pointVerdictText(PointVerdict::sensorError), QStringLiteral("Erro Sensor"));
    EXPECT_EQ(checkStageText(CheckStage::asFound), QStringLiteral("Como encontrada"));
    EXPECT_EQ(checkStageText(CheckStage::asLeft), QStringLiteral("Como deixada"));

    MeasurementCheck check;
    // "All points passed" would be true of an empty list, so a check without points needs its own
    // test to count as failed.
    EXPECT_FALSE(checkPassed(check));  // no points proves nothing
    EXPECT_EQ(checkVerdictText(check), QStringLiteral("Reprovada"));
    CheckPointResult point;
    point.verdict = PointVerdict::passed;
    check.points = {point, point};
    EXPECT_TRUE(checkPassed(check));
    EXPECT_EQ(checkVerdictText(check), QStringLiteral("Aprovada"));
    // Anything other than passed counts against the check: two good points don't outweigh one that
    // is unstable.
    point.verdict = PointVerdict::unstable;
    check.points.append(point);
    EXPECT_FALSE(checkPassed(check));
}

TEST(CheckTextsTest, AReferenceExpiresTheDayAfterItsDueDate) {
    ReferenceInstrument reference;
    const QDate today(2026, 12, 18);
    // A null due date means that none is known, and this isn't treated as expired.
    EXPECT_FALSE(referenceExpired(reference, today));  // no due date
    reference.calibrationDue = today;
    // The due day itself still counts as in date; the first expired day is the one after it.
    EXPECT_FALSE(referenceExpired(reference, today));
    reference.calibrationDue = today.addDays(-1);
    EXPECT_TRUE(referenceExpired(reference, today));
}

// ---- The offset correction ----------------------------------------------------------------

struct OffsetCase {
    const char* name;
    std::vector<std::pair<double, PointVerdict>> points;  // error, verdict
    // The offset the board has now. The correction is taken off this value and doesn't replace it.
    double presentOffset;
    // Empty when no offset should be proposed.
    std::optional<double> corrected;
};

// The new offset is the present one minus the mean error of the points that were read. At least
// one point must have failed and all the errors must share a sign, since shifting the offset moves
// all readings the same way.
TEST(OffsetCorrectionTest, OnlyOneSidedFailuresWithinTheOffsetsLimits) {
    constexpr auto passed = PointVerdict::passed;
    constexpr auto failed = PointVerdict::failed;
    // In "all high" the errors 1, 2 and 0.3 have the mean 1.1, so 0.5 becomes -0.6; the passed
    // point counts in the mean too. Points with error words are skipped, but one unstable point
    // rules out a correction altogether. The result must stay from -1000 to 1000, ends included:
    // 999 + 1 passes and 999 + 1.5 doesn't.
    const OffsetCase cases[] = {
        {"a passed check needs none", {{0.4, passed}, {0.3, passed}}, 0.0, std::nullopt},
        {"all high", {{1.0, failed}, {2.0, failed}, {0.3, passed}}, 0.5, 0.5 - 1.1},
        {"all low", {{-1.5, failed}, {-0.5, passed}}, -2.0, -1.0},
        {"both sides", {{1.0, failed}, {-0.1, passed}}, 0.0, std::nullopt},
        {"a point without error is not one side",
         {{1.0, failed}, {0.0, passed}},
         0.0,
         std::nullopt},
        {"error words have no reading",
         {{1.0, failed}, {3.0, failed}, {0.0, PointVerdict::sensorError}},
         0.0,
         -2.0},
        {"an unstable point on the other side",
         {{1.0, failed}, {-5.0, PointVerdict::unstable}},
         0.0,
         std::nullopt},
        {"an unstable point on the same side",
         {{1.0, failed}, {1.2, PointVerdict::unstable}},
         0.0,
         std::nullopt},
        {"only error words", {{0.0, PointVerdict::outOfRange}}, 0.0, std::nullopt},
        {"no points", {}, 0.0, std::nullopt},
        {"exactly at the highest offset", {{-1.0, failed}}, 999.0, 1000.0},
        {"beyond the highest offset", {{-1.5, failed}}, 999.0, std::nullopt},
        {"exactly at the lowest offset", {{2.0, failed}}, -998.0, -1000.0},
        {"beyond the lowest offset", {{2.5, failed}}, -998.0, std::nullopt},
        {"a present offset that is not a number", {{2.5, failed}}, kNaN, std::nullopt},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementCheck check;
        for (const auto& [error, verdict] : c.points) {
            CheckPointResult point;
            // Set for the error-word rows as well, so those points have to be left out because of
            // their verdict and not because of an empty sample count.
            point.samplesUsed = 5;
            point.error = error;
            point.verdict = verdict;
            check.points.append(point);
        }
        const std::optional<double> corrected = offsetCorrection(check, c.presentOffset);
        // The row must agree on whether there is a correction before the value is read.
        ASSERT_EQ(corrected.has_value(), c.corrected.has_value());
        if (corrected) {
            EXPECT_DOUBLE_EQ(*corrected, *c.corrected);
        }
    }
}

// ---- A check run ----------------------------------------------------------------------------

CheckBoard testBoard() {
    CheckBoard board;
    board.serialNumber = QStringLiteral("QLX-0042");
    board.hardwareVersion = QStringLiteral("2.1");
    board.firmwareVersion = QStringLiteral("4.07");
    board.configuration[BoardField::offset] = 0.25;
    board.configuration[BoardField::name] = QStringLiteral("Forno 3");
    board.unit = QStringLiteral("°C");
    board.outputUnit = QStringLiteral("mA");
    // With the default points this range puts the nominal values at 0, 100, 200, 300 and 400. The
    // ends of the output aren't set here; the run below relies on their defaults giving 4 mA at 0
    // and a span of 16 mA.
    board.rangeMinimum = 0.0;
    board.rangeMaximum = 400.0;
    return board;
}

MeasurementCheck checkBeforeItsPoints() {
    MeasurementCheck check;
    check.uuid = QStringLiteral("5b0c3f9e-2a41-4c57-9a1e-2f7f3c1d9b10");
    // Equal to the default count of feed, so a single call with a constant value makes a point
    // stable.
    check.plan.samplesPerPoint = 3;
    // 0.25 % of the board's span of 400 is 1, and the derived stability band is a quarter of that,
    // 0.25.
    check.plan.tolerance = {ToleranceUnit::percentOfSpan, 0.25, 0.25};  // ±1 °C
    check.plan.stabilityLimitSeconds = 10;
    // A fixed instant in UTC, so the times don't depend on the machine or its time zone.
    check.started = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
    return check;
}

// Feeds `count` readings of `value`, one a second from `fromMs`.
PointProgress feed(CheckRun& run, qint64 fromMs, double value, int count = 3) {
    // Starts from the present progress, so a call with a count of 0 reports it unchanged.
    PointProgress progress = run.sampler().progress();
    for (int i = 0; i < count; ++i) {
        progress = run.addSample(reading(fromMs + 1000 * static_cast<qint64>(i), value));
    }
    return progress;
}

TEST(CheckRunTest, RecordsEveryPointAgainstTheNominalOrTheAppliedValue) {
    const MeasurementCheck before = checkBeforeItsPoints();
    // The run takes the unfinished check for its plan and start time, and the board for identity,
    // configuration and ranges. result later joins the two.
    CheckRun run(before, testBoard());
    ASSERT_EQ(run.pointCount(), 5);
    const qint64 t0 = before.started.toMSecsSinceEpoch();
    // Against the applied values the errors are 0.5, 0.4, -0.3, 1.5 and -1.0. With 1 allowed on
    // each side only the fourth fails, and the last lies exactly on the edge.
    const double readings[] = {0.5, 100.4, 200.0, 301.5, 399.0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.pointIndex(), i);
        EXPECT_FALSE(run.finished());
        EXPECT_DOUBLE_EQ(run.nominalValue(), 100.0 * i);
        // Points begin a minute apart, well beyond the limit of 10 s. They can become stable only
        // because startPoint begins a new count for each.
        const qint64 at = t0 + 60000 * static_cast<qint64>(i);
        run.startPoint(at);
        EXPECT_EQ(feed(run, at + 1000, readings[i]), PointProgress::stable);
        // The third point was applied as 200.3 on the calibrator; the others as asked.
        EXPECT_TRUE(run.recordPoint(i == 2 ? std::optional<double>(200.3) : std::nullopt,
                                    i == 0 ? std::optional<double>(4.03) : std::nullopt));
    }
    // After the last point there is nothing left to ask for: the nominal value is NaN, and a
    // further recordPoint is refused and not stored as a sixth point.
    EXPECT_TRUE(run.finished());
    EXPECT_TRUE(std::isnan(run.nominalValue()));
    EXPECT_FALSE(run.recordPoint());

    // The end is handed over with an offset of one hour from UTC to show that result converts it.
    const QDateTime ended = before.started.addSecs(300).toOffsetFromUtc(3600);
    const MeasurementCheck check = run.result(ended);
    EXPECT_EQ(check.ended, ended);
    // QDateTime compares instants, so the line above would pass without a conversion; this one
    // checks that the stored time really is in UTC.
    EXPECT_EQ(check.ended.timeSpec(), Qt::UTC);
    EXPECT_EQ(check.uuid, before.uuid);
    EXPECT_EQ(check.serialNumber, QStringLiteral("QLX-0042"));
    EXPECT_EQ(check.firmwareVersion, QStringLiteral("4.07"));
    EXPECT_EQ(check.configuration.get<QString>(BoardField::name), QStringLiteral("Forno 3"));
    EXPECT_EQ(check.unit, QStringLiteral("°C"));
    ASSERT_EQ(check.points.size(), 5);
    const PointVerdict verdicts[] = {PointVerdict::passed, PointVerdict::passed,
                                     PointVerdict::passed, PointVerdict::failed,
                                     PointVerdict::passed};
    // Only the third reference differs from its nominal value, because 200.3 was typed in for it.
    const double references[] = {0.0, 100.0, 200.3, 300.0, 400.0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CheckPointResult& p = check.points.at(i);
        EXPECT_DOUBLE_EQ(p.nominal, 100.0 * i);
        EXPECT_DOUBLE_EQ(p.reference, references[i]);
        // Measured from the applied value: the third point is 200 - 200.3 = -0.3, although it
        // reads exactly its nominal 200.
        EXPECT_NEAR(p.error, readings[i] - references[i], 1e-9);
        EXPECT_DOUBLE_EQ(p.tolerance.below, 1.0);
        EXPECT_EQ(p.samplesUsed, 3);
        EXPECT_EQ(p.verdict, verdicts[i]);
    }
    EXPECT_DOUBLE_EQ(check.points.at(0).idealOutput, 4.0);
    // 4.03 mA is 0.03 above the ideal 4, which is 0.1875 % of the 16 mA span. That is inside the
    // 0.25 % allowed, so the first point passes on its output too.
    EXPECT_NEAR(*check.points.at(0).outputErrorPercent, 0.03 / 16.0 * 100.0, 1e-12);
    // One failed point of five is enough to fail the check.
    EXPECT_FALSE(checkPassed(check));
}

TEST(CheckRunTest, APointIsRecordedOnlyOnceItIsNoLongerCollecting) {
    CheckRun run(checkBeforeItsPoints(), testBoard());
    run.startPoint(0);
    // A refused call changes nothing: the index stays at 0 and the samples are kept.
    EXPECT_FALSE(run.recordPoint());  // nothing yet
    feed(run, 1000, 0.0, 2);
    EXPECT_FALSE(run.recordPoint());  // two of three samples
    EXPECT_EQ(run.pointIndex(), 0);
    // Feeding more without another startPoint continues the same run, so this third sample
    // completes the two from before.
    feed(run, 3000, 0.0, 1);
    // Refused although the point is stable. The point stays open, and the next call, with no
    // applied value, records it against its nominal one.
    EXPECT_FALSE(run.recordPoint(kNaN));  // an applied value that is not a number
    EXPECT_TRUE(run.recordPoint());
    EXPECT_EQ(run.pointIndex(), 1);
    // Recording moves on to the next point and gives it an empty sampler; the old samples must not
    // count towards it.
    EXPECT_EQ(run.sampler().progress(), PointProgress::collecting);  // the next point's own
    EXPECT_TRUE(run.sampler().samples().isEmpty());
}

TEST(CheckRunTest, RepeatingAPointForgetsItsEarlierSamples) {
    CheckRun run(checkBeforeItsPoints(), testBoard());
    run.startPoint(0);
    // Left as it is, this would be recorded as a failure, since 3.0 is more than 1 away from the
    // nominal 0.
    feed(run, 1000, 3.0);  // stable, but the calibrator was still on the wrong value
    // A second startPoint before recordPoint begins the same point again. It drops the samples and
    // restarts the time limit at 5000.
    run.startPoint(5000);  // "Repetir ponto"
    EXPECT_EQ(run.sampler().progress(), PointProgress::collecting);
    EXPECT_TRUE(run.sampler().samples().isEmpty());
    EXPECT_EQ(feed(run, 6000, 0.2), PointProgress::stable);
    ASSERT_TRUE(run.recordPoint());
    const CheckPointResult& point = run.result(QDateTime::currentDateTimeUtc()).points.at(0);
    EXPECT_DOUBLE_EQ(point.mean, 0.2);
    EXPECT_EQ(point.verdict, PointVerdict::passed);
}

TEST(CheckRunTest, UnstableAndErrorPointsAreRecordedAsSuch) {
    CheckRun run(checkBeforeItsPoints(), testBoard());
    run.startPoint(0);
    run.addSample(reading(1000, 0.0));
    run.addSample(reading(2000, 0.9));
    // The readings 0, 0.9 and 0 are 0.9 apart, so the point keeps collecting although each of them
    // would pass the tolerance.
    run.addSample(reading(3000, 0.0));  // within ±1 °C, but outside the 0.25 °C band
    // The limit itself, 10 s after the start, is still in time; one millisecond later is not.
    EXPECT_EQ(run.advanceTo(10000), PointProgress::collecting);
    EXPECT_EQ(run.advanceTo(10001), PointProgress::unstable);
    ASSERT_TRUE(run.recordPoint());

    run.startPoint(20000);
    // A single error word ends collecting, so the point can be recorded at once without three
    // samples.
    EXPECT_EQ(run.addSample(errorSample(21000, SampleKind::outOfRange)),
              PointProgress::sampleError);
    ASSERT_TRUE(run.recordPoint());

    run.startPoint(30000);
    // The point began at 30000, so its limit passes after 40000. Without advanceTo a silent board
    // would hold up the check for good.
    EXPECT_EQ(run.advanceTo(40001), PointProgress::unstable);  // no sample ever came
    ASSERT_TRUE(run.recordPoint());

    const MeasurementCheck check = run.result(QDateTime::currentDateTimeUtc());
    // The result can be taken before the run is finished and holds just the three points recorded
    // so far out of five.
    ASSERT_EQ(check.points.size(), 3);
    EXPECT_EQ(check.points.at(0).verdict, PointVerdict::unstable);
    EXPECT_EQ(check.points.at(1).verdict, PointVerdict::outOfRange);
    EXPECT_EQ(check.points.at(2).verdict, PointVerdict::unstable);
    // A point without samples is still stored, and its count of 0 tells it apart from one that had
    // readings but didn't settle.
    EXPECT_EQ(check.points.at(2).samplesUsed, 0);
    EXPECT_FALSE(checkPassed(check));
}

// ---- JSON ---------------------------------------------------------------------------------

MeasurementCheck fullCheck() {
    // Fills in the optional members and picks awkward values, so that the JSON tests notice a
    // member that is dropped, rounded or mixed up with another.
    MeasurementCheck check = checkBeforeItsPoints();
    check.stage = CheckStage::asLeft;
    check.serialNumber = QStringLiteral("QLX-0042");
    check.hardwareVersion = QStringLiteral("2.1");
    check.firmwareVersion = QStringLiteral("4.07");
    // Whole-number fields are stored as integer and the others as double or text. The round trip
    // compares the stored values, so a number has to come back as the same type.
    check.configuration[BoardField::input] = integer{8};
    check.configuration[BoardField::output] = integer{1};
    // This sum isn't the double nearest to 0.3, so it survives only if numbers are written with
    // all the digits they need.
    check.configuration[BoardField::offset] = 0.1 + 0.2;  // 0.30000000000000004
    check.configuration[BoardField::rangeMinimum] = -199.9;
    check.configuration[BoardField::rangeMaximum] = 849.9000000000001;
    check.configuration[BoardField::errorSignal] = integer{1};
    // Quotation marks need escaping in JSON, and the dash and the ß lie outside ASCII.
    check.configuration[BoardField::name] = QStringLiteral("Forno \"3\" — zona ß");
    check.configuration[BoardField::samplingTime] = integer{2};
    check.unit = QStringLiteral("°C");
    check.outputUnit = QStringLiteral("mA");
    check.simulatedBoard = true;
    check.plan.pointUnit = PointUnit::indication;
    check.plan.points = {-100.0, 0.1, 1.0 / 3.0, 800.0};
    check.plan.tolerance = {ToleranceUnit::percentOfSpan, 0.25, 0.125};
    check.plan.stabilityBand = 0.0625;
    check.reference = {QStringLiteral("Calibrador de processo"), QStringLiteral("CAL-7"),
                       QDate(2026, 11, 30), QStringLiteral("±0,05 °C"), true};
    check.operatorName = QStringLiteral("técnico");
    check.station = QStringLiteral("bancada-2");
    check.toolVersion = QStringLiteral("1.4.0");
    // The odd milliseconds in both times would show a format that stops at whole seconds.
    check.started = QDateTime::fromMSecsSinceEpoch(1'800'000'000'123, Qt::UTC);
    check.ended = check.started.addMSecs(301'457);
    // One point for each verdict, in the order in which the JSON test below expects their words.
    for (const PointVerdict verdict :
         {PointVerdict::passed, PointVerdict::failed, PointVerdict::unstable,
          PointVerdict::outOfRange, PointVerdict::sensorError}) {
        CheckPointResult point;
        point.nominal = 1.0 / 3.0;
        point.reference = 0.3333;
        point.samplesUsed = 5;
        point.mean = 0.33330000000000004;
        // Extremely small numbers, here and in the error below, would turn into 0 if they were
        // written with a limited count of decimals.
        point.spread = 1e-300;
        point.error = -2.7755575615628914e-17;
        point.tolerance = {2.6225, 1.31125};
        point.idealOutput = 4.005079365079365;
        // Only the failed point has a measured output, so the same list holds points with and
        // without the optional pair.
        if (verdict == PointVerdict::failed) {
            point.measuredOutput = 4.0123;
            point.outputErrorPercent = 0.04506878306878;
        }
        point.verdict = verdict;
        check.points.append(point);
    }
    check.asFoundCheckUuid = QStringLiteral("0d9b1c2e-7f41-4a3b-8c6d-5e4f3a2b1c0d");
    check.correctionWriteUuid = QStringLiteral("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a5b");
    check.offsetBefore = 1.75;
    check.offsetAfter = -0.000123456789;
    return check;
}

// Through the text the history stores, as `check --json` prints it.
std::optional<MeasurementCheck> throughText(const MeasurementCheck& check, QString& error) {
    // Going through bytes, and not just through the object in memory, brings the writing and
    // parsing of numbers and text into the test.
    const QByteArray text = QJsonDocument(checkJson(check)).toJson(QJsonDocument::Compact);
    return checkFromJson(QJsonDocument::fromJson(text).object(), error);
}

void expectSameBits(double a, double b) {
    // Compares the bits because == is weaker: it calls -0.0 and 0.0 equal and can't match a NaN
    // with itself.
    EXPECT_EQ(std::bit_cast<quint64>(a), std::bit_cast<quint64>(b)) << a << " " << b;
}

TEST(CheckJsonTest, RoundTripThroughTextIsExact) {
    // The default check is the other extreme: no points, no optional values and no dates. It must
    // be readable again too.
    for (const MeasurementCheck& original : {fullCheck(), MeasurementCheck{}}) {
        // Starts with old text, so a successful read has to clear the message and not merely leave
        // it alone.
        QString error = QStringLiteral("stale");
        const std::optional<MeasurementCheck> back = throughText(original, error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        // Comparing the two JSON objects covers the members that have no line of their own below,
        // but not one that the writer leaves out in both. The direct comparisons are there for
        // that.
        EXPECT_EQ(checkJson(*back), checkJson(original));
        EXPECT_EQ(back->uuid, original.uuid);
        EXPECT_EQ(back->stage, original.stage);
        EXPECT_EQ(back->started, original.started);
        EXPECT_EQ(back->ended, original.ended);
        EXPECT_EQ(back->reference.calibrationDue, original.reference.calibrationDue);
        EXPECT_EQ(back->plan.stabilityBand, original.plan.stabilityBand);
        EXPECT_EQ(back->offsetAfter, original.offsetAfter);
        // The sizes must agree before the loop indexes both lists; the same goes for the points
        // further down.
        ASSERT_EQ(back->plan.points.size(), original.plan.points.size());
        for (qsizetype i = 0; i < original.plan.points.size(); ++i) {
            expectSameBits(back->plan.points.at(i), original.plan.points.at(i));
        }
        for (const BoardField field : kAllBoardFields) {
            EXPECT_EQ(back->configuration[field], original.configuration[field])
                << fieldJsonKey(field).toStdString();
        }
        ASSERT_EQ(back->points.size(), original.points.size());
        for (qsizetype i = 0; i < original.points.size(); ++i) {
            const CheckPointResult& a = back->points.at(i);
            const CheckPointResult& b = original.points.at(i);
            expectSameBits(a.mean, b.mean);
            expectSameBits(a.spread, b.spread);
            expectSameBits(a.error, b.error);
            expectSameBits(a.idealOutput, b.idealOutput);
            EXPECT_EQ(a.measuredOutput, b.measuredOutput);
            EXPECT_EQ(a.outputErrorPercent, b.outputErrorPercent);
            EXPECT_EQ(a.verdict, b.verdict);
        }
    }
}

TEST(CheckJsonTest, StableWordsAndUtcTimesWithMilliseconds) {
    MeasurementCheck check = fullCheck();
    // A local time two hours ahead of UTC: 09:30:05.007 must be written as 07:30:05.007Z, with the
    // milliseconds padded to three digits.
    check.started = QDateTime(QDate(2026, 12, 18), QTime(9, 30, 5, 7), Qt::OffsetFromUTC, 7200);
    const QJsonObject json = checkJson(check);
    EXPECT_EQ(json.value(u"stage").toString(), QStringLiteral("asLeft"));
    EXPECT_EQ(json.value(u"started").toString(), QStringLiteral("2026-12-18T07:30:05.007Z"));
    // The check has no verdict member of its own to copy; the word follows from its points, and
    // four of the five didn't pass.
    EXPECT_EQ(json.value(u"verdict").toString(), QStringLiteral("failed"));
    const QJsonObject plan = json.value(u"plan").toObject();
    EXPECT_EQ(plan.value(u"pointUnit").toString(), QStringLiteral("indication"));
    EXPECT_EQ(plan.value(u"tolerance").toObject().value(u"unit").toString(),
              QStringLiteral("percentOfSpan"));
    QStringList verdicts;
    // The list keeps the order of the points, so these words line up with the verdicts set in
    // fullCheck.
    for (const auto& point : json.value(u"points").toArray()) {
        verdicts.append(point.toObject().value(u"verdict").toString());
    }
    EXPECT_EQ(verdicts, (QStringList{"passed", "failed", "unstable", "outOfRange", "sensorError"}));
    const QJsonObject configuration = json.value(u"configuration").toObject();
    // Some JSON names differ from the names in the code: samplingTime is written as updateRate and
    // rangeMinimum as rangeMin. Stored checks depend on these words, so renaming a field in the
    // code must not change them.
    EXPECT_EQ(configuration.value(u"updateRate").toDouble(), 2.0);
    EXPECT_EQ(configuration.value(u"rangeMin").toDouble(), -199.9);
    EXPECT_EQ(json.value(u"reference").toObject().value(u"calibrationDue").toString(),
              QStringLiteral("2026-11-30"));
    // Absent optionals are left out.
    const QJsonObject bare = checkJson(MeasurementCheck{});
    EXPECT_FALSE(bare.contains(u"offsetBefore"));
    EXPECT_FALSE(bare.value(u"plan").toObject().contains(u"stabilityBand"));
    EXPECT_FALSE(bare.value(u"reference").toObject().contains(u"calibrationDue"));
    // A check without a start time still has the member, as null. For an absent member QJsonObject
    // returns undefined, and isNull would be false for that.
    EXPECT_TRUE(bare.value(u"started").isNull());
}

// `json` with the member at `path` (dot-separated; a number indexes a list) set to `value`,
// or removed when `value` is undefined.
QJsonValue withMember(const QJsonValue& json, const QStringList& path, const QJsonValue& value) {
    // The end of the path: the new value takes the place of whatever stood here.
    if (path.isEmpty()) {
        return value;
    }
    const QString& key = path.first();
    const QStringList rest = path.mid(1);
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
    // A part of the path counts as an index only when it is a number as a whole, so an object
    // member with a name made of digits can't be reached.
    if (isIndex) {
        QJsonArray array = json.toArray();
        // The index has to lie within the list. The element is overwritten in its place, so the
        // ones after it keep their positions.
        array[index] = withMember(array.at(index), rest, value);
        return array;
    }
    QJsonObject object = json.toObject();
    // Removal happens only at the last part of the path; further up, the undefined value is just
    // passed down.
    if (rest.isEmpty() && value.isUndefined()) {
        object.remove(key);
    } else {
        // Each level changes a copy and hands it back, so the caller's JSON stays as it was and
        // can serve the next row.
        object.insert(key, withMember(object.value(key), rest, value));
    }
    return object;
}

struct BadJsonCase {
    // Written with dots, as in plan.points.1, whereas the reader's message shows the same place as
    // plan.points[1].
    const char* path;
    QJsonValue value;
    const char* error;
};

// The message names the full path of the member and what it should have been. Words are matched
// with their exact case, and a text holding a number isn't taken for a number.
TEST(CheckJsonTest, MissingOrInvalidMembersAreRefusedInPortuguese) {
    const QJsonValue good = checkJson(fullCheck());
    const QJsonValue undefined(QJsonValue::Undefined);
    // Some rows differ by little from valid input. 1e10 is a whole number but too large for the
    // sample count, a null stability band is refused although an absent one is allowed, and a time
    // is refused without milliseconds or with an offset in place of Z.
    const BadJsonCase cases[] = {
        {"uuid", undefined, "Verificação inválida: \"uuid\" está faltando."},
        {"uuid", 7, "Verificação inválida: \"uuid\" precisa ser um texto."},
        {"stage", "found",
         "Verificação inválida: \"stage\" precisa ser um de \"asFound\", \"asLeft\"."},
        {"stage", "AsFound",
         "Verificação inválida: \"stage\" precisa ser um de \"asFound\", \"asLeft\"."},
        {"simulatedBoard", "sim",
         "Verificação inválida: \"simulatedBoard\" precisa ser verdadeiro ou falso."},
        {"configuration", undefined, "Verificação inválida: \"configuration\" está faltando."},
        {"configuration.offset", "0.5",
         "Verificação inválida: \"configuration.offset\" precisa ser um número."},
        {"configuration.input", 1.5,
         "Verificação inválida: \"configuration.input\" precisa ser um número inteiro."},
        {"configuration.input", 1e300,
         "Verificação inválida: \"configuration.input\" precisa ser um número inteiro."},
        {"configuration.name", undefined,
         "Verificação inválida: \"configuration.name\" está faltando."},
        {"plan", QJsonArray{}, "Verificação inválida: \"plan\" precisa ser um objeto."},
        {"plan.points", 5, "Verificação inválida: \"plan.points\" precisa ser uma lista."},
        {"plan.points.1", "0.1", "Verificação inválida: \"plan.points[1]\" precisa ser um número."},
        {"plan.samplesPerPoint", 2.5,
         "Verificação inválida: \"plan.samplesPerPoint\" precisa ser um número inteiro."},
        {"plan.samplesPerPoint", 1e10,
         "Verificação inválida: \"plan.samplesPerPoint\" precisa ser um número inteiro."},
        {"plan.tolerance.unit", "percent",
         "Verificação inválida: \"plan.tolerance.unit\" precisa ser um de \"indication\", "
         "\"percentOfSpan\"."},
        {"plan.stabilityBand", QJsonValue::Null,
         "Verificação inválida: \"plan.stabilityBand\" precisa ser um número."},
        {"reference.calibrationDue", "2026-13-01",
         "Verificação inválida: \"reference.calibrationDue\" precisa ser uma data (AAAA-MM-DD)."},
        {"reference.calibrationDue", "30/11/2026",
         "Verificação inválida: \"reference.calibrationDue\" precisa ser uma data (AAAA-MM-DD)."},
        {"started", "2026-12-18T07:30:05Z",
         "Verificação inválida: \"started\" precisa ser uma data e hora UTC "
         "(AAAA-MM-DDTHH:MM:SS.mmmZ)."},
        {"started", "2026-12-18T09:30:05.000+02:00",
         "Verificação inválida: \"started\" precisa ser uma data e hora UTC "
         "(AAAA-MM-DDTHH:MM:SS.mmmZ)."},
        {"ended", 1.8e12,
         "Verificação inválida: \"ended\" precisa ser uma data e hora UTC "
         "(AAAA-MM-DDTHH:MM:SS.mmmZ)."},
        {"points", QJsonObject{}, "Verificação inválida: \"points\" precisa ser uma lista."},
        {"points.2", "ponto", "Verificação inválida: \"points[2]\" precisa ser um objeto."},
        {"points.0.verdict", "ok",
         "Verificação inválida: \"points[0].verdict\" precisa ser um de \"passed\", \"failed\", "
         "\"unstable\", \"outOfRange\", \"sensorError\"."},
        {"points.1.tolerance.above", undefined,
         "Verificação inválida: \"points[1].tolerance.above\" está faltando."},
        {"points.1.measuredOutput", true,
         "Verificação inválida: \"points[1].measuredOutput\" precisa ser um número."},
        {"points.3.mean", std::numeric_limits<double>::infinity(),
         "Verificação inválida: \"points[3].mean\" precisa ser um número."},
        {"offsetAfter", "1", "Verificação inválida: \"offsetAfter\" precisa ser um número."},
    };
    for (const BadJsonCase& c : cases) {
        SCOPED_TRACE(c.path);
        const QJsonObject bad =
            withMember(good, QString::fromUtf8(c.path).split(QLatin1Char('.')), c.value).toObject();
        QString error;
        EXPECT_FALSE(checkFromJson(bad, error));
        EXPECT_EQ(error.toStdString(), c.error);
    }
    QString error;
    // Many members are absent here, but the reader stops at the first problem and names uuid
    // alone.
    EXPECT_FALSE(checkFromJson(QJsonObject{}, error));
    EXPECT_EQ(error.toStdString(), "Verificação inválida: \"uuid\" está faltando.");
}

// Every member of a stored check, at every depth, replaced by every kind of JSON value: the
// reader refuses it with a message or reads it, and never crashes.
void replaceEveryMember(const QJsonValue& root, const QJsonValue& node, const QStringList& path,
                        int& refused) {
    // One value of each JSON kind, and undefined, which takes an object member away. The two
    // numbers are a negative one and one too large for any integer type.
    const QJsonValue replacements[] = {QJsonValue::Null,
                                       true,
                                       -1.0,
                                       1e308,
                                       QStringLiteral("x"),
                                       QJsonArray{1, 2},
                                       QJsonObject{{"a", 1}},
                                       QJsonValue(QJsonValue::Undefined)};
    // Stays empty for a text, a number, a truth value or null, and that ends the recursion.
    QStringList keys;
    if (node.isObject()) {
        keys = node.toObject().keys();
    } else if (node.isArray()) {
        for (qsizetype i = 0; i < node.toArray().size(); ++i) {
            keys.append(QString::number(i));
        }
    }
    for (const QString& key : keys) {
        const QStringList here = path + QStringList{key};
        for (const QJsonValue& replacement : replacements) {
            QString error;
            const std::optional<MeasurementCheck> check =
                checkFromJson(withMember(root, here, replacement).toObject(), error);
            // The reader must give either a check or a message, never both and never neither. Some
            // replacements are legal, such as a text for a name, so a refusal itself isn't
            // demanded here.
            EXPECT_EQ(check.has_value(), error.isEmpty()) << here.join(u'.').toStdString();
            refused += check ? 0 : 1;
        }
        // Goes down into the original child and not into a replacement, so the deeper members are
        // still there to be replaced in turn.
        const QJsonValue child =
            node.isObject() ? node.toObject().value(key) : node.toArray().at(key.toInt());
        replaceEveryMember(root, child, here, refused);
    }
}

TEST(CheckJsonTest, NoMemberReplacementCrashesTheReader) {
    // fullCheck is used because its optional members are filled in, which puts them among the
    // members that are replaced.
    const QJsonValue root = checkJson(fullCheck());
    int refused = 0;
    replaceEveryMember(root, root, {}, refused);
    // Guards against an empty run: a reader that accepted everything, or a walk that visited
    // nothing, would leave the count at 0.
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace qlx
