// Declares the CSV form of a recorded table: header row, rows, text and file path.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qlx {

using CsvTable = QList<QStringList>;

// "Placa", "Tempo", "Indicacao", "Retransmissao".
QStringList csvHeaderRow();

// UTF-8 without BOM, CR LF between rows and none after the last; fields with a comma, a double
// quote, CR or LF are quoted with inner quotes doubled.
QByteArray csvText(const CsvTable& table);

// One row as it appears in that text, without a line end.
QString csvRow(const QStringList& row);

// Appends ".csv" unless the path already ends with exactly ".csv" (case-sensitive).
QString csvPathFor(const QString& chosenPath);

}  // namespace qlx
