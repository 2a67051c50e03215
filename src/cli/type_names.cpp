// Matches input and output types by name or letter, and names them for the terminal.
#include "type_names.h"

#include <QStringList>

#include "value_codecs.h"

namespace qlx::cli {

namespace {

// Lower case without accents or repeated blanks: "Termorresistência  PT-100" and
// "termorresistencia pt-100" fold alike.
QString folded(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (character.category() != QChar::Mark_NonSpacing) {
            kept.append(character);
        }
    }
    return kept.toCaseFolded().simplified();
}

QString valueName(const QString& enumText) { return enumText.section(QLatin1Char('.'), 1); }

template <typename Enum>
std::optional<integer> findType(const QString& text, const QStringList& names,
                                QString (*letterOf)(integer)) {
    const QString wanted = folded(text);
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    for (qsizetype index = 0; index < names.size(); ++index) {
        const QString candidates[] = {names.at(index), letterOf(index),
                                      valueName(enumText(static_cast<Enum>(index)))};
        for (const QString& candidate : candidates) {
            if (folded(candidate) == wanted) {
                return index;
            }
        }
    }
    return std::nullopt;
}

QString validTypes(const QStringList& names, QString (*letterOf)(integer)) {
    QStringList entries;
    for (qsizetype index = 0; index < names.size(); ++index) {
        entries.append(letterOf(index) + QStringLiteral(" \"") + names.at(index) +
                       QStringLiteral("\""));
    }
    return entries.join(QStringLiteral(", "));
}

QString shownType(const QStringList& names, integer index, QString (*letterOf)(integer)) {
    if (index < 0 || index >= names.size()) {
        return QString::number(index);
    }
    return names.at(index) + QStringLiteral(" (") + letterOf(index) + QStringLiteral(")");
}

}  // namespace

QString inputLetter(integer index) { return updateIndicationSnsrIdentifier(index); }
QString outputLetter(integer index) { return mapNumberChar(index); }

std::optional<integer> findInputType(const QString& text) {
    return findType<ListaIndicesDeEntrada>(text, listaNomesDeSensores(), inputLetter);
}

std::optional<integer> findOutputType(const QString& text) {
    return findType<ListaIndicesDeSaida>(text, listaNomesDeSaidas(), outputLetter);
}

QString validInputTypes() { return validTypes(listaNomesDeSensores(), inputLetter); }
QString validOutputTypes() { return validTypes(listaNomesDeSaidas(), outputLetter); }

QString shownInputType(integer index) {
    return shownType(listaNomesDeSensores(), index, inputLetter);
}

QString shownOutputType(integer index) {
    return shownType(listaNomesDeSaidas(), index, outputLetter);
}

}  // namespace qlx::cli
