// Shows the history's measurement checks as lines, CSV and JSON.
#include "history_check_rows.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "counted_text.h"
#include "history_rows.h"
#include "person_time.h"

namespace qlx::history {

namespace {

// Turns stored checks into lines for a person, a CSV table or a JSON array. Each function walks
// the list in the order it is given, without sorting or filtering, and shares no state with the
// others. Lines and CSV are built from the parsed check and its stored marks, while the JSON comes
// from the text kept in the database.
QString utcText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODate); }

// Goes by the stored mark, which History::checks also sets for everything read from a
// demonstration history.
QString checkBoard(const StoredCheck& stored) {
    const QString& serial = stored.check.serialNumber;
    return stored.simulated ? serial + QStringLiteral(" (simulada)") : serial;
}

qsizetype passedPoints(const MeasurementCheck& check) {
    return std::count_if(check.points.cbegin(), check.points.cend(),
                         [](const auto& point) { return point.verdict == PointVerdict::passed; });
}

}  // namespace

// The word agrees with the total, not with the number that passed: one of five is "1/5 pontos
// aprovados".
QString passedPointsText(const MeasurementCheck& check) {
    return QStringLiteral("%1/%2 %3")
        .arg(passedPoints(check))
        .arg(check.points.size())
        .arg(countedWord(check.points.size(), QStringLiteral("ponto aprovado"),
                         QStringLiteral("pontos aprovados")));
}

QStringList checkLines(const QList<StoredCheck>& checks) {
    QStringList lines;
    for (const StoredCheck& stored : checks) {
        const MeasurementCheck& c = stored.check;
        const QString reference = c.reference.identifier.isEmpty()
                                      ? QStringLiteral("referência sem identificador")
                                      : QStringLiteral("referência ") + c.reference.identifier;
        // All nine texts go in one arg call, so a "%1" typed in an operator's name or work order
        // stays as text instead of being replaced. The last one follows the work order directly
        // and is empty unless the check waits.
        lines << QStringLiteral("%1  %2  %3  %4  %5  %6  operador: %7  OS: %8%9")
                     .arg(personTime(c.started), checkBoard(stored), checkStageText(c.stage),
                          checkVerdictText(c), passedPointsText(c), reference,
                          notGivenOr(c.operatorName), notGivenOr(c.workOrder),
                          stored.waiting ? QStringLiteral(" [aguarda o servidor]") : QString());
    }
    return lines;
}

QByteArray checksCsv(const QList<StoredCheck>& checks, CsvLineEnd lineEnd) {
    const auto yesNo = [](bool value) {
        return value ? QStringLiteral("sim") : QStringLiteral("não");
    };
    const auto inert = [](QStringList row) {
        for (QString& cell : row) {
            cell = inertCell(cell);  // a board's or a reference's name could start with "="
        }
        return csvRow(row);
    };
    QStringList rows{inert(
        {QStringLiteral("Início (UTC)"), QStringLiteral("Fim (UTC)"),
         QStringLiteral("Número de série"), QStringLiteral("Etapa"), QStringLiteral("Resultado"),
         QStringLiteral("Pontos aprovados"), QStringLiteral("Pontos"), QStringLiteral("Referência"),
         QStringLiteral("Identificador da referência"), QStringLiteral("Operador"),
         QStringLiteral("Estação"), QStringLiteral("Versão"), QStringLiteral("UUID da verificação"),
         QStringLiteral("Placa simulada"), QStringLiteral("Ordem de serviço"),
         QStringLiteral("Usuário")})};
    for (const StoredCheck& stored : checks) {
        const MeasurementCheck& c = stored.check;
        // The cells must keep the header's order, all sixteen of them; nothing checks that the two
        // lists match.
        rows << inert({utcText(c.started), utcText(c.ended), c.serialNumber,
                       checkStageText(c.stage), checkVerdictText(c),
                       QString::number(passedPoints(c)), QString::number(c.points.size()),
                       c.reference.description, c.reference.identifier, c.operatorName, c.station,
                       c.toolVersion, c.uuid, yesNo(stored.simulated), c.workOrder, c.user});
    }
    const QString end = lineEnd == CsvLineEnd::crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // The last row gets a line end too, so an empty list still gives a complete header line.
    return (rows.join(end) + end).toUtf8();
}

QJsonArray checksJson(const QList<StoredCheck>& checks) {
    QJsonArray array;
    for (const StoredCheck& stored : checks) {
        // Parsed from the stored text rather than rebuilt from the check, so keys this program
        // does not read are kept. Text that is no JSON object becomes an empty object, so the
        // array still has one element per check.
        array.append(QJsonDocument::fromJson(stored.json.toUtf8()).object());
    }
    return array;
}

}  // namespace qlx::history
