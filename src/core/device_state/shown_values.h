// Declares how versions, the error signal and live values are shown to the user.
#pragma once

#include <QString>

#include "global_variables.h"

namespace qlx {

// A version as shown: without its first character when that is "0".
QString shownVersion(const QString& version);

// The error signal as the device page shows it: "Faixa máxima" for 1, "Faixa mínima" otherwise.
QString shownErrorSignal(integer sinalDeErro);

// A live value as the live-value panel shows it: the value followed by its unit, or the error
// word alone.
struct LiveValueText {
    QString text;
    bool error = false;  // "Erro Sensor" or "Fora da faixa": red, without unit
};
LiveValueText liveValueText(const QString& value, const QString& unit);

}  // namespace qlx
