// Reads the applied input of qlx4200-sim from the file a script writes it to.
#include "applied_input_file.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace qlx {

namespace {

// More than any number needs: a file that grew by mistake is not read whole at every poll.
constexpr qint64 kLongestRead = 256;

}  // namespace

std::optional<double> appliedInputOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString word = text.trimmed().section(blanks, 0, 0);
    QString number = word;
    if (!number.contains(QLatin1Char('.'))) {
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> AppliedInputFile::read(QString& unreadText) const {
    unreadText.clear();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QString text =
        QString::fromUtf8(file.read(kLongestRead)).section(QLatin1Char('\n'), 0, 0);
    if (text.trimmed().isEmpty()) {
        return std::nullopt;  // missing or just emptied by a writer about to write
    }
    const std::optional<double> value = appliedInputOf(text);
    if (!value) {
        unreadText = text.trimmed();
    }
    return value;
}

}  // namespace qlx
