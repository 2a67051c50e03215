// Declares one attempt to find, open and read a board, and its outcome.
#pragma once

#include <QString>
#include <functional>

#include "config_transfer.h"
#include "global_variables.h"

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
    QString port;  // the port tried; empty when none was found
};

// The value of estadoDaConexao for an outcome: 0 no board, 1 read failed, 2 connected.
integer estadoDaConexaoFor(ConnectionOutcome outcome);

// Optional hooks of an attempt.
struct ConnectionSteps {
    std::function<void()> beforeOpen;            // a port was found and is about to be opened
    std::function<void(int)> configCommandDone;  // how many configuration commands are done
    // Applies the replies of the read to the device state; applyConfigReplies when empty.
    std::function<bool(const ConfigReadReplies&)> applyConfig;
};

// One attempt to connect: searchPorts; when a board's port is listed, setPort and openPort with
// the first, read the configuration, and closePort when the read fails.
ConnectionAttempt attemptConnection(SerialManagement& link, const ConnectionSteps& steps = {});

// The same attempt as a job of a SerialLink: waits `waitBeforeOpenMs` between finding the port
// and opening it, reports each configuration command done, and applies the read on the thread
// that owns the device state.
ConnectionAttempt attemptConnection(LinkJob& job, int waitBeforeOpenMs = 0);

}  // namespace qlx
