// The editing rules that change more than the value edited.
#include "editing_rules.h"

#include "field_validation.h"
#include "global_variables.h"
#include "sensor_ranges.h"
#include "value_codecs.h"

namespace qlx::state {

void changeEditedInputType(integer inputIndex) {
    // Stored first: neither call below is given the index, so the shared state must already hold
    // the new type when they run.
    deviceState().tipoDeEntradaEditado = inputIndex;
    updateIndicationOutputMaxMin(false);
    adjustMinimumAndMaximumRanges();
}

QList<BoardField> editProfileValues(const ConfigProfile& profile, bool withName) {
    DeviceState& s = deviceState();
    const FieldValues& values = profile.values;
    changeEditedInputType(values.get<integer>(BoardField::input));
    s.tipoDeSaidaEditado = values.get<integer>(BoardField::output);
    s.sinalDeErroEditado = values.get<integer>(BoardField::errorSignal);
    // The validator takes text, as a typed field delivers it, so each number of the profile is
    // written out before it is checked.
    s.offsetValido = validateFloat(shortestRealText(values.get<double>(BoardField::offset)),
                                   TextFieldOptions::offset);
    // Each range bound is checked against the other's last valid value, as typed: the order
    // that lets both through is the one a user would type them in.
    const QString minimum = shortestRealText(values.get<double>(BoardField::rangeMinimum));
    const QString maximum = shortestRealText(values.get<double>(BoardField::rangeMaximum));
    // Read after changeEditedInputType, so these are the bounds already moved inside the new
    // sensor's limits, not the ones from before the profile.
    const double minBefore = s.faixaMinimaEditada;
    const double maxBefore = s.faixaMaximaEditada;
    // Minimum first, then maximum first. The second order is tried only when the first refuses a
    // bound, and if it fails too, its flags are the ones that stay and are reported.
    for (const bool minimumFirst : {true, false}) {
        // Both attempts must start from the same pair; otherwise a bound changed in the first one
        // would influence the checks of the second.
        s.faixaMinimaEditada = minBefore;
        s.faixaMaximaEditada = maxBefore;
        if (minimumFirst) {
            s.faixaMinimaValida = validateFloat(minimum, TextFieldOptions::minRng);
            s.faixaMaximaValida = validateFloat(maximum, TextFieldOptions::maxRng);
        } else {
            s.faixaMaximaValida = validateFloat(maximum, TextFieldOptions::maxRng);
            s.faixaMinimaValida = validateFloat(minimum, TextFieldOptions::minRng);
        }
        if (s.faixaMinimaValida && s.faixaMaximaValida) {
            break;
        }
    }
    // The name is stored without a check, and without `withName` the edited name stays as it was.
    if (withName) {
        s.nomeAmigavelEditado = values.get<QString>(BoardField::name);
    }
    s.tempoDeAmostragemValido =
        validateNatural(QString::number(values.get<integer>(BoardField::samplingTime)));
    s.falhaNoEnvio = false;

    // Only checked fields can be listed, always in this order. The input type, the output type and
    // the error signal were stored unchecked, so they never appear here.
    QList<BoardField> refused;
    const std::pair<BoardField, bool> checks[] = {
        {BoardField::offset, s.offsetValido},
        {BoardField::rangeMinimum, s.faixaMinimaValida},
        {BoardField::rangeMaximum, s.faixaMaximaValida},
        {BoardField::samplingTime, s.tempoDeAmostragemValido},
    };
    for (const auto& [field, valid] : checks) {
        if (!valid) {
            refused.append(field);
        }
    }
    return refused;
}

}  // namespace qlx::state
