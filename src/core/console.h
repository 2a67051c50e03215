// Declares the diagnostic console line written to standard output and how control characters show.
#pragma once

#include <QString>
#include <QStringView>

namespace qlx {

// `text` with every control character (U+0000 to U+001F and U+007F to U+009F) but those in `kept`
// written as \xHH, so text from a board or a command line cannot move the cursor, clear the
// screen or retitle a terminal.
QString escapeControlCharacters(const QString& text, QStringView kept = {});

// Writes one diagnostic line (UTF-8, newline-terminated) to standard output and flushes it,
// control characters written as \xHH. NUL stays as it is: a terminal ignores it, and the board
// pads its name reply with it, so the lines of ordinary names keep their bytes.
void consoleLine(const QString& line);

}  // namespace qlx
