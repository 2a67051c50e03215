// What a board command answers besides its data: the link gives these, and the steps that take
// its replies into the device state read them.
#pragma once

#include <QString>

namespace qlx {

// What sendCommand answers for a failed command and for an acknowledged write.
inline const QString kCommandError = QStringLiteral("ERROR");
inline const QString kCommandSuccess = QStringLiteral("Success");

}  // namespace qlx
