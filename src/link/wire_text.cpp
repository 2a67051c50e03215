// Converts text to wire bytes and reads decimal integers and USB descriptor strings.
#include "wire_text.h"

#include <QStringDecoder>

namespace qlx {

QByteArray toWireBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar character : text) {
        bytes.append(static_cast<char>(character.unicode() & 0xFFU));
    }
    return bytes;
}

bool hasFrameCharacter(const QString& payload) {
    const QByteArray bytes = toWireBytes(payload);
    return bytes.contains('(') || bytes.contains(')');
}

std::optional<std::int64_t> parseDecimalInteger(const QString& text) {
    const qsizetype firstDigit = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() <= firstDigit) {
        return std::nullopt;
    }
    for (qsizetype i = firstDigit; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < u'0' || unit > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

QString decodeUsbString(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return text;
}

}  // namespace qlx
