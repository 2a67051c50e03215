// Declares the conversions between text and the bytes on the wire or in USB descriptors.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "value_codecs.h"  // parseDecimalInteger, which replies use too

namespace qlx {

// One byte per character: the low 8 bits of each UTF-16 code unit.
QByteArray toWireBytes(const QString& text);

// Whether `payload`, once on the wire, holds "(" or ")" and so could end a frame early.
// Checks the bytes actually sent, so U+0128 (whose low byte is "(") is caught too.
bool hasFrameCharacter(const QString& payload);

// A USB descriptor string: UTF-8 when the bytes are valid UTF-8, Latin-1 otherwise.
QString decodeUsbString(const QByteArray& bytes);

}  // namespace qlx
