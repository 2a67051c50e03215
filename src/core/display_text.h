// Declares how text from a board, a file or a user is made safe to show: no character in it may
// reorder, break or hide what is shown around it.
#pragma once

#include <QChar>
#include <QString>

namespace qlx {

// What becomes of line feeds: a one-line label, table cell or report cell turns them into
// spaces; a text of several lines keeps them.
enum class LineBreaks { toSpaces, kept };

// A bidirectional control: the embeddings and overrides U+202A to U+202E, the isolates U+2066 to
// U+2069, the marks U+200E, U+200F and U+061C.
[[nodiscard]] bool isBidiControl(QChar character);

// `text` with each bidirectional control replaced by U+FFFD, so that the replacement shows that
// something was there and what follows is shown in its own order; nothing else changes.
[[nodiscard]] QString withBidiControlsReplaced(const QString& text);

// `text` as a label, a cell or a report shows it: bidirectional controls replaced by U+FFFD (as
// above), and every other control character (U+0000 to U+001F, U+007F to U+009F) and the line and
// paragraph separators U+2028 and U+2029 turned into a space. With LineBreaks::kept a line feed
// stays, and CR LF becomes one line feed.
[[nodiscard]] QString displayText(const QString& text, LineBreaks breaks = LineBreaks::toSpaces);

}  // namespace qlx
