// Input filters that drop the characters a field does not take.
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
};

// The text after an edit of `before` into `after` (cursor at the end of what was inserted):
// the inserted characters that the filter refuses are dropped, and as many of the rest are kept
// as fit into maxLength. What was already there stays as it was.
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

  private:
    CharacterFilter filter_;
    QLineEdit* field_;
    mutable QString lastAccepted_;
};

}  // namespace qlx::ui
