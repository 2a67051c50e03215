// Declares what write was asked to change and how those options are checked and applied.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "arguments.h"
#include "global_variables.h"

namespace qlx::cli {

// What `write` was asked to change, as typed, with the types already resolved.
struct WriteRequest {
    std::optional<integer> input;
    std::optional<integer> output;
    std::optional<integer> errorSignal;  // index of ListaIndicesDeSinalDeErro
    std::optional<QString> offset;
    std::optional<QString> rangeMinimum;
    std::optional<QString> rangeMaximum;
    std::optional<QString> name;
    std::optional<QString> samplingTime;
    bool dryRun = false;
};

struct CheckedRequest {
    WriteRequest request;
    QStringList problems;  // one line each; empty when the request may go ahead
};

// The checks that need no board: type names, the error signal, and what the configuration
// page's fields let through (the input masks and the name's characters and length).
CheckedRequest checkWriteArguments(const Invocation& invocation);

// Puts the request into the edited values as the configuration page does when the user makes
// the same choices and typing, against the board values just read (a new input type first,
// moving the range into its limits). Returns why each refused value was refused; empty when all
// are valid.
QStringList applyToEditedValues(const WriteRequest& request);

}  // namespace qlx::cli
