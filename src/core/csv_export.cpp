// Writes recorded tables as CSV text, quoting fields where needed.
#include "csv_export.h"

namespace qlx {
namespace {

bool needsQuotes(const QString& field) {
    return field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
           field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
}

QString csvField(const QString& field) {
    if (!needsQuotes(field)) {
        return field;
    }
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QStringList csvHeaderRow() {
    return {QStringLiteral("Placa"), QStringLiteral("Tempo"), QStringLiteral("Indicacao"),
            QStringLiteral("Retransmissao")};
}

QByteArray csvText(const CsvTable& table) {
    QStringList lines;
    lines.reserve(table.size());
    for (const QStringList& row : table) {
        lines.append(csvRow(row));
    }
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

QString csvRow(const QStringList& row) {
    QStringList fields;
    fields.reserve(row.size());
    for (const QString& field : row) {
        fields.append(csvField(field));
    }
    return fields.join(QLatin1Char(','));
}

QString csvPathFor(const QString& chosenPath) {
    if (chosenPath.endsWith(QStringLiteral(".csv"), Qt::CaseSensitive)) {
        return chosenPath;
    }
    return chosenPath + QStringLiteral(".csv");
}

}  // namespace qlx
