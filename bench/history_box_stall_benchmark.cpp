// The longest stall of the window's event loop while the history box opens on a long history:
// the largest gap between the callbacks of a 10 ms timer, from "Histórico" until the box shows
// its first page (and, with a server configured, how many entries wait for it), then while the
// table is scrolled to its end twice. The history of N entries (one per write, a tenth of them
// the connected board's, the newest tenth not yet on the server) is made once in big
// transactions and kept for the next runs.
//   history_box_stall_benchmark [entries] [runs] [file] | grep ^stall:
//   (defaults: 1000000, 5, qlx-history-box-<entries>.sqlite in the temporary folder)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "global_variables.h"
#include "history_database.h"
#include "history_dialog.h"
#include "history_texts.h"
#include "home_page.h"
#include "in_process_backend.h"
#include "my_app.h"
#include "navigator.h"
#include "simulated_board.h"

namespace {

namespace history = qlx::history;

// An address where nothing listens: the sender keeps finding the server away.
const QString kUnreachableServer = QStringLiteral("postgresql://bancada@127.0.0.1:1/historico");

// The gaps between the callbacks of a 10 ms timer since start().
class StallMeter {
  public:
    // A coarse timer may drift from its interval, which would blur gaps of a few milliseconds, so
    // the timer is precise. The callback captures this, so the meter has to stay at one address;
    // the connection ends with timer_.
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
    }
    // The clock starts at zero together with lastNs_, so the first gap runs from this call and not
    // from the first callback.
    void start() {
        clock_.start();
        lastNs_ = 0;
        longestNs_ = 0;
        timer_.start();
    }
    void stop() {
        note();  // the stretch since the last callback counts too
        timer_.stop();
    }
    // An idle loop reads about 10 ms here, not 0, because the timer's own interval is part of each
    // gap.
    [[nodiscard]] double longestMs() const { return static_cast<double>(longestNs_) / 1e6; }
    // The clock keeps running after stop(), so this has to be read right after it.
    [[nodiscard]] double elapsedMs() const {
        return static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    }

  private:
    // Callbacks at 10, 20 and 75 ms give gaps of 10, 10 and 55 ms, so longestNs_ ends at 55 ms. A
    // blocked loop delays the callback, and the block shows up as one long gap.
    void note() {
        const qint64 now = clock_.nsecsElapsed();
        longestNs_ = std::max(longestNs_, now - lastNs_);
        lastNs_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

// Keeps the event loop turning until done() holds or limitMs has passed. The limit is looked at
// between rounds of events, so one slow handler can overrun it. The last done() call lets a
// condition met in the final round still count. With a condition that is never true it serves as a
// pause during which events are still handled.
bool runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return done();
}

// Sorts its own copy, so the caller's order stays. Needs at least one value, which run() ensures
// by refusing fewer than one run. For 12, 30, 18 and 20 the middle pair is 18 and 20, giving 19.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool runSql(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (!query.exec(statement)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(statement),
                     qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// One write made by HistoryDatabase is the pattern; the rest are copies of it made by SQL in
// transactions of 100000 writes: every tenth is `serial`'s, the newest tenth waits.
bool makeHistory(const QString& path, const QString& serial, qint64 entries) {
    // Starts from nothing: the file already at this path is deleted, also when it was named on the
    // command line.
    QFile::remove(path);
    {
        history::HistoryDatabase db;
        if (const QString problem = db.openLocal(path); !problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return false;
        }
        history::WriteRecord write;
        write.time = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        write.station = QStringLiteral("bancada-1");
        write.user = QStringLiteral("ana");
        write.tool = QStringLiteral("qlx4200-toolkit");
        write.toolVersion = QStringLiteral("1.0");
        write.board = {serial, QStringLiteral("0102"), QStringLiteral("0304")};
        qlx::FieldValues found;
        found[qlx::BoardField::offset] = 0.5;
        found[qlx::BoardField::name] = QStringLiteral("Forno");
        qlx::FieldValues left = found;
        left[qlx::BoardField::offset] = 1.25;
        write.asFound = history::configurationTexts(found);
        write.asLeft = history::configurationTexts(left);
        // The pattern write has a single field, so it makes a single row in history_entries. The
        // copies below and the count in countWrites() both rest on one entry per write.
        history::FieldWrite offset;
        offset.field = qlx::BoardField::offset;
        offset.before = history::valueTexts(qlx::BoardField::offset, 0.5);
        offset.sent = history::valueTexts(qlx::BoardField::offset, 1.25);
        offset.acknowledged = true;
        offset.readBack = offset.sent;
        offset.verified = true;
        write.fields = {offset};
        if (const QString problem = db.record(write); !problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return false;
        }
    }
    const QString connection = QStringLiteral("history-box-fill");
    bool made = true;
    {
        // The inner block destroys the QSqlDatabase and its queries before removeDatabase(), which
        // must not be called while the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        made = db.open() && runSql(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        const qint64 batch = 100000;
        // The pattern counts as the first write, so the copies are numbered 1 to entries - 1. For
        // 1000000 entries that is ten batches, the last being [900001, 1000000), and 999999
        // copies. A failed batch ends the loop through made.
        for (qint64 from = 1; made && from < entries; from += batch) {
            const qint64 to = std::min(entries, from + batch);  // writes [from, to)
            // A recursive query that yields the numbers from, from + 1 and so on up to to - 1: 1
            // and 4 give 1, 2, 3. The loop condition keeps from below to, so the first number
            // always belongs to the batch.
            const QString numbers =
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n "
                    "WHERE i + 1 < %2) ")
                    .arg(from)
                    .arg(to);
            // Both inserts share a transaction, so no committed batch has writes without their
            // entries; 'w-' || i links the two. Copy i is dated i minutes after the start of 2024.
            // For 1000000 entries, those from 900000 on get sent = 0, which is 100000 waiting
            // writes. The %04d of SQL's printf also looks like a place marker to QString::arg; it
            // survives because the two arguments go to the lower markers %1 and %2.
            made = db.transaction() &&
                   runSql(db,
                          QStringLiteral(
                              "INSERT INTO history_writes (uuid, written_at, station, os_user, "
                              "tool, tool_version, serial_number, hardware_version, "
                              "firmware_version, profile_name, profile_sha256, as_found, as_left, "
                              "sent) %1 SELECT 'w-' || i, strftime('%Y-%m-%dT%H:%M:%fZ', "
                              "'2024-01-01', '+' || (i * 60) || ' seconds'), p.station, p.os_user, "
                              "p.tool, p.tool_version, CASE WHEN i % 10 = 0 THEN p.serial_number "
                              "ELSE 'KV42000000' || printf('%04d', i % 10) END, "
                              "p.hardware_version, p.firmware_version, '', '', p.as_found, "
                              "p.as_left, CASE WHEN i >= %2 THEN 0 ELSE 1 END FROM n, "
                              "history_writes p WHERE p.id = 1")
                              .arg(numbers)
                              .arg(entries - entries / 10)) &&
                   runSql(db, QStringLiteral(
                                  "INSERT INTO history_entries (uuid, write_uuid, position, field, "
                                  "before_wire, before_shown, sent_wire, sent_shown, acknowledged, "
                                  "read_back_wire, read_back_shown, verified, not_sent) %1 SELECT "
                                  "'e-' || i, 'w-' || i, 0, p.field, p.before_wire, "
                                  "p.before_shown, p.sent_wire, p.sent_shown, p.acknowledged, "
                                  "p.read_back_wire, p.read_back_shown, p.verified, p.not_sent "
                                  "FROM n, history_entries p WHERE p.id = 1")
                                  .arg(numbers)) &&
                   db.commit();
        }
        // The pattern is the oldest write, so it belongs to the sent part; exactly entries / 10
        // writes are left waiting.
        made =
            made && runSql(db, QStringLiteral("UPDATE history_writes SET sent = 1 WHERE id = 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return made;
}

// Counts entries, which equals writes in a history made here. A file that cannot be opened or has
// no such table gives 0, which never matches a permitted size, so run() makes the history anew.
qint64 countWrites(const QString& path) {
    const QString connection = QStringLiteral("history-box-count");
    qint64 count = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM history_entries")) &&
                query.next()) {
                count = query.value(0).toLongLong();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return count;
}

QString statusOf(const qlx::ui::HistoryDialog* dialog) {
    return dialog->findChild<QLabel*>(QStringLiteral("historyStatus"))->text();
}

// The first letter is left out so that both "Carregando" and "carregando" match. If the box's
// wording changes, the waits that use this end at once.
bool stillReading(const qlx::ui::HistoryDialog* dialog) {
    return statusOf(dialog).contains(QStringLiteral("arregando"));
}

// Opens the box `runs` times on a window whose history is `path`; prints each run's longest
// stall and the median.
bool measure(const char* scenario, const QString& path, const QString& serverUrl, int runs) {
    qlx::resetDeviceState();
    auto board = std::make_shared<qlx::SimulatedBoard>();
    qlx::ui::AppConfig config;
    config.backend = qlx::makeInProcessBackend(board);
    config.historyDatabasePath = path;
    config.historyServerUrl = serverUrl;
    // Choosing a path does nothing here, so no file dialog can hold up the run.
    config.choosePath = [](QWidget*, const std::function<void(const QString&)>&) {};
    qlx::ui::MyApp shell(config);
    shell.show();
    if (!runUntil(
            [&shell] {
                return qobject_cast<qlx::ui::HomePage*>(shell.navigator()->top()) != nullptr;
            },
            20000)) {
        std::fputs("the home page did not come\n", stderr);
        return false;
    }
    auto* page = qobject_cast<qlx::ui::HomePage*>(shell.navigator()->top());
    runUntil([] { return false; }, 500);  // the sender's first pass and the polling settle
    std::vector<double> stalls;
    std::vector<double> firstPages;
    bool complete = true;
    for (int run = 0; run < runs; ++run) {
        // The meter starts before showHistory(), so the time spent building the box counts as a
        // stall too.
        StallMeter meter;
        meter.start();
        QElapsedTimer opening;
        opening.start();
        qlx::ui::HistoryDialog* dialog = page->showHistory();
        // The wait stands to the left of && complete so that it is still carried out after an
        // earlier one has timed out; one timeout keeps complete false for good.
        complete =
            runUntil([dialog] { return dialog->table()->rowCount() > 0; }, 20000) && complete;
        firstPages.push_back(static_cast<double>(opening.nsecsElapsed()) / 1e6);
        if (!serverUrl.isEmpty()) {
            complete =
                runUntil([dialog] { return statusOf(dialog).contains(QStringLiteral("aguardam")); },
                         20000) &&
                complete;
        }
        QScrollBar* bar = dialog->table()->verticalScrollBar();
        // The maximum is read afresh in each pass, so the second scroll also reaches rows added
        // after the first. A timeout in these waits does not clear complete.
        for (int scroll = 0; scroll < 2; ++scroll) {
            runUntil([dialog] { return !stillReading(dialog); }, 20000);
            bar->setValue(bar->maximum());
            runUntil([dialog] { return !stillReading(dialog); }, 20000);
        }
        runUntil([] { return false; }, 100);
        meter.stop();
        stalls.push_back(meter.longestMs());
        std::printf(
            "run: %-26s %d: longest stall %7.1f ms, first page after %7.1f ms, %d rows, "
            "%.0f ms measured\n",
            scenario, run + 1, meter.longestMs(), firstPages.back(), dialog->table()->rowCount(),
            meter.elapsedMs());
        dialog->close();
        // processEvents() does not carry out deferred deletions outside a running exec(), so they
        // are delivered here, before the next run opens its box. The dialog pointer must not be
        // used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("stall: %-26s median longest %7.1f ms over %d runs (first page median %.1f ms)%s\n",
                scenario, median(stalls), runs, median(firstPages),
                complete ? "" : "; SOME RUNS DID NOT COMPLETE");
    std::fflush(stdout);
    return complete;
}

// The baseline for the other figures: two seconds of the same meter before any window exists.
void idleControl() {
    StallMeter meter;
    meter.start();
    runUntil([] { return false; }, 2000);
    meter.stop();
    std::printf("stall: %-26s longest %7.1f ms\n", "idle event loop (control)", meter.longestMs());
}

int run(int argc, char** argv) {
    // A platform set by the caller wins, so the benchmark can also run on a real display. This has
    // to come before the QApplication, which reads the variable when it is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    qlx::ui::MyApp::configure(app);
    const qint64 entries = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const QString path =
        argc > 3 ? QString::fromLocal8Bit(argv[3])
                 : QDir::temp().filePath(QStringLiteral("qlx-history-box-%1.sqlite").arg(entries));
    // Text that is not a number becomes 0 and is refused here. Ten entries is the least for which
    // entries / 10 leaves one write waiting, as the server scenario needs.
    if (entries < 10 || runs < 1) {
        std::fputs("usage: history_box_stall_benchmark [entries] [runs] [file]\n", stderr);
        return 2;
    }
    if (countWrites(path) != entries) {
        QElapsedTimer filling;
        filling.start();
        // The serial number comes from a default SimulatedBoard, the kind measure() connects, so
        // every tenth copy belongs to the connected board.
        const QString serial = QString::fromLatin1(qlx::SimulatedBoard().config().serialNumber);
        if (!makeHistory(path, serial, entries)) {
            return 1;
        }
        std::printf("made %s with %lld entries in %.1f s\n", qPrintable(path),
                    static_cast<long long>(countWrites(path)),
                    static_cast<double>(filling.elapsed()) / 1000.0);
    }
    idleControl();
    // Both scenarios run before the results are combined, so a failure in the first does not skip
    // the second.
    const bool local = measure("history box, local only", path, QString(), runs);
    const bool server = measure("history box, server set", path, kUnreachableServer, runs);
    return local && server ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (...) {
        std::fputs("history_box_stall_benchmark: stopped by an exception\n", stderr);
        return 1;
    }
}
