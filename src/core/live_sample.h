// Declares what one live-value reply of the polling tick does to the panel, chart and recording.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "board_enums.h"

namespace qlx {

enum class TickOutcome {
    connectionLost,  // the reply was "ERROR": the port is closed
    dropped,         // only counted towards the sampling time
    processed,       // panel, chart series and (while recording) the table were updated
};

// What a reply does with the sample counter: "ERROR" loses the connection; otherwise every
// `samplingTime`-th reply is processed and the counter starts again.
struct SampleStep {
    TickOutcome outcome;
    integer counter;
};
SampleStep sampleStep(const QString& reply, integer counter, integer samplingTime);

// The row a running recording takes for one processed sample.
QStringList recordedRow(const QString& friendlyName, const QDateTime& now,
                        const QString& indication, const QString& retransmission);

namespace state {

// Steps 3 to 6 of a polling tick with its reply at local time `now`: every
// tempoDeAmostragemPLACA-th reply updates receivedData, transmissionData, the chart series and,
// during a recording, appends a row to tabelaCSV.
TickOutcome applyLiveValue(const QString& reply, const QDateTime& now);

// Empties the live-value texts, so a new connection shows nothing taken before it.
void forgetLiveValues();

}  // namespace state

}  // namespace qlx
