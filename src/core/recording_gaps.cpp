// Finds the gaps of a running recording and says them in a line.
#include "recording_gaps.h"

#include <QDateTime>
#include <algorithm>

#include "counted_text.h"

namespace qlx {

namespace {

constexpr qint64 kPollMs = 1000;  // the polling timer's period

}  // namespace

void RecordingGaps::scan(const SampleRows& table, integer samplingTime) {
    if (table.size() < scanned_) {
        *this = RecordingGaps{};
    }
    const qint64 expectedMs = std::max<integer>(1, samplingTime) * kPollMs;
    for (qsizetype row = scanned_; row < table.size(); ++row) {
        const PlotSample& sample = table.sampleAt(row);
        if (!sample.hasTime()) {
            continue;
        }
        // Half a sample late is already a sample missing: the timer itself keeps to milliseconds.
        if (lastMs_ != PlotSample::kNoTime && 2 * (sample.atMs - lastMs_) > 3 * expectedMs) {
            gaps_.append({lastMs_, sample.atMs});
        }
        lastMs_ = sample.atMs;
    }
    scanned_ = table.size();
}

QString recordingGapsLine(const QList<RecordingGap>& gaps, const QTimeZone& zone) {
    if (gaps.isEmpty()) {
        return {};
    }
    const RecordingGap& last = gaps.back();
    const auto timeText = [&zone](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, zone).toString(QStringLiteral("HH:mm:ss"));
    };
    const QString lastText = QStringLiteral("%1 s sem amostras (%2 a %3)")
                                 .arg(QString::number((last.toMs - last.fromMs) / 1000),
                                      timeText(last.fromMs), timeText(last.toMs));
    if (gaps.size() == 1) {
        return QStringLiteral("Lacuna no registro: ") + lastText;
    }
    return counted(gaps.size(), QStringLiteral("lacuna"), QStringLiteral("lacunas")) +
           QStringLiteral(" no registro; a última: ") + lastText;
}

}  // namespace qlx
