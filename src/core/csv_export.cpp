// Writes recorded tables as CSV text, quoting fields where needed.
#include "csv_export.h"

#include <algorithm>

namespace qlx {
namespace {

// The column of the board's name, the one text in a row that the board, not this program, makes.
constexpr qsizetype kNameColumn = 0;

// Accepts ASCII digits alone; QChar::isDigit would also take the digits of other scripts.
bool isDigit(QChar character) { return character >= u'0' && character <= u'9'; }

// A plain decimal number, signed or not, with "." or "," before its decimals: "-12", "+3,5".
bool isPlainNumber(QStringView text) {
    // One sign is dropped; in "--5" the second stays and fails the digit test.
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        text = text.mid(1);
    }
    // A missing separator gives -1, so the maximum picks the one that is present. With both, the
    // later one splits: "1.234,5" leaves "1.234" as the whole part, whose point is no digit, so it
    // is not plain.
    const qsizetype separator = std::max(text.indexOf(u'.'), text.indexOf(u','));
    const QStringView whole = separator < 0 ? text : text.left(separator);
    // The "0" lets "12" pass the test for empty decimals, while "12." fails it.
    const QStringView decimals = separator < 0 ? QStringView(u"0") : text.mid(separator + 1);
    return !whole.isEmpty() && !decimals.isEmpty() &&
           std::all_of(whole.begin(), whole.end(), isDigit) &&
           std::all_of(decimals.begin(), decimals.end(), isDigit);
}

bool needsQuotes(const QString& field) {
    return field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
           field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n')) ||
           field.contains(QLatin1Char('\t'));
}

QString csvField(const QString& field) {
    if (!needsQuotes(field)) {
        return field;
    }
    QString quoted = field;
    // Inner quotes are doubled before the outer ones go on, or those would be doubled too.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QStringList csvHeaderRow() {
    return {QStringLiteral("Placa"), QStringLiteral("Tempo"), QStringLiteral("Indicacao"),
            QStringLiteral("Retransmissao")};
}

QByteArray csvText(const CsvTable& table, CsvLineEnd lineEnd) {
    QStringList lines;
    lines.reserve(table.size());
    for (const QStringList& row : table) {
        lines.append(csvRow(row));
    }
    return lines.join(lineEnd == CsvLineEnd::crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"))
        .toUtf8();
}

QString inertCell(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The empty test comes first because front() needs at least one character.
    if (text.isEmpty() || !formulaStarts.contains(text.front()) || isPlainNumber(text)) {
        return text;
    }
    return QLatin1Char('\'') + text;
}

QString csvRow(const QStringList& row) {
    QStringList fields;
    fields.reserve(row.size());
    for (qsizetype column = 0; column < row.size(); ++column) {
        const QString& field = row.at(column);
        // The apostrophe is added before quoting, so it lands inside the quotes: =A,B becomes
        // "'=A,B".
        fields.append(csvField(column == kNameColumn ? inertCell(field) : field));
    }
    return fields.join(QLatin1Char(','));
}

QString csvPathFor(const QString& chosenPath) {
    // "dados.CSV" does not match and becomes "dados.CSV.csv".
    if (chosenPath.endsWith(QStringLiteral(".csv"), Qt::CaseSensitive)) {
        return chosenPath;
    }
    return chosenPath + QStringLiteral(".csv");
}

}  // namespace qlx
