// Turns board values into the texts the pages show.
#include "shown_values.h"

#include "live_value.h"

namespace qlx {

QString shownVersion(const QString& version) {
    return version.startsWith(QLatin1Char('0')) ? version.mid(1) : version;
}

QString shownErrorSignal(integer sinalDeErro) {
    return sinalDeErro == enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
               ? QStringLiteral("Faixa máxima")
               : QStringLiteral("Faixa mínima");
}

LiveValueText liveValueText(const QString& value, const QString& unit) {
    LiveValueText result;
    result.error = value == kErroSensor || value == kForaDaFaixa;
    result.text = result.error ? value : value + unit;
    // The panel's initial " " stays a blank rather than a lone unit.
    if (result.text.size() < 2) {
        result.text = QStringLiteral(" ");
    }
    return result;
}

}  // namespace qlx
