// Declares the updates of the two 60-point chart series and which of them is on show.
#pragma once

#include <QPointF>
#include <QString>
#include <optional>

#include "chart_window.h"
#include "global_variables.h"

namespace qlx {

// The values both series draw for a sample's two texts: numbers read back, or the places of the
// error words beyond the range; nothing when a text is neither.
std::optional<QPointF> chartValues(const QString& indicationText,
                                   const QString& retransmissionText);

// What a sample's text stands for: a reading, or one of the two error words.
SampleKind sampleKindOf(const QString& text);

// Moves both chart series on by one sample; logs "Failed to add new spot: " and leaves them
// unchanged when a text is neither a number nor one of the two error words.
void atualizaValoresGrafico(const QString& indicationText, const QString& retransmissionText);

// The chart kind on show: any graficoSelecionado other than the retransmission shows the
// indication.
ListaIndiceTiposDeGrafico shownChartKind();

// The decimals and unit of the chart kind on show: the retransmission's with 3 decimals, the
// indication's with the board's decimals (none when they are below zero).
ValueFormat shownChartFormat();

// Replaces both chart series by fresh lists of 60 zero points.
void cleanChartSpots();

}  // namespace qlx
