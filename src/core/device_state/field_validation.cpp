// Checks the typed configuration fields and tracks which edited values differ from the board.
#include "field_validation.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <string>

#include "board_limits.h"
#include "device_config_state.h"
#include "sensor_ranges.h"
#include "value_codecs.h"

namespace qlx {
namespace {

// Turns text typed into the configuration fields into edited values of the shared device state.
// The masks limit which characters a field keeps. validateFloat and validateNatural then parse the
// text, check it against limits and store the number only when it is accepted, so refused text
// leaves the last good value in place. validateChanges compares those edited values with the
// board's and reads the validity flags, and setProgramButtomColor turns its answer into a colour.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digits only; the value is capped so an overlong text cannot overflow.
std::optional<integer> parseDigits(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Clamping after each digit keeps the next step at 10000009 or less: "12345678" reaches
    // 1234567, is cut to 1000000, and ends at 1000000 again. The cap must stay above
    // kHighestSamplingTime, or an overlong text would be clamped into the accepted range.
    constexpr integer kCap = 1000000;
    integer value = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c)) {
            return std::nullopt;
        }
        value = std::min<integer>(value * 10 + (c.unicode() - u'0'), kCap);
    }
    return value;
}

const QString& realFieldFilter() {
    // The comma is let through because validateFloat turns it into a point before parsing.
    static const QString filter = QStringLiteral("[0-9]|[.]|[,]|[+]|[-]");
    return filter;
}

}  // namespace

InputMask::InputMask(int places, const QString& characterFilter)
    : places_(places), filter_(characterFilter) {}

QString InputMask::apply(const QString& text) const {
    const QRegularExpression place(QRegularExpression::anchoredPattern(filter_));
    QString kept;
    for (const QChar c : text) {
        // Places count the characters kept, not those typed: with two places and the digit filter,
        // "1a23" gives "12".
        if (kept.size() >= places_) {
            break;
        }
        if (place.match(QString(c)).hasMatch()) {
            kept.append(c);
        }
    }
    return kept;
}

const InputMask& maskFormatterTXATT() {
    static const InputMask mask(2, QStringLiteral("[0-9]"));
    return mask;
}

const InputMask& maskFormatterOFFSET() {
    static const InputMask mask(7, realFieldFilter());
    return mask;
}

const InputMask& maskFormatterFMIN() {
    static const InputMask mask(7, realFieldFilter());
    return mask;
}

const InputMask& maskFormatterFMAX() {
    static const InputMask mask(7, realFieldFilter());
    return mask;
}

bool friendlyNameCharacterAccepted(QChar character) {
    const char16_t code = character.unicode();
    const bool printableLatin1 = (code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF);
    return printableLatin1 && code != u'(' && code != u')';
}

bool validateFloat(const QString& text, TextFieldOptions option) {
    QString normalised = text;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> number = parsePlainDecimal(normalised);
    if (!number) {
        return false;
    }
    DeviceState& s = deviceState();
    switch (option) {
        case TextFieldOptions::offset:
            // An offset the board-read check would refuse must not be sent: once stored on the
            // board, every later connection would fail.
            if (*number < kLowestOffset || *number > kHighestOffset) {
                return false;
            }
            s.offsetEditado = *number;
            return true;
        case TextFieldOptions::minRng:
            // The helper stores both the flag and, when accepted, the value; the flag is read back
            // as the result.
            checkMinimumRange(*number);
            return s.faixaMinimaValida;
        case TextFieldOptions::maxRng: {
            // The maximum is checked against the edited minimum, so typing order matters. To move
            // 0 to 100 up to 200 to 300, the maximum goes first, since a minimum of 200 is refused
            // while the maximum is still 100.
            const bool valid =
                rangeMaximumAccepted(*number, s.faixaMinimaEditada, s.faixaMaximaPossivel);
            s.faixaMaximaValida = valid;
            if (valid) {
                s.faixaMaximaEditada = *number;
            }
            return valid;
        }
    }
    return false;
}

bool validateNatural(const QString& text) {
    const std::optional<integer> number = parseDigits(text);
    // parseDigits takes no sign, so "-5" and "+5" are refused here just like an empty text.
    if (!number || *number < kLowestSamplingTime || *number > kHighestSamplingTime) {
        return false;
    }
    deviceState().tempoDeAmostragemEditado = *number;
    return true;
}

bool validateChanges() {
    const DeviceState& s = deviceState();
    // Reals compare numerically, so a NaN on either side counts as a change.
    const bool unchanged = state::differingFields(s).isEmpty();
    if (unchanged) {
        return true;
    }
    const bool allValid =
        s.offsetValido && s.faixaMinimaValida && s.faixaMaximaValida && s.tempoDeAmostragemValido;
    return !allValid;
}

// A true flag gives red without looking at the state. Orange needs a differing field and all four
// validity flags set; green also covers edits held back by an invalid field.
ButtonColour setProgramButtomColor(bool flag) {
    if (flag) {
        return ButtonColour::red;
    }
    return validateChanges() ? ButtonColour::green : ButtonColour::orangeAccent;
}

}  // namespace qlx
