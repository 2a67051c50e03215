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
    report.simulated = history->simulatedBoard();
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
    qsizetype unreadAcknowledged = 0;
    qsizetype missing = 0;  // reads back other than sent, or neither acknowledged nor read back
    for (const history::FieldWrite& field : write.record.fields) {
        if (field.verified) {
            ++verified;
        } else if (!field.readBack && field.acknowledged) {
            ++unreadAcknowledged;
        } else {
            ++missing;
        }
    }
    const qsizetype total = write.record.fields.size();
    if (missing > 0) {
        return QStringLiteral("Reprovada: %1 de %2 campos não estão na placa como enviados")
            .arg(QString::number(missing), QString::number(total));
    }
    if (unreadAcknowledged > 0) {
        return QStringLiteral(
                   "Não conferida: %1 de %2 campos confirmados pela placa sem leitura de volta, "
                   "%3 conferidos lendo a placa")
            .arg(QString::number(unreadAcknowledged), QString::number(total),
                 QString::number(verified));
    }
    return QStringLiteral("Aprovada: os %1 campos enviados foram conferidos lendo a placa")
        .arg(total);
}

QString pdfPathFor(const QString& chosenPath) {
    return chosenPath.endsWith(QStringLiteral(".pdf")) ? chosenPath
                                                       : chosenPath + QStringLiteral(".pdf");
}

}  // namespace qlx::report
