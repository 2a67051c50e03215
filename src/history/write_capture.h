// Declares how a save on the owner thread becomes a history entry: the board's values before it
// (as found) and after it (as left), and what became of each field sent.
#pragma once

#include <functional>

#include "config_save.h"
#include "history.h"

namespace qlx::history {

// The write a save made, from the device state before and after it and the save's outcome.
WriteRecord describeSave(const FieldValues& asFound, const IdentityTexts& identity,
                         const ConfigSendPlan& plan, const ConfigSaveOutcome& outcome,
                         const FieldValues& asLeft);

struct RecordedSave {
    ConfigSaveOutcome outcome{};
    RecordResult history;  // not kept, with no problem, when nothing was sent
};

// Runs `save` (which sends `plan` and takes its result into the device state) and records it
// with `recorder` (none: nothing is recorded) as written by `tool`. Runs on the thread that owns
// the device state; the board's work is never held back by the history.
RecordedSave recordedSave(WriteRecorder* recorder, const QString& tool, const ConfigSendPlan& plan,
                          const std::function<ConfigSaveOutcome()>& save);

// The line that says loudly that a write is not in the history.
QString notKeptWarning(const RecordResult& result);

}  // namespace qlx::history
