// Input filters: typed characters a field does not take are dropped; a paste that the filter
// would change is refused whole.
#include "filtered_text.h"

#include <QStringList>
#include <algorithm>
#include <utility>

#include "board_limits.h"

namespace qlx::ui {

namespace {

QString keptCharacters(const QString& text, const CharacterFilter& filter) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar character : text) {
        if (filter.accepts(character)) {
            kept.append(character);
        }
    }
    return kept;
}

// A character as the user would recognise it in a message: named in words, with the character
// itself between brackets where it can be seen; its code only beside the words of an invisible one.
QString shownCharacter(char32_t codePoint) {
    const QString text = QString::fromUcs4(&codePoint, 1);
    const QString code =
        QStringLiteral("U+%1").arg(static_cast<uint>(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    switch (codePoint) {
        case U'\u2212':
            return QStringLiteral("um sinal de menos tipográfico (\u2212)");
        case U'\t':
            return QStringLiteral("uma tabulação");
        case U'\n':
        case U'\r':
        case U'\u2028':
        case U'\u2029':
            return QStringLiteral("uma quebra de linha");
        case U' ':
        case U'\u00A0':
            return QStringLiteral("um espaço");
        case U'(':
        case U')':
            return QStringLiteral("um parêntese (%1)").arg(text);
        default:
            break;
    }
    if (QChar::isLetter(codePoint)) {
        return QStringLiteral("uma letra (%1)").arg(text);
    }
    if (QChar::isDigit(codePoint)) {
        return QStringLiteral("um algarismo (%1)").arg(text);
    }
    if (QChar::isSpace(codePoint)) {
        return QStringLiteral("um espaço especial (%1)").arg(code);
    }
    if (!QChar::isPrint(codePoint)) {
        return QStringLiteral("um caractere de controle (%1)").arg(code);
    }
    return QStringLiteral("o sinal \u201C%1\u201D").arg(text);
}

// A paste without the white space and line ends around it, as a spreadsheet's cell or a text
// copied with its line end comes.
QString trimmedPaste(const QString& pasted) { return pasted.trimmed(); }

// Why a paste of `inserted` into `room` places cannot go in whole; empty when it can.
QString pasteRefusal(const QString& inserted, int room, const CharacterFilter& filter) {
    QStringList refused;
    for (const char32_t codePoint : inserted.toUcs4()) {
        const bool accepted = codePoint <= 0xFFFF && filter.accepts(QChar(codePoint));
        const QString shown = shownCharacter(codePoint);
        if (!accepted && !refused.contains(shown)) {
            refused.append(shown);
        }
    }
    if (!refused.isEmpty()) {
        return QStringLiteral("Colagem recusada: este campo não aceita ") +
               refused.join(QStringLiteral(", "));
    }
    if (inserted.size() > room) {
        return QStringLiteral("Colagem recusada: o campo aceita no máximo %1 caracteres")
            .arg(filter.maxLength);
    }
    return {};
}

}  // namespace

FilteredEdit filterEdit(const QString& before, const QString& after, int cursor,
                        const CharacterFilter& filter) {
    const auto afterSize = static_cast<int>(after.size());
    const auto beforeSize = static_cast<int>(before.size());
    cursor = std::clamp(cursor, 0, afterSize);
    const int tailSize = afterSize - cursor;
    if (tailSize > beforeSize || after.right(tailSize) != before.right(tailSize)) {
        // Not an edit at the cursor: treat the whole text as new.
        if (afterSize > 1) {
            const QString pasted = trimmedPaste(after);
            QString refusal = pasteRefusal(pasted, filter.maxLength, filter);
            if (!refusal.isEmpty()) {
                return {before, beforeSize, std::move(refusal)};
            }
            return {pasted, static_cast<int>(pasted.size()), {}};
        }
        const QString text = keptCharacters(after, filter).left(filter.maxLength);
        const auto newCursor = static_cast<int>(
            std::min(keptCharacters(after.left(cursor), filter).size(), text.size()));
        return {text, newCursor, {}};
    }
    const int headLimit = std::min(cursor, beforeSize - tailSize);
    int headSize = 0;
    while (headSize < headLimit && after[headSize] == before[headSize]) {
        ++headSize;
    }
    const QString head = after.left(headSize);
    const QString tail = after.right(tailSize);
    const int room = std::max(0, filter.maxLength - headSize - tailSize);
    QString typed = after.mid(headSize, cursor - headSize);
    if (typed.size() > 1) {
        typed = trimmedPaste(typed);
        QString refusal = pasteRefusal(typed, room, filter);
        if (!refusal.isEmpty()) {
            return {before, beforeSize - tailSize, std::move(refusal)};
        }
    }
    const QString inserted = keptCharacters(typed, filter).left(room);
    return {head + inserted + tail, static_cast<int>(headSize + inserted.size()), {}};
}

CharacterFilter maskFilter(const InputMask& mask) {
    return {[&mask](QChar character) { return !mask.apply(QString(character)).isEmpty(); },
            mask.places()};
}

CharacterFilter friendlyNameFilter() {
    return {friendlyNameCharacterAccepted, kFriendlyNameLength};
}

FilteringValidator::FilteringValidator(CharacterFilter filter, QLineEdit* field)
    : QValidator(field), filter_(std::move(filter)), field_(field), lastAccepted_(field->text()) {
    field->setValidator(this);
}

QValidator::State FilteringValidator::validate(QString& input, int& pos) const {
    if (input != lastAccepted_) {
        FilteredEdit edit = filterEdit(lastAccepted_, input, pos, filter_);
        input = std::move(edit.text);
        pos = edit.cursor;
        lastAccepted_ = input;
        if (refusalListener_) {
            refusalListener_(edit.refusal);
        }
    }
    return Acceptable;
}

void FilteringValidator::setRefusalListener(std::function<void(const QString&)> listener) {
    refusalListener_ = std::move(listener);
}

void FilteringValidator::setProgramText(const QString& text) {
    lastAccepted_ = text;
    field_->setText(text);
}

}  // namespace qlx::ui
