// Declares how two connections are told to be to the same board: by its serial number.
#pragma once

#include <QString>

namespace qlx {

// A serial number that names a board: 14 characters, not blank and not "ERROR".
bool isUsableSerialNumber(const QString& serialNumber);

// Whether the board read now is the board read before. An unusable serial number on either side
// counts as another board, so a recording never goes on with a board it cannot vouch for.
bool isSameBoard(const QString& serialNumberBefore, const QString& serialNumberNow);

}  // namespace qlx
