// Files sample measurement checks into a history.
#include "seeded_checks.h"

#include "history.h"
#include "sample_check.h"

namespace qlx {

QString recordSampleCheck(const QString& historyPath, const QString& serial,
                          const QDateTime& started, bool asLeft) {
    // As found, each mean lies 0.75 above nominal and its verdict is failed; as left, 0.125 above
    // and passed.
    MeasurementCheck check = sampleCheck(serial, started, !asLeft);
    if (asLeft) {
        // Unlike sampleAsLeft, this links no as-found check and no correction write.
        check.stage = CheckStage::asLeft;
    }
    history::History history({historyPath, QString(), {}, {}});
    const history::RecordResult result = history.recordCheck(check);
    return result.kept ? result.writeUuid : QString();
}

}  // namespace qlx
