// Gathers a board's report from the device state and the history.
#include "board_report.h"

#include "device_config_state.h"
#include "history_texts.h"

namespace qlx::report {

BoardReport reportOfConnectedBoard(history::History* history, const QString& tool) {
    BoardReport report;
    history::WriteRecord stamp;
    history::stampWrite(stamp, tool);
    report.tool = stamp.tool;
    report.toolVersion = stamp.toolVersion;
    report.station = stamp.station;
    report.user = stamp.user;
    report.generated = stamp.time;
    const DeviceState& state = deviceState();
    const IdentityTexts identity = state::boardIdentity(state);
    report.board = {identity.at(fieldIndex(IdentityField::serialNumber)),
                    identity.at(fieldIndex(IdentityField::hardwareVersion)),
                    identity.at(fieldIndex(IdentityField::firmwareVersion))};
    report.boardName = state.nomeAmigavelPLACA.value();
    report.current = history::configurationTexts(state::boardConfiguration(state));
    if (history == nullptr) {
        report.historyProblem = QStringLiteral("sem histórico");
        return report;
    }
    history::HistoryFilter filter;
    filter.serialNumber = report.board.serialNumber;
    filter.limit = kRecentWrites;
    report.recentWrites = history->writes(filter, &report.historyProblem);
    if (!report.recentWrites.isEmpty()) {
        report.lastWrite = report.recentWrites.first();
    }
    return report;
}

QString verificationText(const history::StoredWrite& write) {
    qsizetype verified = 0;
    qsizetype acknowledged = 0;
    qsizetype refused = 0;
    for (const history::FieldWrite& field : write.record.fields) {
        if (field.verified) {
            ++verified;
        } else if (field.acknowledged) {
            ++acknowledged;
        } else {
            ++refused;
        }
    }
    const qsizetype total = write.record.fields.size();
    if (refused == 0 && acknowledged == 0) {
        return QStringLiteral("Aprovada: os %1 campos enviados foram conferidos lendo a placa")
            .arg(total);
    }
    if (refused == 0) {
        return QStringLiteral(
                   "Confirmada pela placa: %1 de %2 campos confirmados sem leitura "
                   "de volta, %3 conferidos lendo a placa")
            .arg(QString::number(acknowledged), QString::number(total), QString::number(verified));
    }
    return QStringLiteral("Reprovada: %1 de %2 campos não estão confirmados na placa")
        .arg(QString::number(refused), QString::number(total));
}

QString pdfPathFor(const QString& chosenPath) {
    return chosenPath.endsWith(QStringLiteral(".pdf")) ? chosenPath
                                                       : chosenPath + QStringLiteral(".pdf");
}

}  // namespace qlx::report
