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

// What ends a row: CR LF in files, a line feed on a terminal.
enum class CsvLineEnd { crlf, lf };

// UTF-8 without BOM, `lineEnd` between rows and none after the last; fields with a comma, a
// double quote, CR, LF or a tab are quoted with inner quotes doubled, their characters kept as
// they are. The name cell of each row goes through inertCell first.
QByteArray csvText(const CsvTable& table, CsvLineEnd lineEnd = CsvLineEnd::crlf);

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
