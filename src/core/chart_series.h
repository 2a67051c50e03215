#pragma once

#include <QString>

namespace qlx {

// Moves both chart series on by one sample; logs "Failed to add new spot: " and leaves them
// unchanged when a text is neither a number nor one of the two error words.
void atualizaValoresGrafico(const QString& indicationText, const QString& retransmissionText);

// Replaces both chart series by fresh lists of 60 zero points.
void cleanChartSpots();

}  // namespace qlx
