#include "recording.h"

#include <utility>

#include "global_variables.h"

namespace qlx {

std::optional<CsvTable> toggleRecording(const QDateTime& now) {
    DeviceState& s = deviceState();
    s.registroEmAndamento.set(!s.registroEmAndamento.value());
    if (s.registroEmAndamento.value()) {
        s.tabelaCSV = CsvTable{csvHeaderRow()};
        s.initDateTime = now;
        // The next tick then takes a sample at once.
        s.contadorDeAmostragem = s.tempoDeAmostragemPLACA;
        return std::nullopt;
    }
    CsvTable recorded = std::move(s.tabelaCSV);
    s.tabelaCSV = CsvTable{};
    return recorded;
}

}  // namespace qlx
