// Declares the conversions between text and the bytes on the wire or in USB descriptors.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace qlx {

// One byte per character: the low 8 bits of each UTF-16 code unit.
QByteArray toWireBytes(const QString& text);

// Whether `payload`, once on the wire, holds "(" or ")" and so could end a frame early.
// Checks the bytes actually sent, so U+0128 (whose low byte is "(") is caught too.
bool hasFrameCharacter(const QString& payload);

// A decimal integer written as ASCII digits with an optional leading "-". Blanks, a "+" sign or
// any other character make it unparsable, as does a value outside 64 bits.
std::optional<std::int64_t> parseDecimalInteger(const QString& text);

// A USB descriptor string: UTF-8 when the bytes are valid UTF-8, Latin-1 otherwise.
QString decodeUsbString(const QByteArray& bytes);

}  // namespace qlx
