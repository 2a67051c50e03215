#pragma once

#include <QString>
#include <QStringList>

#include "global_variables.h"

namespace qlx {

// A pattern of "#" places, each with a one-character regular-expression filter.
class InputMask {
  public:
    InputMask(int places, const QString& characterFilter);
    // At most `places` characters of `text`, each kept only when it matches the filter.
    [[nodiscard]] QString apply(const QString& text) const;
    [[nodiscard]] int places() const { return places_; }

  private:
    int places_;
    QString filter_;
};

const InputMask& maskFormatterTXATT();
const InputMask& maskFormatterOFFSET();
const InputMask& maskFormatterFMIN();
const InputMask& maskFormatterFMAX();

enum class ButtonColour { red, green, orangeAccent };

bool validateFloat(const QString& text, TextFieldOptions option);
bool validateNatural(const QString& text);
bool validateChanges();
ButtonColour setProgramButtomColor(bool flag);

}  // namespace qlx
