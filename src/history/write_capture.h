// Declares how a verified write becomes a history entry: the configuration as found and as left,
// and what became of each field sent, from the write's one outcome value.
#pragma once

#include "config_profile.h"
#include "config_write.h"
#include "history.h"

namespace qlx::history {

// Who wrote: the tool, and the profile applied (an empty file name: typed values).
struct WriteSource {
    QString tool;
    ProfileOrigin profile;
    // The measurement check an offset correction came from (WriteRecord::checkUuid); empty for
    // any other write.
    QString checkUuid = {};
    // Who wrote, for which work order and why (WriteRecord's); empty: not given.
    QString operatorName = {};
    QString workOrder = {};
    QString reason = {};
};

// The write `outcome` tells of, to the board that reported `identity`: every field planned, one
// not sent marked so. As found is what the board held, as left what the verifying read found
// (without one, what the board was left holding as far as its acknowledgements tell), each
// with the board's own digits as its wire text and rounded as shown.
WriteRecord describeWrite(const ConfigWriteOutcome& outcome, const IdentityTexts& identity,
                          const ProfileOrigin& profile);

// Records the write `outcome` tells of with `recorder` (none: nothing is recorded), stamped as
// written by `source` now. A write that sent nothing (a board that held the values already, or
// a stop before the first field) is not recorded. Runs on the thread that owns the history's local
// connection; the board's work is never held back by the history.
RecordResult recordWrite(WriteRecorder* recorder, const WriteSource& source,
                         const ConfigWriteOutcome& outcome, const IdentityTexts& identity);

// The line that says loudly that a write is not in the history: where it waits to be taken in,
// or that it is not kept at all.
QString notKeptWarning(const RecordResult& result);

}  // namespace qlx::history
