// Tool tips that show text from a board, a file or a user as it is.
#pragma once

#include <QString>

namespace qlx::ui {

// `text` as a tool tip shows it plainly: bidirectional controls replaced and control characters
// made spaces (line feeds kept), and a text that Qt would take for markup ("<img src=…>")
// escaped into a paragraph of its own characters. Any other text, the empty one included, is
// given as it is.
[[nodiscard]] QString plainToolTip(const QString& text);

}  // namespace qlx::ui
