// A measurement check as a bench would file it, for the history's tests: every part of it set,
// so a check read back shows what a store or a journal left out.
#pragma once

#include <QDateTime>
#include <QUuid>

#include "measurement_check.h"

namespace qlx {

// As found, started at `started` (UTC), on `serial`; its points pass unless `failing`.
inline MeasurementCheck sampleCheck(const QString& serial, const QDateTime& started,
                                    bool failing = false) {
    MeasurementCheck check;
    check.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    check.stage = CheckStage::asFound;
    check.serialNumber = serial;
    check.hardwareVersion = QStringLiteral("0102");
    check.firmwareVersion = QStringLiteral("0304");
    check.configuration[BoardField::offset] = 0.5;
    check.configuration[BoardField::name] = QStringLiteral("Forno, \"norte\"");
    check.unit = QStringLiteral("°C");
    check.outputUnit = QStringLiteral("mA");
    check.plan.points = {0.0, 50.0, 100.0};
    check.plan.tolerance = {ToleranceUnit::indication, 0.25, 0.5};
    check.reference = {QStringLiteral("Calibrador de processo"), QStringLiteral("CAL-0042"),
                       QDate(2027, 1, 31), QStringLiteral("±0,05 °C"), false};
    check.operatorName = QStringLiteral("ana");
    check.workOrder = QStringLiteral("OS-2026-17");
    check.user = QStringLiteral("bancada");
    check.station = QStringLiteral("bancada-1");
    check.toolVersion = QStringLiteral("1.2.3");
    check.started = started.toUTC();
    check.ended = check.started.addSecs(95);
    for (const double nominal : {0.0, 250.0, 500.0}) {
        CheckPointResult point;
        point.nominal = nominal;
        point.reference = nominal + 0.01;
        point.samplesUsed = 5;
        point.mean = nominal + (failing ? 0.75 : 0.125);
        point.spread = 0.0625;
        point.error = point.mean - point.reference;
        point.tolerance = {0.25, 0.5};
        point.idealOutput = 4.0 + 16.0 * nominal / 500.0;
        point.verdict = failing ? PointVerdict::failed : PointVerdict::passed;
        check.points << point;
    }
    check.points[1].measuredOutput = 12.0125;
    check.points[1].outputErrorPercent = 0.078125;
    return check;
}

// The as-left check that follows `asFound` after an offset correction written as `writeUuid`.
inline MeasurementCheck sampleAsLeft(const MeasurementCheck& asFound, const QString& writeUuid) {
    MeasurementCheck check = sampleCheck(asFound.serialNumber, asFound.ended.addSecs(60));
    check.stage = CheckStage::asLeft;
    check.asFoundCheckUuid = asFound.uuid;
    check.correctionWriteUuid = writeUuid;
    check.offsetBefore = 0.5;
    check.offsetAfter = -0.25;
    return check;
}

}  // namespace qlx
