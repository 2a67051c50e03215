// Tells boards apart by their serial number.
#include "board_identity.h"

namespace qlx {

namespace {

// Two readings count as one board only when the serial number is usable and equal in both.
constexpr int kSerialNumberLength = 14;

}  // namespace

bool isUsableSerialNumber(const QString& serialNumber) {
    return serialNumber.size() == kSerialNumberLength && !serialNumber.trimmed().isEmpty() &&
           serialNumber != QStringLiteral("ERROR");
}

bool isSameBoard(const QString& serialNumberBefore, const QString& serialNumberNow) {
    // Testing one side is enough, since equality extends the result to the other.
    return isUsableSerialNumber(serialNumberBefore) && serialNumberBefore == serialNumberNow;
}

}  // namespace qlx
