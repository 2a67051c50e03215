// Declares the polling tick that asks the board for its live value every second.
#pragma once

#include <QDateTime>
#include <QString>

namespace qlx {

class SerialManagement;

enum class TickOutcome {
    connectionLost,  // the reply was "ERROR": the port is closed
    dropped,         // only counted towards the sampling time
    processed,       // panel, chart series and (while recording) the table were updated
};

// Steps 3 to 6 of one polling tick at local time `now`: asks the board for the live value,
// and every tempoDeAmostragemPLACA-th reply updates receivedData, transmissionData, the chart
// series and, during a recording, appends a row to tabelaCSV.
TickOutcome runPollingTick(SerialManagement& link, const QDateTime& now);

// The same tick in two halves. The wire half asks for the live value and closes the port when
// the reply is "ERROR"; it touches no device state. The other half does the rest with its reply.
QString pollLiveValue(SerialManagement& link);
TickOutcome applyLiveValue(const QString& reply, const QDateTime& now);

}  // namespace qlx
