// The measurement check's own work: a whole five-point check from the panel's texts to the JSON
// the history stores, with its cost per point as a counter (the goal is at most 10 ms a point).
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QJsonDocument>

#include "check_run.h"
#include "measurement_check_json.h"

namespace {

qlx::CheckBoard benchBoard() {
    qlx::CheckBoard board;
    board.serialNumber = QStringLiteral("QLX-0042");
    board.unit = QStringLiteral("°C");
    board.outputUnit = QStringLiteral("mA");
    board.rangeMinimum = 0.0;
    board.rangeMaximum = 400.0;
    return board;
}

// Each point takes the default five samples, settling on its value from one a little off.
void BM_CheckPointWork(benchmark::State& state) {
    const qlx::CheckBoard board = benchBoard();
    qlx::MeasurementCheck before;
    before.uuid = QStringLiteral("5b0c3f9e-2a41-4c57-9a1e-2f7f3c1d9b10");
    before.started = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
    const QString indications[] = {QStringLiteral("0.4"), QStringLiteral("0.2"),
                                   QStringLiteral("0.2"), QStringLiteral("0.3"),
                                   QStringLiteral("0.2"), QStringLiteral("0.2")};
    const QString output = QStringLiteral("4.008");
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        qlx::CheckRun run(before, board);
        qint64 at = before.started.toMSecsSinceEpoch();
        while (!run.finished()) {
            run.startPoint(at);
            for (const QString& indication : indications) {
                at += 1000;
                if (const auto sample = qlx::checkSampleFromTexts(indication, output, at)) {
                    run.addSample(*sample);
                }
                benchmark::DoNotOptimize(run.sampler().stabilityFraction());
            }
            run.recordPoint();
        }
        const qlx::MeasurementCheck check = run.result(QDateTime::fromMSecsSinceEpoch(at, Qt::UTC));
        benchmark::DoNotOptimize(QJsonDocument(qlx::checkJson(check)).toJson());
    }
    // Seconds per point: five points an iteration.
    state.counters["perPoint"] = benchmark::Counter(
        5, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckPointWork)->Unit(benchmark::kMicrosecond);

}  // namespace
