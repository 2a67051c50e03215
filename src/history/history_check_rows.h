// Declares the history's measurement checks as rows: one per check, as `history --checks` and
// the desktop tool's "Histórico" show them, and as CSV and JSON.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>

#include "csv_export.h"
#include "history_database.h"
#include "stored_check.h"

namespace qlx::history {

// How many of the check's points passed, as "3/5 pontos aprovados".
QString passedPointsText(const MeasurementCheck& check);
// One line per check, newest first: the person's time, the board, the stage, the verdict, the
// points passed and the reference's identifier.
QStringList checkLines(const QList<StoredCheck>& checks);
// A header row and one row per check (times in UTC), as historyCsv writes its cells.
QByteArray checksCsv(const QList<StoredCheck>& checks, CsvLineEnd lineEnd = CsvLineEnd::crlf);
// The checks' JSON objects as they were stored (checkJson's), newest first.
QJsonArray checksJson(const QList<StoredCheck>& checks);

}  // namespace qlx::history
