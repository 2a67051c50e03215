// Makes text from a board, a file or a user safe to show.
#include "display_text.h"

#include <algorithm>

namespace qlx {

namespace {

constexpr QChar kReplacement(0xFFFD);

bool isControl(char16_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

bool isSeparator(char16_t code) { return code == 0x2028 || code == 0x2029; }

// A line feed counts as needing change whatever the caller's LineBreaks, so a text with kept
// breaks takes the long way through displayText, which then leaves the line feed as it is.
bool needsChange(QChar character) {
    const char16_t code = character.unicode();
    return isBidiControl(character) || isControl(code) || isSeparator(code);
}

}  // namespace

bool isBidiControl(QChar character) {
    // All these codes fit in one UTF-16 unit, and none is in the surrogate range, so testing unit
    // by unit cannot split a character outside the basic plane.
    const char16_t code = character.unicode();
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x200E || code == 0x200F || code == 0x061C;
}

QString withBidiControlsReplaced(const QString& text) {
    if (std::none_of(text.begin(), text.end(), isBidiControl)) {
        return text;
    }
    QString shown = text;
    for (QChar& character : shown) {
        if (isBidiControl(character)) {
            character = kReplacement;
        }
    }
    return shown;
}

QString displayText(const QString& text, LineBreaks breaks) {
    if (std::none_of(text.begin(), text.end(), needsChange)) {
        return text;
    }
    QString shown;
    shown.reserve(text.size());
    // "a\r\nb" gives "a\nb" with breaks kept, and "a", two spaces and "b" otherwise, since CR and
    // LF are then replaced one by one. A CR with no line feed after it becomes a space in both
    // modes.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        const char16_t code = character.unicode();
        if (breaks == LineBreaks::kept && code == u'\r' && i + 1 < text.size() &&
            text.at(i + 1) == u'\n') {
            continue;  // the line feed after it stands for both
        }
        const bool keptBreak = breaks == LineBreaks::kept && code == u'\n';
        if (isBidiControl(character)) {
            shown += kReplacement;
        } else if (!keptBreak && (isControl(code) || isSeparator(code))) {
            shown += QLatin1Char(' ');
        } else {
            shown += character;
        }
    }
    return shown;
}

}  // namespace qlx
