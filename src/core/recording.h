// Declares how a recording starts, stops and takes its sample rows.
#pragma once

#include <QDateTime>
#include <optional>

#include "csv_export.h"
#include "sample_rows.h"

namespace qlx {

// Flips registroEmAndamento. On start: tabelaCSV becomes the header row alone, initDateTime
// becomes `now`, contadorDeAmostragem becomes tempoDeAmostragemPLACA and no journal is attached.
// On stop: returns the recorded table (to be saved) and leaves tabelaCSV empty; the journal stays
// attached for the caller to take along with the table.
std::optional<SampleRows> toggleRecording(const QDateTime& now);

// Adds one sample row to the running recording: to tabelaCSV and to its journal, if it has one.
void appendRecordedRow(const QStringList& row, const PlotSample& sample = {});

}  // namespace qlx
