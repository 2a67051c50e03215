// Declares the texts that count something in Portuguese, with the noun agreeing with its number.
#pragma once

#include <QString>

namespace qlx {

// `one` for a count of 1, `many` otherwise (0 included, as Portuguese says "0 campos").
[[nodiscard]] QString countedWord(qint64 count, const QString& one, const QString& many);

// The count and its noun: "1 campo", "3 campos", "0 campos".
[[nodiscard]] QString counted(qint64 count, const QString& one, const QString& many);

// A part of a whole, the noun agreeing with the whole: "1 de 1 campo", "2 de 3 campos".
[[nodiscard]] QString countedPart(qint64 part, qint64 total, const QString& one,
                                  const QString& many);

}  // namespace qlx
