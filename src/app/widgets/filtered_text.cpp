// Input filters that drop the characters a field does not take.
#include "filtered_text.h"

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

}  // namespace

FilteredEdit filterEdit(const QString& before, const QString& after, int cursor,
                        const CharacterFilter& filter) {
    const auto afterSize = static_cast<int>(after.size());
    const auto beforeSize = static_cast<int>(before.size());
    cursor = std::clamp(cursor, 0, afterSize);
    const int tailSize = afterSize - cursor;
    if (tailSize > beforeSize || after.right(tailSize) != before.right(tailSize)) {
        // Not an edit at the cursor: treat the whole text as new.
        const QString text = keptCharacters(after, filter).left(filter.maxLength);
        const auto newCursor = static_cast<int>(
            std::min(keptCharacters(after.left(cursor), filter).size(), text.size()));
        return {text, newCursor};
    }
    const int headLimit = std::min(cursor, beforeSize - tailSize);
    int headSize = 0;
    while (headSize < headLimit && after[headSize] == before[headSize]) {
        ++headSize;
    }
    const QString head = after.left(headSize);
    const QString tail = after.right(tailSize);
    const int room = std::max(0, filter.maxLength - headSize - tailSize);
    const QString inserted =
        keptCharacters(after.mid(headSize, cursor - headSize), filter).left(room);
    return {head + inserted + tail, static_cast<int>(headSize + inserted.size())};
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
    }
    return Acceptable;
}

void FilteringValidator::setProgramText(const QString& text) {
    lastAccepted_ = text;
    field_->setText(text);
}

}  // namespace qlx::ui
