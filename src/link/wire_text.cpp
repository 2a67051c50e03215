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

QString decodeUsbString(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return text;
}

}  // namespace qlx
