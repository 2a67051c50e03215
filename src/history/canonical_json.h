// Declares one fixed byte form of a JSON value, so that a hash over it depends only on the value:
// never on the order its keys were inserted in, nor on how a library chooses to format it.
#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace qlx::history {

// Compact (no spaces, no line ends), UTF-8:
// - an object's keys sorted by their UTF-16 code units (the order QString compares them in);
// - a string between double quotes, `"` and `\` escaped with a backslash, U+0000 to U+001F as
//   \u00xx (lower-case hexadecimal), every other character as its UTF-8;
// - a number whose value is a whole number below 2^53 in magnitude as its decimal digits ("-0"
//   is "0"), any other as the shortest text that reads back as the same double (C locale, "e" for
//   the exponent); an infinity or a NaN, which JSON cannot hold, as null;
// - true, false and null as such; an undefined value as null.
// A change to these rules changes every hash taken over them: it needs a new content version.
[[nodiscard]] QByteArray canonicalJson(const QJsonValue& value);

}  // namespace qlx::history
