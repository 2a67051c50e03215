// The demo board's set-up in the device state, for the programs that time its hot paths.
#pragma once

#include "global_variables.h"
#include "sensor_ranges.h"

namespace qlx::bench {

// K thermocouple, 4...20 mA, range 0 to 100 °C.
inline void configureDemoBoard() {
    resetDeviceState();
    auto& s = deviceState();
    s.tipoDeEntradaPLACA = 3;
    s.tipoDeSaidaPLACA = 0;
    s.faixaMinimaPLACA = 0.0;
    s.faixaMaximaPLACA = 100.0;
    setIndicationUnity();
    updateIndicationOutputMaxMin(true);
    updateRetransmissionOutputMaxMin();
    updateIntervaloGraficoRetransmissao();
}

}  // namespace qlx::bench
