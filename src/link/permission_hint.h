// The advice shown to a user who may not open the board's port.
#pragma once

#include <QString>
#include <optional>

namespace qlx {

// Who may use a device node: its owning group and the group's permission bits.
struct DeviceAccess {
    unsigned groupId = 0;
    QString groupName;
    bool groupCanRead = false;
    bool groupCanWrite = false;
};

// What to tell a user who may not open the board's port.
enum class PermissionAdvice {
    // Join the group that owns the port (a normal serial-port group such as dialout).
    joinGroup,
    // Install the udev rule that gives the logged-in user the port: joining the owner group
    // would not help (no read-write access for it) or would be dangerous (root).
    installUdevRule,
};

// Joining the group is advised only when it is a known group other than root that may read and
// write the device; everything else, an unknown owner included, points to the udev rule.
PermissionAdvice permissionAdvice(const std::optional<DeviceAccess>& access);

// The Portuguese line shown to a user who may not open `devicePath`, given who may use it.
QString permissionHintText(const QString& devicePath, const std::optional<DeviceAccess>& access);

// The same line for the device node as it is now.
QString permissionHintText(const QString& devicePath);

// The device node's group and group bits; nothing when it cannot be read (or off Unix).
std::optional<DeviceAccess> deviceAccess(const QString& devicePath);

}  // namespace qlx
