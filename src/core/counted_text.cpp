// Builds the texts that count something in Portuguese.
#include "counted_text.h"

namespace qlx {

// Zero and negative counts take `many`, since the test is for exactly 1.
QString countedWord(qint64 count, const QString& one, const QString& many) {
    return count == 1 ? one : many;
}

QString counted(qint64 count, const QString& one, const QString& many) {
    return QString::number(count) + QLatin1Char(' ') + countedWord(count, one, many);
}

// The noun follows `total`: 1 of 3 gives "1 de 3 campos".
QString countedPart(qint64 part, qint64 total, const QString& one, const QString& many) {
    return QString::number(part) + QStringLiteral(" de ") + counted(total, one, many);
}

}  // namespace qlx
