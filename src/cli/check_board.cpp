// Takes the check's board, live values and offset correction from the device state.
#include "check_board.h"

#include <QDateTime>

#include "board_session.h"
#include "config_fields.h"
#include "device_config_state.h"
#include "exit_codes.h"
#include "field_validation.h"
#include "global_variables.h"
#include "polling_session.h"
#include "sensor_ranges.h"
#include "shown_values.h"
#include "write_report.h"
#include "write_request.h"

namespace qlx::cli {

// Stands between the check and the global device state, so that the check handles plain values
// only. One function copies the connected board's identity, configuration and scaling, one makes a
// single polling tick, and one sends an offset through the common write path. They need a
// connected board whose configuration has been read. The copy does not follow later changes: after
// a write, the offset now held comes back in OffsetWrite.
BoardForCheck boardForCheck() {
    const DeviceState& state = deviceState();
    BoardForCheck board;
    board.serialNumber = state.numeroSerialPLACA.trimmed();
    board.hardwareVersion = shownVersion(state.versaoDeHardwarePLACA.trimmed());
    board.firmwareVersion = shownVersion(state.versaoDeFirmwarePLACA.trimmed());
    board.configuration = state::boardConfiguration(state);
    const SensorInfo sensor = sensorInfo(state.tipoDeEntradaPLACA);
    const OutputScaling scaling = boardOutputScaling();
    board.unit = sensor.unit;
    board.outputUnit = retransmissionUnit(scaling.outputIndex);
    board.rangeMinimum = scaling.rangeMinimum;
    board.rangeMaximum = scaling.rangeMaximum;
    board.outputAtMinimum = scaling.outputAtMinimum;
    board.outputAtMaximum = scaling.outputAtMaximum;
    board.offset = state.offsetPLACA;
    board.sensorLowest = static_cast<double>(sensor.lowest);
    board.sensorHighest = static_cast<double>(sensor.highest);
    return board;
}

LiveValueTick pollLiveValue(const CommandRun& run) {
    run.setup.beforeTick();
    LiveValueTick tick;
    switch (runPollingTick(run.link, QDateTime::currentDateTime())) {
        case TickOutcome::connectionLost:
            tick.kind = LiveValueTick::Kind::lost;
            tick.problem = liveValueFailureText(run.link.lastCommandFailure());
            break;
        // The tick keeps its initial kind, `nothing`, so a dropped reply counts neither as a
        // sample nor as a lost link.
        case TickOutcome::dropped:
            break;
        case TickOutcome::processed:
            tick.kind = LiveValueTick::Kind::sample;
            tick.indication = deviceState().receivedData.value();
            tick.retransmission = deviceState().transmissionData.value();
            break;
    }
    return tick;
}

OffsetWrite writeOffsetCorrection(const CommandRun& run, const QString& port, const QString& offset,
                                  const QString& checkUuid) {
    OffsetWrite written;
    WriteRequest request;
    request.offset = offset;
    // Puts the typed offset among the edited values; a refused one returns before writeAndReport
    // is reached.
    const QStringList problems = applyToEditedValues(request);
    if (!problems.isEmpty()) {
        for (const QString& problem : problems) {
            run.terminal.problem(port + QStringLiteral(": ") + problem);
        }
        written.exitCode = kInvalidArguments;
        return written;
    }
    QList<ShownChange> changes;
    // The old and new texts are captured before the save, because the save reads the board back
    // into the state that they come from.
    for (const BoardField field : differingFields()) {
        changes.append({field, boardText(field), editedText(field)});
    }
    bool catchingInterrupts = true;  // the check caught them when it started
    history::RecordResult recorded;
    written.exitCode = writeAndReport(run, port, changes, state::planConfigSave(), {},
                                      catchingInterrupts, {checkUuid, &recorded});
    // The uuid is passed on only for a record that was kept, so the check cannot refer to an entry
    // the history lacks.
    written.writeUuid = recorded.kept ? recorded.writeUuid : QString();
    // Taken whatever the exit code, so after a failed write too this is the offset in the device
    // state, not the one requested.
    written.offsetAfter = deviceState().offsetPLACA;
    return written;
}

}  // namespace qlx::cli
