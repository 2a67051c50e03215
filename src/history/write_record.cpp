// Stamps a write with this process's station, user and tool.
#include "write_record.h"

#include <QSysInfo>

#include "qlx_version.h"

namespace qlx::history {

void stampWrite(WriteRecord& record, const QString& tool) {
    record.time = QDateTime::currentDateTimeUtc();
    record.station = QSysInfo::machineHostName();
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        record.user = qEnvironmentVariable(name);
        if (!record.user.isEmpty()) {
            break;
        }
    }
    record.tool = tool;
    record.toolVersion = QStringLiteral(QLX_VERSION);
}

}  // namespace qlx::history
