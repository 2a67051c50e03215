// Declares how a verified write is told: one line per field on standard output, one line per
// kind of trouble on standard error, and the exit code.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "commands.h"
#include "config_profile.h"
#include "config_read.h"
#include "config_write.h"

namespace qlx::cli {

// One field as the lines show it: its value before and the value aimed at.
struct ShownChange {
    BoardField field;
    QString from;
    QString to;
};

// "PORT: Label: from -> to: outcome".
QString changeLine(const QString& port, const ShownChange& change, const QString& outcome);

// What stopped a write before it was done, if anything.
enum class WriteStop {
    none,
    interrupted,  // Ctrl+C
    timeLimit,    // --timeout
    portGone,     // the board's port went away (unplugged)
};

// Tells what became of each of `changes` and of any other field the verifying read found
// changed, and returns the board's exit code: 0 when every field reads back as aimed at, 3 when
// a field was refused or reads back different, 1 when the verifying read failed, the time
// limit stopped the write or the board's port went away, 130 when interrupted.
int reportWrite(const CommandRun& run, const QString& port, const QList<ShownChange>& changes,
                const ConfigWriteOutcome& outcome, WriteStop stop);

// Where a write comes from beyond the command line: the measurement check whose offset
// correction it is (empty for any other write), and where its history entry is told.
struct WriteFromCheck {
    QString checkUuid;
    history::RecordResult* recorded = nullptr;
};

// Writes `plan` to the connected board, reads every field back, records the write in the
// history (with `profile`, the file applied, if any) and tells each of `changes`; returns the
// board's exit code. Ctrl+C stops between fields from here on.
int writeAndReport(const CommandRun& run, const QString& port, const QList<ShownChange>& changes,
                   const ConfigSendPlan& plan, const ProfileOrigin& profile,
                   bool& catchingInterrupts, const WriteFromCheck& fromCheck = {});

// What a write does to one connected board, given its connection's read; returns the board's
// exit code. `catchingInterrupts` is shared by the boards of one command.
using BoardWrite =
    std::function<int(const QString& port, const ConfigRead& read, bool& catchingInterrupts)>;

// Connects each board the options choose in turn (with `freshBoardsToo`, a factory-fresh one,
// whose read is not plausible, counts as connected), writes it and closes it; the boards after
// an interrupted one are left as they are. Returns the worst exit code.
int writeEachBoard(const CommandRun& run, bool freshBoardsToo, const BoardWrite& writeOne);

}  // namespace qlx::cli
