// Shows the history's entries as lines, CSV and JSON.
#include "history_rows.h"

#include <QJsonObject>

namespace qlx::history {

namespace {

QJsonValue textsJson(const ValueTexts& texts) {
    return QJsonObject{{QStringLiteral("wire"), texts.wire},
                       {QStringLiteral("shown"), texts.shown}};
}

}  // namespace

QString fieldName(BoardField field) { return fieldLabel(field); }

QString shownTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC");
}

QString shownBoard(const StoredWrite& write) {
    const QString& serial = write.record.board.serialNumber;
    return write.simulated ? serial + QStringLiteral(" (simulada)") : serial;
}

QString verdictText(const FieldWrite& write) {
    if (write.notSent) {
        return QStringLiteral("não enviado");
    }
    if (write.verified) {
        return QStringLiteral("conferido na placa");
    }
    if (write.readBack) {
        return QStringLiteral("não gravado: a placa tem ") + write.readBack->shown;
    }
    return write.acknowledged ? QStringLiteral("confirmado, não lido de volta")
                              : QStringLiteral("sem confirmação, não lido de volta");
}

QStringList historyLines(const QList<StoredWrite>& writes) {
    QStringList lines;
    for (const StoredWrite& write : writes) {
        const WriteRecord& r = write.record;
        const QString profile =
            r.profileName.isEmpty() ? QString() : QStringLiteral(" (perfil %1)").arg(r.profileName);
        for (const FieldWrite& field : r.fields) {
            lines << QStringLiteral("%1  %2  %3  %4  %5 %6  %7: %8 -> %9: %10%11%12")
                         .arg(shownTime(r.time), shownBoard(write), r.station, r.user, r.tool,
                              r.toolVersion, fieldName(field.field), field.before.shown,
                              field.sent.shown)
                         .arg(verdictText(field), profile,
                              write.waiting ? QStringLiteral(" [aguarda o servidor]") : QString());
        }
    }
    return lines;
}

QByteArray historyCsv(const QList<StoredWrite>& writes, CsvLineEnd lineEnd) {
    CsvTable table{{QStringLiteral("Hora (UTC)"),
                    QStringLiteral("Número de série"),
                    QStringLiteral("Versão de hardware"),
                    QStringLiteral("Versão de firmware"),
                    QStringLiteral("Estação"),
                    QStringLiteral("Usuário"),
                    QStringLiteral("Ferramenta"),
                    QStringLiteral("Versão"),
                    QStringLiteral("Campo"),
                    QStringLiteral("Antes"),
                    QStringLiteral("Antes (fio)"),
                    QStringLiteral("Enviado"),
                    QStringLiteral("Enviado (fio)"),
                    QStringLiteral("Confirmado"),
                    QStringLiteral("Lido de volta"),
                    QStringLiteral("Lido de volta (fio)"),
                    QStringLiteral("Conferido"),
                    QStringLiteral("Resultado"),
                    QStringLiteral("Perfil"),
                    QStringLiteral("SHA-256 do perfil"),
                    QStringLiteral("Entrada"),
                    QStringLiteral("Placa simulada")}};
    const auto yesNo = [](bool value) {
        return value ? QStringLiteral("sim") : QStringLiteral("não");
    };
    for (const StoredWrite& write : writes) {
        const WriteRecord& r = write.record;
        for (qsizetype i = 0; i < r.fields.size(); ++i) {
            const FieldWrite& f = r.fields.at(i);
            QStringList row{r.time.toUTC().toString(Qt::ISODate),
                            r.board.serialNumber,
                            r.board.hardwareVersion,
                            r.board.firmwareVersion,
                            r.station,
                            r.user,
                            r.tool,
                            r.toolVersion,
                            fieldName(f.field),
                            f.before.shown,
                            f.before.wire,
                            f.sent.shown,
                            f.sent.wire,
                            yesNo(f.acknowledged),
                            f.readBack ? f.readBack->shown : QString(),
                            f.readBack ? f.readBack->wire : QString(),
                            yesNo(f.verified),
                            verdictText(f),
                            r.profileName,
                            r.profileSha256,
                            write.entryUuids.value(i),
                            yesNo(write.simulated)};
            for (QString& cell : row) {
                cell = inertCell(cell);  // a board's name or a host name could start with "="
            }
            table.append(row);
        }
    }
    return csvText(table, lineEnd);
}

QJsonArray historyJson(const QList<StoredWrite>& writes) {
    QJsonArray entries;
    for (const StoredWrite& write : writes) {
        const WriteRecord& r = write.record;
        for (qsizetype i = 0; i < r.fields.size(); ++i) {
            const FieldWrite& f = r.fields.at(i);
            entries.append(QJsonObject{
                {QStringLiteral("uuid"), write.entryUuids.value(i)},
                {QStringLiteral("writeUuid"), write.uuid},
                {QStringLiteral("time"), r.time.toUTC().toString(Qt::ISODateWithMs)},
                {QStringLiteral("station"), r.station},
                {QStringLiteral("user"), r.user},
                {QStringLiteral("tool"), r.tool},
                {QStringLiteral("toolVersion"), r.toolVersion},
                {QStringLiteral("serialNumber"), r.board.serialNumber},
                {QStringLiteral("hardwareVersion"), r.board.hardwareVersion},
                {QStringLiteral("firmwareVersion"), r.board.firmwareVersion},
                {QStringLiteral("field"), fieldJsonKey(f.field)},
                {QStringLiteral("before"), textsJson(f.before)},
                {QStringLiteral("sent"), textsJson(f.sent)},
                {QStringLiteral("notSent"), f.notSent},
                {QStringLiteral("acknowledged"), f.acknowledged},
                {QStringLiteral("readBack"), f.readBack ? textsJson(*f.readBack) : QJsonValue()},
                {QStringLiteral("verified"), f.verified},
                {QStringLiteral("profileName"), r.profileName},
                {QStringLiteral("profileSha256"), r.profileSha256},
                {QStringLiteral("waitingForServer"), write.waiting},
                {QStringLiteral("simulated"), write.simulated},
            });
        }
    }
    return entries;
}

}  // namespace qlx::history
