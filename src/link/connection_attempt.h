// Declares one attempt to find, open and read a board, and its outcome, on the wire only: the
// read's values come back decoded and judged, for the owner of the device state to apply
// (state::applyConfigRead).
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "board_enums.h"
#include "config_read.h"

namespace qlx {

class LinkJob;
class SerialManagement;

enum class ConnectionOutcome {
    noBoard,           // no port carries the board's manufacturer string
    configReadFailed,  // the port was found, but the configuration was not read or not valid
    connected,         // the configuration was read and is valid; the port stays open
};

struct ConnectionAttempt {
    ConnectionOutcome outcome = ConnectionOutcome::noBoard;
    QString port;                    // the port tried; empty when none was found
    std::optional<ConfigRead> read;  // the configuration read, once a port was found
};

// The value of estadoDaConexao for an outcome: 0 no board, 1 read failed, 2 connected.
integer estadoDaConexaoFor(ConnectionOutcome outcome);

// Optional hooks of an attempt, and how far it goes with a board that does not answer.
struct ConnectionSteps {
    std::function<void()> beforeOpen;            // a port was found and is about to be opened
    std::function<void(int)> configCommandDone;  // how many configuration commands are done
    // A board that does not answer the first command (after its attempts) is let go at once,
    // without the other commands: bench mode's, where the next board waits in line. Otherwise
    // every command is sent with its attempts.
    bool giveUpWhenFirstCommandUnanswered = false;
};

// The configuration commands a connection attempt sends, in order.
inline constexpr int kConnectionCommandCount =
    static_cast<int>(kBoardFieldCount + kIdentityFieldCount);

// Where a connection attempt on a SerialLink is, as its progress reports it: the commands done,
// and the command (1 to kConnectionCommandCount) and its attempt (1 to kCommandAttempts) on the
// wire now; 0 for both before the first and after the last.
struct ConnectionProgress {
    int commandsDone = 0;
    int command = 0;
    int attempt = 0;
};
// Packs and unpacks a ConnectionProgress into the one number a link's progress carries; a plain
// count of commands done unpacks as itself.
int packConnectionProgress(const ConnectionProgress& progress);
ConnectionProgress unpackConnectionProgress(int packed);

namespace wire {

// One attempt to connect: searchPorts; when a board's port is listed, setPort and openPort with
// the first, read and judge the configuration, and closePort when it is not plausible.
ConnectionAttempt attemptConnection(SerialManagement& link, const ConnectionSteps& steps = {});

// The same attempt as a job of a SerialLink: waits `waitBeforeOpenMs` between finding the port
// and opening it, and reports each configuration command done and each attempt started.
ConnectionAttempt attemptConnection(LinkJob& job, int waitBeforeOpenMs = 0,
                                    bool giveUpWhenFirstCommandUnanswered = false);

}  // namespace wire

}  // namespace qlx
