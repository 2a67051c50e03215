// Files measurement checks into a history for the window's tests, whose files cannot hold the
// check's own types beside the chart's.
#pragma once

#include <QDateTime>
#include <QString>

namespace qlx {

// Records a sample check (sample_check.h) of `serial` started at `started` into the local history
// at `historyPath`: as found and failed, or as left and passed. Returns its UUID; empty when it
// was not kept.
QString recordSampleCheck(const QString& historyPath, const QString& serial,
                          const QDateTime& started, bool asLeft);

}  // namespace qlx
