// Starts and stops a recording and appends its sample rows.
#include "recording.h"

#include <utility>

#include "global_variables.h"
#include "recording_journal.h"

namespace qlx {

std::optional<SampleRows> toggleRecording(const QDateTime& now) {
    DeviceState& s = deviceState();
    s.registroEmAndamento.set(!s.registroEmAndamento.value());
    if (s.registroEmAndamento.value()) {
        s.tabelaCSV = SampleRows{csvHeaderRow()};
        // A journal belongs to one recording; the caller attaches the new one's.
        s.recordingJournal.reset();
        s.initDateTime = now;
        // The next tick then takes a sample at once.
        s.contadorDeAmostragem = s.tempoDeAmostragemPLACA;
        return std::nullopt;
    }
    SampleRows recorded = std::move(s.tabelaCSV);
    s.tabelaCSV = SampleRows{};
    return recorded;
}

void appendRecordedRow(const QStringList& row, const PlotSample& sample) {
    DeviceState& s = deviceState();
    if (s.recordingJournal) {
        s.recordingJournal->append(row);
    }
    s.tabelaCSV.append(row, sample);
}

}  // namespace qlx
