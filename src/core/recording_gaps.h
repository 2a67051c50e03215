// Declares how the gaps of a running recording are found: samples missing between two others.
#pragma once

#include <QList>
#include <QString>
#include <QTimeZone>

#include "board_enums.h"
#include "sample_rows.h"

namespace qlx {

// Samples missing from a recording between the two taken at `fromMs` and `toMs`.
struct RecordingGap {
    qint64 fromMs = 0;
    qint64 toMs = 0;
    friend bool operator==(const RecordingGap&, const RecordingGap&) = default;
};

// Finds a recording's gaps as it grows: two samples in a row further apart than one and a half
// times the time expected between them (one poll a second, a sample every `samplingTime` polls), as
// after a reconnection or a pause in polling. Each call looks only at the rows added since the last
// one; a shorter table is a new recording and starts again. Rows without a time are passed over.
class RecordingGaps {
  public:
    void scan(const SampleRows& table, integer samplingTime);
    [[nodiscard]] const QList<RecordingGap>& gaps() const { return gaps_; }

  private:
    qsizetype scanned_ = 0;
    qint64 lastMs_ = PlotSample::kNoTime;
    QList<RecordingGap> gaps_;
};

// The mark the window shows for `gaps` (empty when there are none): how many, and the last one's
// length and local times, e.g. "Lacuna no registro: 48 s sem amostras (10:31:17 a 10:32:05)".
QString recordingGapsLine(const QList<RecordingGap>& gaps, const QTimeZone& zone);

}  // namespace qlx
