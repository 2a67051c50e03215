#include "csv_export.h"

namespace qlx {

// TODO: fill in.
QStringList csvHeaderRow() { return {"Placa", "Tempo", "Indicacao", "Retransmissao"}; }
QByteArray csvText(const CsvTable&) { return {}; }
QString csvPathFor(const QString& chosenPath) { return chosenPath; }

}  // namespace qlx
