#include "chart_series.h"

namespace qlx {

// TODO: fill in.
void atualizaValoresGrafico(const QString&, const QString&) {}
void cleanChartSpots() {}

}  // namespace qlx
