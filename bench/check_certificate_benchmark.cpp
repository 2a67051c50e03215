// The certificate of a measurement check: as found (five points, failed), the correction and as
// left (five points, passed), drawn on its A4 page and saved. Goal: ≤ 200 ms.
// Run: build/default/bench/check_certificate_benchmark
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>

#include "check_certificate.h"

namespace {

qlx::MeasurementCheck fivePointCheck(qlx::CheckStage stage, double error) {
    qlx::MeasurementCheck check;
    check.uuid = QStringLiteral("0f3c2a1e-5b7d-4c9e-8a6f-112233445566");
    check.stage = stage;
    check.serialNumber = QStringLiteral("KV420012345678");
    check.hardwareVersion = QStringLiteral("1.0");
    check.firmwareVersion = QStringLiteral("1.3");
    check.configuration[qlx::BoardField::rangeMaximum] = 100.0;
    check.configuration[qlx::BoardField::name] = QStringLiteral("Forno 3");
    check.unit = QStringLiteral("°C");
    check.outputUnit = QStringLiteral("mA");
    check.reference = {QStringLiteral("Calibrador de processo"), QStringLiteral("CAL-0042"),
                       QDate(2027, 1, 31), QStringLiteral("±0,05 °C"), false};
    check.operatorName = QStringLiteral("tecnica");
    check.station = QStringLiteral("bancada-7");
    check.toolVersion = QStringLiteral("1.4.0");
    check.started = QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
    check.ended = check.started.addSecs(300);
    for (const double nominal : {0.0, 25.0, 50.0, 75.0, 100.0}) {
        qlx::CheckPointResult point;
        point.nominal = point.reference = nominal;
        point.samplesUsed = 5;
        point.mean = nominal + error;
        point.spread = 0.1;
        point.error = error;
        point.tolerance = {0.5, 0.5};
        point.idealOutput = 4.0 + 16.0 * nominal / 100.0;
        point.verdict =
            std::abs(error) <= 0.5 ? qlx::PointVerdict::passed : qlx::PointVerdict::failed;
        check.points.append(point);
    }
    if (stage == qlx::CheckStage::asLeft) {
        check.offsetBefore = 0.0;
        check.offsetAfter = -0.8;
    }
    return check;
}

const qlx::report::CheckCertificate& certificate() {
    static const qlx::report::CheckCertificate both{fivePointCheck(qlx::CheckStage::asFound, 0.8),
                                                    fivePointCheck(qlx::CheckStage::asLeft, 0.1)};
    return both;
}

void BM_CheckCertificatePdf(benchmark::State& state) {
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        benchmark::DoNotOptimize(qlx::report::checkCertificatePdf(certificate()));
    }
}
BENCHMARK(BM_CheckCertificatePdf)->Unit(benchmark::kMillisecond);

// Drawn and saved through the checked save (written, synced and renamed into place).
void BM_CheckCertificateWritten(benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Certificado.pdf"));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        benchmark::DoNotOptimize(qlx::report::writeCheckCertificate(certificate(), path));
    }
}
BENCHMARK(BM_CheckCertificateWritten)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The PDF writer needs a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
