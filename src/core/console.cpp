// Writes diagnostic lines to standard output, one whole line per write.
#include "console.h"

#include <algorithm>
#include <cstdio>

namespace qlx {

namespace {

bool isEscaped(QChar character, QStringView kept) {
    return character.category() == QChar::Other_Control && !kept.contains(character);
}

}  // namespace

QString escapeControlCharacters(const QString& text, QStringView kept) {
    const auto escaped = [kept](QChar character) { return isEscaped(character, kept); };
    if (std::none_of(text.begin(), text.end(), escaped)) {
        return text;
    }
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar character : text) {
        if (escaped(character)) {
            shown += QStringLiteral("\\x%1").arg(character.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            shown += character;
        }
    }
    return shown;
}

void consoleLine(const QString& line) {
    static constexpr char16_t kNul[] = {u'\0'};
    // One write per line, so lines from the serial thread and the user-interface thread never
    // mix within a line.
    const QByteArray bytes = escapeControlCharacters(line, QStringView(kNul, 1)).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace qlx
