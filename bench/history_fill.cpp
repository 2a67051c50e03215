// Fills a local history with a plant's worth of writes, for timing the history's exports:
//   history_fill <path> <entries>
// HistoryDatabase makes the schema and stores the first write; the rest are copies of it (new
// UUIDs, one board of 50 in turn, a minute apart, newest last) inserted in transactions of
// 20,000 writes, three entries each, since one commit per write would take hours.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "history_database.h"
#include "history_texts.h"

namespace {

using namespace qlx;
using namespace qlx::history;

// Must match the number of fields listed in sampleWrite's loop. It turns the requested entries
// into writes and gives the printed total, while the entries inserted follow the rows read back
// from the first write.
constexpr int kFieldsPerWrite = 3;
constexpr int kBoards = 50;
constexpr int kWritesPerTransaction = 20000;

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The remainder by kBoards is zero-padded to eight digits, so writes 1 and 51 both give
// KV420000000001 and write 50 shares the serial of write 0.
QString boardSerial(qint64 write) {
    return QStringLiteral("KV4200%1").arg(write % kBoards, 8, 10, QLatin1Char('0'));
}

WriteRecord sampleWrite(const QDateTime& time) {
    FieldValues found;
    found[BoardField::offset] = 0.5;
    found[BoardField::name] = QStringLiteral("Forno 3");
    found[BoardField::samplingTime] = 5;
    WriteRecord write;
    write.time = time;
    write.station = QStringLiteral("bancada-1");
    write.user = QStringLiteral("operador");
    write.tool = QStringLiteral("qlx4200-toolkit");
    write.toolVersion = QStringLiteral("1.4.0");
    write.board = {boardSerial(0), QStringLiteral("0102"), QStringLiteral("0304")};
    write.asFound = configurationTexts(found);
    // Starting from a copy keeps the two configurations equal except for the three fields changed
    // below, the same three that get an entry each.
    FieldValues left = found;
    left[BoardField::offset] = 1.25;
    left[BoardField::name] = QStringLiteral("Forno 4");
    left[BoardField::samplingTime] = 10;
    write.asLeft = configurationTexts(left);
    for (const BoardField field :
         {BoardField::offset, BoardField::name, BoardField::samplingTime}) {
        FieldWrite f;
        f.field = field;
        f.before = valueTexts(field, std::as_const(found)[field]);
        f.sent = valueTexts(field, std::as_const(left)[field]);
        f.acknowledged = true;
        // Reading back exactly what was sent keeps the entry consistent with its verified flag.
        f.readBack = f.sent;
        f.verified = true;
        write.fields.append(f);
    }
    return write;
}

// Expects a prepared query with its values already bound. It reports a failure itself, so callers
// only have to stop.
bool run(QSqlQuery& query) {
    if (!query.exec()) {
        std::fprintf(stderr, "history_fill: %s\n", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: history_fill <arquivo> <entradas>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // Rounds up to whole writes: 10 entries give (10 + 2) / 3 = 4 writes, which hold 12 entries.
    const qint64 writes = (std::atoll(argv[2]) + kFieldsPerWrite - 1) / kFieldsPerWrite;
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    {
        // The block destroys this object before the same file is opened again through a plain
        // connection.
        HistoryDatabase history;
        QString problem = history.openLocal(path);
        if (problem.isEmpty()) {
            problem = history.record(sampleWrite(start));
        }
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "history_fill: %s\n", qPrintable(problem));
            return 1;
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    if (!db.open()) {
        return 1;
    }
    QSqlQuery pragma(db);
    // SQLite then does not wait for the disk at each commit. A power cut could corrupt the file,
    // so this suits only data that can be generated again.
    pragma.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // The first write's own texts, copied into every other.
    QSqlQuery writeColumns(db);
    // The column order here must stay that of placeholders 3 to 10 in insertWrite, because the
    // values are bound by position.
    writeColumns.exec(QStringLiteral(
        "SELECT station, os_user, tool, tool_version, hardware_version, firmware_version, "
        "as_found, as_left FROM history_writes LIMIT 1"));
    writeColumns.next();
    QVariantList shared;
    for (int i = 0; i < 8; ++i) {
        shared << writeColumns.value(i);
    }
    // Only one row was stepped through, so the SELECT would otherwise stay active during the
    // inserts.
    writeColumns.finish();
    QList<QVariantList> entryTexts;
    QSqlQuery entryColumns(db);
    // Nothing filters by write, so getting just the first write's three entries depends on the
    // file having been new. The columns must keep the order of placeholders 2 to 12 in
    // insertEntry.
    entryColumns.exec(QStringLiteral(
        "SELECT position, field, before_wire, before_shown, sent_wire, sent_shown, acknowledged, "
        "read_back_wire, read_back_shown, verified, not_sent FROM history_entries ORDER BY "
        "position"));
    while (entryColumns.next()) {
        QVariantList values;
        for (int i = 0; i < 11; ++i) {
            values << entryColumns.value(i);
        }
        entryTexts << values;
    }
    entryColumns.finish();

    QSqlQuery insertWrite(db);
    insertWrite.prepare(QStringLiteral(
        "INSERT INTO history_writes (uuid, written_at, serial_number, station, os_user, tool, "
        "tool_version, hardware_version, firmware_version, as_found, as_left) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery insertEntry(db);
    insertEntry.prepare(QStringLiteral(
        "INSERT INTO history_entries (uuid, write_uuid, position, field, before_wire, "
        "before_shown, sent_wire, sent_shown, acknowledged, read_back_wire, read_back_shown, "
        "verified, not_sent) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Starts at 1 because record() already stored write 0.
    for (qint64 w = 1; w < writes; ++w) {
        // Opens a transaction at writes 1, 20001, 40001 and so on, each just after a commit below.
        if (w % kWritesPerTransaction == 1) {
            db.transaction();
        }
        const QString uuid = newUuid();
        insertWrite.bindValue(0, uuid);
        // UTC text of fixed width sorts in time order. Write 1440 falls exactly one day after the
        // start.
        insertWrite.bindValue(1, start.addSecs(60 * w).toString(Qt::ISODateWithMs));
        insertWrite.bindValue(2, boardSerial(w));
        for (int i = 0; i < shared.size(); ++i) {
            insertWrite.bindValue(3 + i, shared.at(i));
        }
        // Stopping here leaves the current transaction uncommitted, so its writes are lost while
        // earlier batches stay in the file.
        if (!run(insertWrite)) {
            return 1;
        }
        for (const QVariantList& values : entryTexts) {
            insertEntry.bindValue(0, newUuid());
            // Ties the entry to the write inserted just above, whereas its own UUID is new.
            insertEntry.bindValue(1, uuid);
            for (int i = 0; i < values.size(); ++i) {
                insertEntry.bindValue(2 + i, values.at(i));
            }
            if (!run(insertEntry)) {
                return 1;
            }
        }
        // The second condition commits a last batch that is not full: with 20,002 writes, write
        // 20001 opens a transaction and closes it alone.
        if (w % kWritesPerTransaction == 0 || w + 1 == writes) {
            db.commit();
        }
    }
    std::printf("%lld gravações, %lld entradas em %s\n", static_cast<long long>(writes),
                static_cast<long long>(writes * kFieldsPerWrite), argv[1]);
    return 0;
}
