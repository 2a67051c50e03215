// Declares the history's entries as rows: one per field a write planned, as the command line, the
// desktop tool's "Histórico" and the report show them, and as CSV and JSON.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "csv_export.h"
#include "history_database.h"

namespace qlx::history {

// What became of a field, in a few words: "conferido na placa", "não enviado", …
QString verdictText(const FieldWrite& write);
// A text typed at the bench, or "não informado" when it was not given.
QString notGivenOr(const QString& text);
// "operador: …  OS: …  motivo: …", each "não informado" when not given.
QString whoAndWhyText(const WriteRecord& record);
// The field's Portuguese label.
QString fieldName(BoardField field);
// The time as a person reads it in the text rows, the history box and the report: local, with
// its offset (personTime), e.g. "2026-03-02 06:30:15 UTC-03:00". CSV and JSON keep UTC.
QString shownTime(const QDateTime& time);
// The board as the rows name it: its serial number, "KV420012345678 (simulada)" for a write
// from the demonstration history.
QString shownBoard(const StoredWrite& write);

// One line per field, newest write first.
QStringList historyLines(const QList<StoredWrite>& writes);
// The lines of one write.
QStringList historyLines(const StoredWrite& write);
// A header row and one row per field (UTF-8, rows ended by `lineEnd`, cells that a spreadsheet
// would run made inert, a cell with a comma, quote, CR, LF or tab quoted and kept as it is).
QByteArray historyCsv(const QList<StoredWrite>& writes, CsvLineEnd lineEnd = CsvLineEnd::crlf);
// The same text written as the writes come: the header row, then each write's rows.
QByteArray historyCsvHeader();
// Appends the write's rows to `csv`, each after `lineEnd`.
void appendHistoryCsvRows(QByteArray& csv, const StoredWrite& write, CsvLineEnd lineEnd);
// One object per field.
QJsonArray historyJson(const QList<StoredWrite>& writes);

// historyJson's array as QJsonDocument indents it `depth` levels inside a document, written as
// the writes come; besides Qt's escapes, DEL, the C1 controls and the bidirectional controls in
// a string are \u escapes too, so a terminal shows the text and obeys none of it.
class HistoryJsonArray {
  public:
    explicit HistoryJsonArray(int depth) : depth_(depth) {}

    // "[" and its line break.
    void open(QByteArray& json) const;
    // One object per field of the write, after a comma and a line break when one came before.
    void append(QByteArray& json, const StoredWrite& write);
    // The last line break and "]".
    void close(QByteArray& json) const;

  private:
    int depth_;
    bool empty_ = true;
};

}  // namespace qlx::history
