// Declares the input masks and checks of the configuration page's fields.
#pragma once

#include <QString>
#include <QStringList>

#include "board_limits.h"
#include "global_variables.h"

namespace qlx {

// A pattern of "#" places, each with a one-character regular-expression filter.
class InputMask {
  public:
    InputMask(int places, const QString& characterFilter);
    // At most `places` characters of `text`, each kept only when it matches the filter.
    [[nodiscard]] QString apply(const QString& text) const;
    // Whether the mask keeps `text` whole: every character matches and it fits the places.
    [[nodiscard]] bool admits(const QString& text) const { return apply(text) == text; }
    [[nodiscard]] int places() const { return places_; }

  private:
    int places_;
    QString filter_;
};

const InputMask& maskFormatterTXATT();
const InputMask& maskFormatterOFFSET();
const InputMask& maskFormatterFMIN();
const InputMask& maskFormatterFMAX();

// A friendly-name character (at most kFriendlyNameLength of them) goes out on the wire as itself
// and cannot end a frame: printable Latin-1 other than "(" and ")".
bool friendlyNameCharacterAccepted(QChar character);

enum class ButtonColour { red, green, orangeAccent };

bool validateFloat(const QString& text, TextFieldOptions option);
bool validateNatural(const QString& text);
// True when a save has nothing to send: no edited value differs from the board's, or one of the
// typed values is not valid. Despite its name it answers "nothing to save", not "changes valid".
bool validateChanges();
ButtonColour setProgramButtomColor(bool flag);

}  // namespace qlx
