// Defines the names the file dialogs propose (see proposed_file_name.h).
#include "proposed_file_name.h"

#include "display_text.h"

namespace qlx {

namespace {

bool refusedInName(QChar c) {
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    const char16_t u = c.unicode();
    // Besides the listed characters this refuses the C0 controls, DEL with the C1 controls, and
    // the Unicode line and paragraph separators.
    return refused.contains(c) || u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 ||
           u == 0x2029 || isBidiControl(c);
}

}  // namespace

QString fileNamePart(const QString& text) {
    QString part = text;
    // Replacing comes before trimming and goes one for one: " .A/B:7. " turns into " .A_B_7. " and
    // ends as "A_B_7".
    for (QChar& c : part) {
        if (refusedInName(c)) {
            c = QLatin1Char('_');
        }
    }
    while (!part.isEmpty() && (part.front() == QLatin1Char('.') || part.front().isSpace())) {
        part.remove(0, 1);
    }
    while (!part.isEmpty() && (part.back() == QLatin1Char('.') || part.back().isSpace())) {
        part.chop(1);
    }
    // Only text made wholly of dots and spaces, or none at all, gets here empty; "//" has become
    // "__" and stays.
    return part.isEmpty() ? QStringLiteral("sem_serie") : part;
}

QString historyExportName(const QString& serial, const QDateTime& now, const QTimeZone& zone) {
    // The two values go in through one arg call, which fills both places in a single pass: "%" is
    // allowed in a name, so a serial containing "%2" would otherwise take the date. The day is the
    // zone's: 01:00 UTC on 3 March gives the 2nd at UTC-03:00.
    return QStringLiteral("Historico_%1_%2.csv")
        .arg(fileNamePart(serial), now.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd")));
}

QString reportFileName(const QString& serial, const QDateTime& now, const QTimeZone& zone) {
    return QStringLiteral("Relatorio_%1_%2.pdf")
        .arg(fileNamePart(serial),
             now.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString certificateFileName(const QString& serialNumber, const QDateTime& at,
                            const QTimeZone& zone) {
    return QStringLiteral("Certificado_%1_%2.pdf")
        .arg(fileNamePart(serialNumber),
             at.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString certificateFileName(const QString& serialNumber, const QDateTime& at) {
    return QStringLiteral("Certificado_%1_%2.pdf")
        .arg(fileNamePart(serialNumber),
             at.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

}  // namespace qlx
