// Declares how a command chooses its boards, connects to them and explains a refused port.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "arguments.h"
#include "config_read.h"
#include "serial_management.h"
#include "terminal.h"

namespace qlx::cli {

// Why a command found no board to work on.
QString noBoardFound();

// The ports a command works on: the one --port names, every board (--all) or the first board
// found, as the desktop tool takes it. Nothing, after a message, when no board is found.
std::optional<QStringList> chooseBoards(SerialManagement& link, const Invocation& invocation,
                                        Terminal& terminal);

// Opens the port and reads the board's configuration into a fresh device state, as the desktop
// tool connects. Empty when connected; otherwise why not, in one line naming the port (the port
// is then closed, and the exit code is kLinkFailure).
QString connectBoard(SerialManagement& link, const QString& port);

// connectBoard that also hands over the read (when one was made) in `read`. With
// `keepImplausible`, a board whose read was not plausible (a factory-fresh one) stays open and
// counts as connected; `read->plausible` tells which it was.
QString connectBoard(SerialManagement& link, const QString& port, ConfigRead& read,
                     bool keepImplausible);

// What a command does with one connected board, given its connection's read; returns the
// board's exit code.
using ConnectedBoard = std::function<int(const QString& port, const ConfigRead& read)>;
// What a command adds for a board it could not connect to, beside the line on standard error.
using UnconnectedBoard = std::function<void(const QString& port, const QString& problem)>;

// Connects each of `ports` in turn (`keepImplausible` as for connectBoard), hands it to `each`
// and closes it. A board that does not connect is told on standard error, handed to
// `unconnected` when given, and counts as kLinkFailure; after a board interrupted (kInterrupted)
// the boards after it are left as they are. Returns the worst exit code.
int forEachBoard(SerialManagement& link, Terminal& terminal, const QStringList& ports,
                 bool keepImplausible, const ConnectedBoard& each,
                 const UnconnectedBoard& unconnected = {});

// What the link says about a live-value request that failed, in words for the user.
QString liveValueFailureText(CommandFailure failure);

}  // namespace qlx::cli
