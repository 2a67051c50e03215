// Stamps a write with this process's station, user and tool.
#include "write_record.h"

#include <QSysInfo>

#include "qlx_version.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace qlx::history {

// Fills in only the time, station, user, tool and tool version; the board, the configurations and
// the fields stay as the caller left them.
void stampWrite(WriteRecord& record, const QString& tool) {
    record.time = QDateTime::currentDateTimeUtc();
    record.station = QSysInfo::machineHostName();
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        record.user = qEnvironmentVariable(name);
        if (!record.user.isEmpty()) {
            break;
        }
    }
#ifndef _WIN32
    if (record.user.isEmpty()) {
        // Looks up the effective user's account when none of the three variables holds text;
        // without an entry the user stays empty.
        if (const passwd* entry = getpwuid(geteuid())) {
            record.user = QString::fromLocal8Bit(entry->pw_name);
        }
    }
#endif
    record.tool = tool;
    record.toolVersion = QStringLiteral(QLX_VERSION);
}

}  // namespace qlx::history
