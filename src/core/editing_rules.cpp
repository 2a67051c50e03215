// The editing rules that change more than the value edited.
#include "editing_rules.h"

#include "global_variables.h"
#include "sensor_ranges.h"

namespace qlx::state {

void changeEditedInputType(integer inputIndex) {
    deviceState().tipoDeEntradaEditado = inputIndex;
    updateIndicationOutputMaxMin(false);
    adjustMinimumAndMaximumRanges();
}

}  // namespace qlx::state
