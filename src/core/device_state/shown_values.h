// Declares how versions, the error signal and live values are shown to the user.
#pragma once

#include <QString>
#include <optional>

#include "board_fields.h"
#include "global_variables.h"

namespace qlx {

// A version as shown: without its first character when that is "0".
QString shownVersion(const QString& version);

// The error signal as the device page shows it: "Faixa máxima" for 1, "Faixa mínima" otherwise.
QString shownErrorSignal(integer sinalDeErro);

// A type field's value by its name in the catalogue (listaNomesDeSensores for the input,
// listaNomesDeSaidas for the output); nullopt outside it, as after a read that was not plausible.
std::optional<QString> typeName(BoardField field, integer index);

// What the command line shows differently from the desktop tool, which the history follows.
struct FieldTextForm {
    bool typeLetter = false;  // a type followed by the letter it goes out as: "Termopar tipo K (D)"
    bool quotedName = false;  // the name in quotes, so a blank or empty one shows in a line
};

// A field's value as the desktop tool shows it: the type's name (its number outside the
// catalogue), the shortest real, the error signal's text, the name, the update rate in seconds;
// `form` adds what the command line shows.
QString shownFieldText(BoardField field, const FieldValue& value, FieldTextForm form = {});

// A live value as the live-value panel shows it: the value followed by its unit, or the error
// word alone.
struct LiveValueText {
    QString text;
    bool error = false;  // "Erro Sensor" or "Fora da faixa": red, without unit
};
LiveValueText liveValueText(const QString& value, const QString& unit);

}  // namespace qlx
