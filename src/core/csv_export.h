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
// quote, CR or LF are quoted with inner quotes doubled. The name cell of each row goes through
// inertCell first.
QByteArray csvText(const CsvTable& table);

// One row as it appears in that text, without a line end. Every CSV writer (the saved file, the
// recording journal, watch --csv) goes through here.
QString csvRow(const QStringList& row);

// A cell that a spreadsheet would run as a formula (starting with "=", "+", "-", "@", a tab or a
// CR) with "'" put before it, so it shows as text; a plain number such as -12.5 stays as it is.
// A cell that already starts with "'" is left alone, so a journal read back and saved again
// comes out the same.
QString inertCell(const QString& text);

// Appends ".csv" unless the path already ends with exactly ".csv" (case-sensitive).
QString csvPathFor(const QString& chosenPath);

}  // namespace qlx
