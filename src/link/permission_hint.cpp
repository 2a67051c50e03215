// The advice shown to a user who may not open the board's port.
#include "permission_hint.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#endif

namespace qlx {

PermissionAdvice permissionAdvice(const std::optional<DeviceAccess>& access) {
    // Root is ruled out by number as well as by name, so gid 0 fails even under another name. A
    // node of group dialout, gid 20, passes with mode 0660 but fails with 0640, which lacks group
    // write.
    const bool usefulGroup = access.has_value() && access->groupId != 0 &&
                             !access->groupName.isEmpty() &&
                             access->groupName != QStringLiteral("root") && access->groupCanRead &&
                             access->groupCanWrite;
    return usefulGroup ? PermissionAdvice::joinGroup : PermissionAdvice::installUdevRule;
}

QString permissionHintText(const QString& devicePath, const std::optional<DeviceAccess>& access) {
    // joinGroup implies that access holds a value, so the dereference below needs no check of its
    // own.
    if (permissionAdvice(access) == PermissionAdvice::joinGroup) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not
        // replaced.
        return QStringLiteral(
                   "Sem permissão para abrir %1: adicione seu usuário ao grupo \"%2\" com "
                   "\"sudo usermod -aG %2 $USER\" e entre novamente na sessão.")
            .arg(devicePath, access->groupName);
    }
    return QStringLiteral(
               "Sem permissão para abrir %1. Instale o pacote qlx4200-toolkit: a regra do udev "
               "que ele instala dá acesso à porta da placa ao usuário da sessão. Numa compilação "
               "a partir do código-fonte, instale a regra com \"sudo install -m 644 "
               "packaging/70-qlx4200.rules /etc/udev/rules.d/ && sudo udevadm control "
               "--reload-rules\". Depois desconecte e reconecte a placa.")
        .arg(devicePath);
}

QString permissionHintText(const QString& devicePath) {
    return permissionHintText(devicePath, deviceAccess(devicePath));
}

std::optional<DeviceAccess> deviceAccess(const QString& devicePath) {
#ifdef Q_OS_UNIX
    struct stat info {};
    // stat() follows symbolic links, so a linked name yields the group and mode of the node it
    // points to.
    if (devicePath.isEmpty() || ::stat(devicePath.toLocal8Bit().constData(), &info) != 0) {
        return std::nullopt;
    }
    DeviceAccess access;
    access.groupId = info.st_gid;
    // A gid without a group entry gives null; the name then stays empty, which permissionAdvice()
    // answers with the udev rule.
    if (const struct group* owner = ::getgrgid(info.st_gid)) {
        access.groupName = QString::fromLocal8Bit(owner->gr_name);
    }
    access.groupCanRead = (info.st_mode & S_IRGRP) != 0;
    access.groupCanWrite = (info.st_mode & S_IWGRP) != 0;
    return access;
#else
    Q_UNUSED(devicePath);
    return std::nullopt;
#endif
}

}  // namespace qlx
