// Input filters: typed characters a field does not take are dropped; a paste that the filter
// would change is refused whole.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>
#include <functional>

#include "field_validation.h"

namespace qlx::ui {

// Which characters a field takes and how many.
struct CharacterFilter {
    std::function<bool(QChar)> accepts;
    int maxLength = 0;
};

struct FilteredEdit {
    QString text;
    int cursor = 0;
    // Why a paste was refused, in Portuguese; empty when the edit went through.
    QString refusal;
};

// The text after an edit of `before` into `after` (cursor at the end of what was inserted).
// Typing (one character at a time): a character the filter refuses is dropped, and nothing is
// added beyond maxLength. A paste (more than one character inserted at once: Ctrl+V, the context
// menu, the middle click, a drop) goes in whole or not at all: if the filter would drop or cut
// any of it, `before` stays and `refusal` says why, so no sign, digit or exponent is lost
// silently. What was already there stays as it was.
FilteredEdit filterEdit(const QString& before, const QString& after, int cursor,
                        const CharacterFilter& filter);

// The filter of an input mask: its places and its one-character filter.
CharacterFilter maskFilter(const InputMask& mask);

// The friendly name: at most 25 characters that go out on the wire as themselves and cannot end
// a frame: printable Latin-1 without "(" and ")".
CharacterFilter friendlyNameFilter();

// Applies a CharacterFilter to every edit of a line edit (typing, pasting, dropping).
class FilteringValidator : public QValidator {
    Q_OBJECT
  public:
    FilteringValidator(CharacterFilter filter, QLineEdit* field);
    State validate(QString& input, int& pos) const override;
    // Sets a text chosen by the program as it is, without filtering it.
    void setProgramText(const QString& text);
    // Told the reason of each refused paste, and an empty text at the next edit that goes in.
    void setRefusalListener(std::function<void(const QString&)> listener);

  private:
    CharacterFilter filter_;
    QLineEdit* field_;
    mutable QString lastAccepted_;
    std::function<void(const QString&)> refusalListener_;
};

}  // namespace qlx::ui
