// Writes a JSON value in its one canonical byte form (see canonical_json.h).
#include "canonical_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace qlx::history {
namespace {

// 2^53: below it in magnitude every whole number is exact as a double.
constexpr double kExactWholeLimit = 9007199254740992.0;

// Escapes in UTF-16 and converts to UTF-8 once at the end, while both halves of a surrogate pair
// still stand together. Converting unit by unit would lose the characters beyond U+FFFF.
void appendString(QByteArray& out, const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit == u'"' || unit == u'\\') {
            escaped += QLatin1Char('\\');
            escaped += character;
        } else if (unit < 0x20) {
            escaped += QStringLiteral("\\u%1").arg(static_cast<int>(unit), 4, 16, QLatin1Char('0'));
        } else {
            escaped += character;
        }
    }
    escaped += QLatin1Char('"');
    out += escaped.toUtf8();
}

void appendNumber(QByteArray& out, double number) {
    if (!std::isfinite(number)) {
        out += "null";
    } else if (number == std::trunc(number) && std::abs(number) < kExactWholeLimit) {
        // The magnitude test must come before this cast, as converting a double outside the range
        // of qint64 is undefined. The cast also drops the sign of zero, so -0.0 gives 0, and 5.0
        // gives 5 just as the integer 5 does.
        out += QByteArray::number(static_cast<qint64>(number));
    } else {
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
}

// Calls itself for array items and object members, appending to the one buffer, so call depth
// follows the nesting of the value.
void appendValue(QByteArray& out, const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Bool:
            out += value.toBool() ? "true" : "false";
            break;
        case QJsonValue::Double:
            // A whole number read from text is held exactly, beyond a double's 2^53.
            if (value.toVariant().typeId() == QMetaType::LongLong) {
                out += QByteArray::number(value.toInteger());
            } else {
                appendNumber(out, value.toDouble());
            }
            break;
        case QJsonValue::String:
            appendString(out, value.toString());
            break;
        case QJsonValue::Array: {
            out += '[';
            bool first = true;
            // Items keep their order, unlike object keys: an array's order is part of its value,
            // so reordering it changes the bytes.
            for (const QJsonValue item : value.toArray()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                appendValue(out, item);
            }
            out += ']';
            break;
        }
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            // Sorted here rather than trusted to the object's own order.
            QStringList keys = object.keys();
            std::sort(keys.begin(), keys.end());
            out += '{';
            bool first = true;
            for (const QString& key : keys) {
                if (!first) {
                    out += ',';
                }
                first = false;
                appendString(out, key);
                out += ':';
                appendValue(out, object.value(key));
            }
            out += '}';
            break;
        }
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            out += "null";
            break;
    }
}

}  // namespace

QByteArray canonicalJson(const QJsonValue& value) {
    QByteArray out;
    appendValue(out, value);
    return out;
}

}  // namespace qlx::history
