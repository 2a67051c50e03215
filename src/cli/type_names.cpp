// Matches input and output types by name or letter, and names them for the terminal.
#include "type_names.h"

#include <QStringList>

#include "shown_values.h"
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

// The display names and value names, which mean the same in any case; letters are apart.
template <typename Enum>
std::optional<integer> findTypeByName(const QString& wanted, const QStringList& names) {
    for (qsizetype index = 0; index < names.size(); ++index) {
        const QString candidates[] = {names.at(index),
                                      valueName(enumText(static_cast<Enum>(index)))};
        for (const QString& candidate : candidates) {
            if (folded(candidate) == wanted) {
                return index;
            }
        }
    }
    return std::nullopt;
}

std::optional<integer> findByLetter(const QString& wanted, const QStringList& names,
                                    QString (*letterOf)(integer)) {
    for (qsizetype index = 0; index < names.size(); ++index) {
        if (folded(letterOf(index)) == wanted) {
            return index;
        }
    }
    return std::nullopt;
}

// How the board's own letter is asked for: "letra:K" (or "letra K").
const QString kBoardLetterPrefix = QStringLiteral("letra:");

std::optional<QString> boardLetterAsked(const QString& wanted) {
    for (const QString& prefix : {kBoardLetterPrefix, QStringLiteral("letra ")}) {
        if (wanted.startsWith(prefix)) {
            return wanted.mid(prefix.size()).trimmed();
        }
    }
    return std::nullopt;
}

// The thermocouple whose type letter this is ("tipoK" for "k"), the letter a technician means.
// The thermocouples come first in the catalogue, their value names "tipo" and the letter.
std::optional<integer> thermocoupleOfLetter(const QString& wanted) {
    const QString prefix = QStringLiteral("tipo");
    for (integer index = 0; index <= enumIndex(ListaIndicesDeEntrada::tipoT); ++index) {
        const QString name = valueName(enumText(static_cast<ListaIndicesDeEntrada>(index)));
        if (folded(name.mid(prefix.size())) == wanted) {
            return index;
        }
    }
    return std::nullopt;
}

// What a lone letter may stand for: the thermocouple of that type, the type the board sends
// with that letter, or both when they differ.
struct LetterMeanings {
    std::optional<integer> thermocouple;
    std::optional<integer> board;
    [[nodiscard]] bool ambiguous() const {
        return thermocouple && board && *thermocouple != *board;
    }
};

LetterMeanings letterMeanings(const QString& wanted) {
    if (wanted.size() != 1) {
        return {};
    }
    return {thermocoupleOfLetter(wanted),
            findByLetter(wanted, listaNomesDeSensores(), inputLetter)};
}

QString validTypes(const QStringList& names, QString (*letterOf)(integer),
                   const QString& letterPrefix) {
    QStringList entries;
    for (qsizetype index = 0; index < names.size(); ++index) {
        entries.append(letterPrefix + letterOf(index) + QStringLiteral(" \"") + names.at(index) +
                       QStringLiteral("\""));
    }
    return entries.join(QStringLiteral(", "));
}

}  // namespace

QString inputLetter(integer index) { return updateIndicationSnsrIdentifier(index); }
QString outputLetter(integer index) { return mapNumberChar(index); }

std::optional<integer> findInputType(const QString& text) {
    const QString wanted = folded(text);
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    if (const std::optional<QString> letter = boardLetterAsked(wanted)) {
        return findByLetter(*letter, listaNomesDeSensores(), inputLetter);
    }
    const LetterMeanings meanings = letterMeanings(wanted);
    if (meanings.ambiguous()) {
        return std::nullopt;
    }
    if (meanings.thermocouple) {
        return meanings.thermocouple;
    }
    if (meanings.board) {
        return meanings.board;
    }
    return findTypeByName<ListaIndicesDeEntrada>(wanted, listaNomesDeSensores());
}

std::optional<integer> findOutputType(const QString& text) {
    const QString wanted = folded(text);
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    if (const std::optional<integer> index =
            findByLetter(wanted, listaNomesDeSaidas(), outputLetter)) {
        return index;
    }
    return findTypeByName<ListaIndicesDeSaida>(wanted, listaNomesDeSaidas());
}

QString inputTypeProblem(const QString& text) {
    const LetterMeanings meanings = letterMeanings(folded(text));
    if (!meanings.ambiguous()) {
        return QStringLiteral("tipo de entrada desconhecido \"%1\"; tipos de entrada válidos: %2")
            .arg(text, validInputTypes());
    }
    const QStringList& names = listaNomesDeSensores();
    const QString& thermocouple = names.at(*meanings.thermocouple);
    const QString letter = inputLetter(*meanings.board);
    return QStringLiteral(
               "tipo de entrada ambíguo \"%1\": para o %2 use --input \"%2\" ou "
               "--input %3; para a letra %4 da placa (%5) use --input %6%4")
        .arg(text, thermocouple,
             valueName(enumText(static_cast<ListaIndicesDeEntrada>(*meanings.thermocouple))),
             letter, names.at(*meanings.board), kBoardLetterPrefix);
}

QString validInputTypes() {
    return validTypes(listaNomesDeSensores(), inputLetter, kBoardLetterPrefix);
}
QString validOutputTypes() { return validTypes(listaNomesDeSaidas(), outputLetter, {}); }

QString shownInputType(integer index) {
    return shownFieldText(BoardField::input, index, {.typeLetter = true});
}

QString shownOutputType(integer index) {
    return shownFieldText(BoardField::output, index, {.typeLetter = true});
}

}  // namespace qlx::cli
