// Declares what the check command takes from the connected board through the device state: the
// board as the check needs it, one live value per polling tick, and the offset correction's
// write. Plain values only, so the check's own files stay apart from the device state.
#pragma once

#include <QString>

#include "board_fields.h"
#include "commands.h"

namespace qlx::cli {

// The connected board as its configuration read left the device state.
struct BoardForCheck {
    QString serialNumber;
    QString hardwareVersion;  // as shown, without a leading "0"
    QString firmwareVersion;
    FieldValues configuration;
    QString unit;        // the indication's
    QString outputUnit;  // "mA" or "V"
    double rangeMinimum = 0.0;
    double rangeMaximum = 0.0;
    double outputAtMinimum = 0.0;
    double outputAtMaximum = 0.0;
    double offset = 0.0;
    double sensorLowest = 0.0;  // the input type's permitted range
    double sensorHighest = 0.0;
};
BoardForCheck boardForCheck();

// What one polling tick gave: a decoded live value, nothing new (a reply the sampling time
// drops), or the link lost with why.
struct LiveValueTick {
    enum class Kind { sample, nothing, lost } kind = Kind::nothing;
    QString indication;  // the panel's texts: a number, "Fora da faixa" or "Erro Sensor"
    QString retransmission;
    QString problem;  // for lost
};
// One polling tick as watch makes it, with the simulated board's clock moved on before it.
LiveValueTick pollLiveValue(const CommandRun& run);

// What became of the offset correction's write.
struct OffsetWrite {
    int exitCode = 0;          // as write --offset: 0 written and verified
    QString writeUuid;         // the history's entry of the write; empty when none was kept
    double offsetAfter = 0.0;  // what the board holds once read back
};
// Writes `offset` (as typed) through the verified save of write --offset, recorded in the
// history as coming from the check `checkUuid`, and tells each field as write does.
OffsetWrite writeOffsetCorrection(const CommandRun& run, const QString& port, const QString& offset,
                                  const QString& checkUuid);

}  // namespace qlx::cli
