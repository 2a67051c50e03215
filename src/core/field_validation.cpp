/*
 * Provides the entry masks as shared objects: each is a function-local static, built on the first
 * call and handed out by const reference, so it lives to the end of the program and callers can
 * keep the reference. A mask's number of places bounds the length of what apply returns.
 */
#include "field_validation.h"

namespace qlx {

// TODO: fill in.
InputMask::InputMask(int places, const QString& characterFilter)
    : places_(places), filter_(characterFilter) {}
QString InputMask::apply(const QString& text) const { return text.left(places_); }
const InputMask& maskFormatterTXATT() {
    static const InputMask m(2, "[0-9]");
    return m;
}
const InputMask& maskFormatterOFFSET() {
    static const InputMask m(7, "[0-9]|[.]|[,]|[+]|[-]");
    return m;
}
const InputMask& maskFormatterFMIN() {
    static const InputMask m(7, "[0-9]|[.]|[,]|[+]|[-]");
    return m;
}
const InputMask& maskFormatterFMAX() {
    static const InputMask m(7, "[0-9]|[.]|[,]|[+]|[-]");
    return m;
}
bool validateFloat(const QString&, TextFieldOptions) { return false; }
bool validateNatural(const QString&) { return false; }
bool validateChanges() { return true; }
ButtonColour setProgramButtomColor(bool) { return ButtonColour::green; }

}  // namespace qlx
