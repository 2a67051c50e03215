// Reads one page of a board's history.
#include "history_page.h"

#include "history_check_rows.h"
#include "stored_check.h"

namespace qlx::ui {

// Builds a page from two reads on the same connection: first the writes, limited by count, then
// the checks, cut to the time span those writes cover. The second step depends on the first, since
// the oldest write kept sets where the checks end. A failure in either read leaves the problem
// text with no writes and no checks.
HistoryPage readHistoryPage(LocalRead& local, const HistoryPageRequest& request) {
    HistoryPage page;
    if (!local.problem.isEmpty()) {
        page.problem = local.problem;
        return page;
    }
    history::HistoryFilter filter;
    filter.serialNumber = request.serialNumber;
    filter.olderThan = request.olderThan;
    filter.limit = request.size + 1;  // one more tells whether older writes follow
    page.writes = local.database.writes(filter, &page.problem);
    if (!page.problem.isEmpty()) {
        page.writes.clear();
        return page;
    }
    // With a size of 50 the read asks for 51: 51 rows mean another page and the extra one is
    // dropped, 50 or fewer mean the last page.
    page.more = page.writes.size() > request.size;
    if (page.more) {
        page.writes.removeLast();
    }
    for (history::StoredWrite& write : page.writes) {
        write.waiting = write.waiting && request.sendsToServer;
        write.simulated = request.simulated;
    }
    // A board's checks are few: read whole, the page keeps those of its span.
    history::HistoryFilter checks;
    checks.serialNumber = request.serialNumber;
    QList<history::StoredCheck> all = local.database.checks(checks, &page.problem);
    if (!page.problem.isEmpty()) {
        page.writes.clear();
        page.more = false;
        return page;
    }
    if (page.more && !page.writes.isEmpty()) {
        page.checksFrom = page.writes.last().record.time;
    }
    for (const history::StoredCheck& stored : all) {
        const MeasurementCheck& c = stored.check;
        // The span is half open: a check started exactly at checksFrom belongs here, one at
        // checksBefore does not, so neighbouring pages do not repeat it.
        if ((request.checksBefore.isValid() && c.started >= request.checksBefore) ||
            (page.checksFrom.isValid() && c.started < page.checksFrom)) {
            continue;
        }
        page.checks.append({c.started, checkStageText(c.stage), checkVerdictText(c),
                            history::passedPointsText(c), c.station, c.user, c.toolVersion,
                            c.operatorName, c.workOrder});
    }
    return page;
}

}  // namespace qlx::ui
