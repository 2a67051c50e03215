// Hands diagnostic lines to the installed sink, one whole line at a time.
#include "console.h"

#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace qlx {

namespace {

bool isEscaped(QChar character, QStringView kept) {
    return character.category() == QChar::Other_Control && !kept.contains(character);
}

// Where console lines go. Process-wide on purpose, the one such state besides the device state:
// every layer writes lines without being handed a place to write them, and the command-line
// program and the tests choose that place once for all of them.
struct InstalledSink {
    std::mutex mutex;
    ConsoleSink sink = writeToStandardOutput;
};

// Never destroyed: a thread may still write a line while the program ends.
InstalledSink& installedSink() {
    static auto* const installed = new InstalledSink;
    return *installed;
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

void writeToStandardOutput(const QString& line) {
    // One write per line, so lines from the serial thread and the user-interface thread never
    // mix within a line.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

ConsoleSink installConsoleSink(ConsoleSink sink) {
    InstalledSink& installed = installedSink();
    const std::lock_guard lock(installed.mutex);
    return std::exchange(installed.sink, std::move(sink));
}

void consoleLine(const QString& line) {
    static constexpr char16_t kNul[] = {u'\0'};
    const QString shown = escapeControlCharacters(line, QStringView(kNul, 1));
    InstalledSink& installed = installedSink();
    // Held while the sink writes, so a sink sees one line at a time and is never swapped out
    // under a line.
    const std::lock_guard lock(installed.mutex);
    if (installed.sink) {
        installed.sink(shown);
    }
}

}  // namespace qlx
