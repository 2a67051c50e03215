#pragma once

#include <QDateTime>
#include <optional>

#include "csv_export.h"

namespace qlx {

// Flips registroEmAndamento. On start: tabelaCSV becomes the header row alone, initDateTime
// becomes `now` and contadorDeAmostragem becomes tempoDeAmostragemPLACA. On stop: returns the
// recorded table (to be saved) and leaves tabelaCSV empty.
std::optional<CsvTable> toggleRecording(const QDateTime& now);

}  // namespace qlx
