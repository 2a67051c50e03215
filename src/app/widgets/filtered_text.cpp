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

// A character as the user would recognise it in a message: itself between quotes, or its code
// where it is invisible.
QString shownCharacter(char32_t codePoint) {
    const QString text = QString::fromUcs4(&codePoint, 1);
    const bool visible = QChar::isPrint(codePoint) && !QChar::isSpace(codePoint);
    return visible ? QStringLiteral("\u201C%1\u201D").arg(text)
                   : QStringLiteral("U+%1")
                         .arg(static_cast<uint>(codePoint), 4, 16, QLatin1Char('0'))
                         .toUpper();
}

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
        return QStringLiteral("Colagem recusada: caracteres não aceitos neste campo: ") +
               refused.join(QStringLiteral(" "));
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
            QString refusal = pasteRefusal(after, filter.maxLength, filter);
            if (!refusal.isEmpty()) {
                return {before, beforeSize, std::move(refusal)};
            }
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
    const QString typed = after.mid(headSize, cursor - headSize);
    if (typed.size() > 1) {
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
