// The warranty terms as a formatted text document.
#pragma once

#include <QColor>

class QTextDocument;

namespace qlx::ui {

// Fills `document` with the warranty terms: justified, base text size 20 in `textColour`.
void writeWarrantyText(QTextDocument& document, const QColor& textColour);

}  // namespace qlx::ui
