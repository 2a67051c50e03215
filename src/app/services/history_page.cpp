// Reads one page of a board's history.
#include "history_page.h"

namespace qlx::ui {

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
    page.more = page.writes.size() > request.size;
    if (page.more) {
        page.writes.removeLast();
    }
    for (history::StoredWrite& write : page.writes) {
        write.waiting = write.waiting && request.sendsToServer;
        write.simulated = request.simulated;
    }
    return page;
}

}  // namespace qlx::ui
