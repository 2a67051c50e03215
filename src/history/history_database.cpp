// Keeps the history's schema and moves writes in and out of one database connection.
#include "history_database.h"

#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>
#include <numeric>

#include "history_columns.h"
#include "history_texts.h"
#include "local_failure.h"
#include "measurement_check_json.h"
#include "private_files.h"
#include "server_error_text.h"
#include "server_socket.h"
#include "server_tls_options.h"
#include "stored_check.h"

namespace qlx::history {

namespace {

const QString kWritesTable = QStringLiteral("history_writes");
const QString kEntriesTable = QStringLiteral("history_entries");
const QString kVersionTable = QStringLiteral("history_schema_version");
const QString kChecksTable = QStringLiteral("history_checks");
// Serialises schema changes of benches that meet the server at the same time.
constexpr qint64 kSchemaLockKey = 4200004200;

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString timeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

QString jsonText(const ConfigurationTexts& texts) {
    return QString::fromUtf8(
        QJsonDocument(configurationJson(texts)).toJson(QJsonDocument::Compact));
}

ConfigurationTexts textsOfJson(const QString& text) {
    return configurationFromJson(QJsonDocument::fromJson(text.toUtf8()).object());
}

std::optional<BoardField> fieldOfKey(const QString& key) {
    // Made once: each entry read asks.
    static const QList<std::pair<QString, BoardField>> kKeys = [] {
        QList<std::pair<QString, BoardField>> keys;
        for (const BoardField field : kAllBoardFields) {
            keys.append({fieldJsonKey(field), field});
        }
        return keys;
    }();
    for (const auto& [fieldKey, field] : kKeys) {
        if (fieldKey == key) {
            return field;
        }
    }
    return std::nullopt;
}

// Qt SQL binds a null QString as NULL; the history's texts are never NULL.
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : value;
}

QString errorText(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.simplified();  // libpq's messages span lines
}

// libpq's settings that bound a connection once it is made: the server ends a statement that
// runs too long (a lock held elsewhere), and the kernel gives up on a server that went away.
QString boundedSessionOptions(std::chrono::milliseconds statementTimeout) {
    return QStringLiteral(
               ";options='-c statement_timeout=%1';keepalives=1;keepalives_idle=5;"
               "keepalives_interval=2;keepalives_count=3;tcp_user_timeout=10000")
        .arg(statementTimeout.count());
}

// A local batch's rows go in statements of at most this many bound values: Qt's SQLite driver
// looks each one up among all of a statement's, so many in one cost more than they save.
constexpr qsizetype kLocalValuesPerStatement = 260;

// `column` of `rows` as a PostgreSQL array in its text form: each value quoted, a null one NULL.
QString arrayLiteral(const QList<QVariantList>& rows, qsizetype column) {
    QString literal = QStringLiteral("{");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            literal += QLatin1Char(',');
        }
        const QVariant& value = rows.at(r).at(column);
        if (value.isNull()) {
            literal += QStringLiteral("NULL");
            continue;
        }
        QString quoted = value.toString();
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        literal += QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return literal + QLatin1Char('}');
}

// An insert of `rows` from one array per column (of `types`), whose values are bound next: the
// server reads arrays far faster than as many bound values, and no limit on those applies.
QString insertFromArrays(const QString& head, const QStringList& types) {
    QStringList arrays;
    for (const QString& type : types) {
        arrays << QStringLiteral("?::%1[]").arg(type);
    }
    return head + QStringLiteral(" SELECT * FROM unnest(%1) ON CONFLICT (uuid) DO NOTHING")
                      .arg(arrays.join(QStringLiteral(", ")));
}

// Local only: the writes not on the server yet, so the sender finds them, and counts their
// entries, without reading what was sent before.
QString waitingIndexStatement() {
    return QStringLiteral(
               "CREATE INDEX IF NOT EXISTS history_writes_waiting ON %1 (id) WHERE sent = 0")
        .arg(kWritesTable);
}

// Runs each statement; empty when all went through.
QString runAll(QSqlDatabase& db, const QStringList& statements) {
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            return errorText(query.lastError());
        }
    }
    return {};
}

// What the reading side's queries walk in order: every write newest first, and a write's entries
// by position. Made with IF NOT EXISTS, so a file of any version gets them when it is opened.
QStringList readingIndexStatements() {
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS history_writes_by_time ON %1 (written_at, id)")
            .arg(kWritesTable),
        QStringLiteral("CREATE INDEX IF NOT EXISTS history_entries_by_position ON %1 "
                       "(write_uuid, position)")
            .arg(kEntriesTable),
    };
}

// The measurement checks, beside the writes (from version 4): the check is its JSON; the other
// columns are copied from it for queries. Local only: the index of the checks still waiting.
QStringList checkTableStatements(bool server) {
    const QString id = server ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                              : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString whereSent = server
                                  ? QStringLiteral("received_at TIMESTAMPTZ NOT NULL DEFAULT now()")
                                  : QStringLiteral("sent INTEGER NOT NULL DEFAULT 0");
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, uuid TEXT NOT NULL UNIQUE, "
                       "serial_number TEXT NOT NULL, stage TEXT NOT NULL, verdict TEXT NOT NULL, "
                       "started_at TEXT NOT NULL, ended_at TEXT NOT NULL, station TEXT NOT NULL, "
                       "os_user TEXT NOT NULL, tool_version TEXT NOT NULL, "
                       "simulated INTEGER NOT NULL, check_json TEXT NOT NULL, %3)")
            .arg(kChecksTable, id, whereSent),
        QStringLiteral("CREATE INDEX IF NOT EXISTS history_checks_by_board ON %1 "
                       "(serial_number, started_at)")
            .arg(kChecksTable),
        QStringLiteral("CREATE INDEX IF NOT EXISTS history_checks_by_time ON %1 (started_at, id)")
            .arg(kChecksTable),
    };
    if (!server) {
        statements << QStringLiteral(
                          "CREATE INDEX IF NOT EXISTS history_checks_waiting ON %1 (id) WHERE "
                          "sent = 0 AND simulated = 0")
                          .arg(kChecksTable);
    }
    return statements;
}

// Version 5: who wrote, for which work order and why, and each entry's place in its station's
// chain; the index finds a station's latest entry.
QStringList chainColumnStatements() {
    const QString text = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT NOT NULL DEFAULT ''");
    const QString number =
        QStringLiteral("ALTER TABLE %1 ADD COLUMN chain_sequence BIGINT NOT NULL DEFAULT 0");
    QStringList statements;
    for (const QString& column : {QStringLiteral("operator_name"), QStringLiteral("work_order"),
                                  QStringLiteral("reason")}) {
        statements << text.arg(kWritesTable, column);
    }
    for (const QString& column : {QStringLiteral("operator_name"), QStringLiteral("work_order")}) {
        statements << text.arg(kChecksTable, column);
    }
    for (const QString& table : {kWritesTable, kChecksTable}) {
        statements << number.arg(table) << text.arg(table, QStringLiteral("previous_hash"))
                   << text.arg(table, QStringLiteral("entry_hash"))
                   << QStringLiteral(
                          "CREATE INDEX IF NOT EXISTS %1_chain ON %1 (station, chain_sequence)")
                          .arg(table);
    }
    return statements;
}

QStringList schemaStatements(bool server, int version) {
    const QString id = server ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                              : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString whereSent = server
                                  ? QStringLiteral("received_at TIMESTAMPTZ NOT NULL DEFAULT now()")
                                  : QStringLiteral("sent INTEGER NOT NULL DEFAULT 0");
    const QString profile = version >= 2 ? QStringLiteral(
                                               "profile_name TEXT NOT NULL DEFAULT '', "
                                               "profile_sha256 TEXT NOT NULL DEFAULT '', ")
                                         : QString();
    const QString notSent =
        version >= 3 ? QStringLiteral(", not_sent INTEGER NOT NULL DEFAULT 0") : QString();
    const QString checkUuid =
        version >= 4 ? QStringLiteral(", check_uuid TEXT NOT NULL DEFAULT ''") : QString();
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (version INTEGER NOT NULL)")
            .arg(kVersionTable),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, uuid TEXT NOT NULL UNIQUE, "
                       "written_at TEXT NOT NULL, station TEXT NOT NULL, os_user TEXT NOT NULL, "
                       "tool TEXT NOT NULL, tool_version TEXT NOT NULL, "
                       "serial_number TEXT NOT NULL, hardware_version TEXT NOT NULL, "
                       "firmware_version TEXT NOT NULL, %3as_found TEXT NOT NULL, "
                       "as_left TEXT NOT NULL, %4%5)")
            .arg(kWritesTable, id, profile, whereSent, checkUuid),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, uuid TEXT NOT NULL UNIQUE, "
                       "write_uuid TEXT NOT NULL REFERENCES %3(uuid), position INTEGER NOT NULL, "
                       "field TEXT NOT NULL, before_wire TEXT NOT NULL, "
                       "before_shown TEXT NOT NULL, sent_wire TEXT NOT NULL, "
                       "sent_shown TEXT NOT NULL, acknowledged INTEGER NOT NULL, "
                       "read_back_wire TEXT, read_back_shown TEXT, verified INTEGER NOT NULL%4)")
            .arg(kEntriesTable, id, kWritesTable, notSent),
        QStringLiteral("CREATE INDEX IF NOT EXISTS history_writes_by_board ON %1 "
                       "(serial_number, written_at)")
            .arg(kWritesTable),
        QStringLiteral("CREATE INDEX IF NOT EXISTS history_entries_by_write ON %1 (write_uuid)")
            .arg(kEntriesTable),
    };
    statements += readingIndexStatements();
    if (!server) {
        statements << waitingIndexStatement();
    }
    if (version >= 4) {
        statements += checkTableStatements(server);
    }
    return statements;
}

// The server's common case, told by one statement outside any transaction and lock: its schema
// is this build's, so there is nothing to make or migrate. Anything else (no such table, an older
// or newer version, a failure) goes the full way under the lock, which says what is wrong; a
// statement that fails here leaves no transaction behind.
bool holdsThisSchema(QSqlDatabase& db) {
    QSqlQuery version(db);
    version.setForwardOnly(true);
    return version.exec(QStringLiteral("SELECT MAX(version) FROM %1").arg(kVersionTable)) &&
           version.next() && !version.value(0).isNull() &&
           version.value(0).toInt() == kSchemaVersion;
}

// Inserts `rows` of `columns` values each as `head` "VALUES (...), (...) ON CONFLICT (uuid) DO
// NOTHING", as few statements as the limit of bound values allows; empty when all went in.
QString insertRows(QSqlDatabase& db, const QString& head, qsizetype columns,
                   const QList<QVariantList>& rows) {
    const qsizetype rowsPerStatement = kLocalValuesPerStatement / columns;
    const QString row = QLatin1Char('(') +
                        QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) +
                        QLatin1Char(')');
    for (qsizetype first = 0; first < rows.size(); first += rowsPerStatement) {
        const qsizetype count = std::min(rowsPerStatement, rows.size() - first);
        QSqlQuery insert(db);
        insert.prepare(head + QStringLiteral(" VALUES ") +
                       QStringList(count, row).join(QStringLiteral(", ")) +
                       QStringLiteral(" ON CONFLICT (uuid) DO NOTHING"));
        for (qsizetype r = first; r < first + count; ++r) {
            for (const QVariant& value : rows.at(r)) {
                insert.addBindValue(value);
            }
        }
        if (!insert.exec()) {
            return errorText(insert.lastError());
        }
    }
    return {};
}

// A write's own column on the first of its rows only (store numbers a write's entries from 0):
// the rows after it repeat the write, and each text column costs a conversion.
QString firstRowOnly(const QString& column) {
    return QStringLiteral("CASE WHEN e.position IS NULL OR e.position = 0 THEN %1 END").arg(column);
}

// An older version left the database and its -wal and -shm files readable by everyone.
void tightenLocalFiles(const QString& path) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        tightenPrivateFile(path + suffix);
    }
}

// The rows of a query through Qt SQL: the server's, and the sender's batches of the local file.
class QtRows {
  public:
    QtRows(const QSqlDatabase& db, const QString& sql) : query_(db) {
        query_.setForwardOnly(true);
        query_.prepare(sql);
    }
    QtRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
        : QtRows(db, sql) {
        run(values);
    }
    // Runs the statement again with `values`; false (and problem() says why) when it failed.
    bool run(const QVariantList& values) {
        query_.finish();
        for (const QVariant& value : values) {
            query_.addBindValue(value);
        }
        if (!query_.exec()) {
            problem_ = errorText(query_.lastError());
            return false;
        }
        return true;
    }
    bool next() {
        if (!problem_.isEmpty() || !query_.next()) {
            if (problem_.isEmpty() && query_.lastError().isValid()) {
                problem_ = errorText(query_.lastError());
            }
            return false;
        }
        return true;
    }
    [[nodiscard]] QString text(int column) const { return query_.value(column).toString(); }
    [[nodiscard]] bool isNull(int column) const { return query_.value(column).isNull(); }
    [[nodiscard]] qint64 number(int column) const { return query_.value(column).toLongLong(); }
    [[nodiscard]] const QString& problem() const { return problem_; }

  private:
    QSqlQuery query_;
    QString problem_;
};

// The rows of a query on the local file through SQLite itself, on the connection Qt SQL opened:
// each text read as the UTF-8 it is kept in, without Qt SQL's copy of every column as UTF-16 and
// a QVariant, which took most of the time of reading a whole history.
class SqliteRows {
  public:
    SqliteRows(sqlite3* db, const QString& sql, const QVariantList& values) : db_(db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &statement_,
                               nullptr) != SQLITE_OK) {
            fail();
            return;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray value = values.at(i).toString().toUtf8();
            if (sqlite3_bind_text(statement_, i + 1, value.constData(),
                                  static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
                fail();
                return;
            }
        }
    }
    ~SqliteRows() { sqlite3_finalize(statement_); }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;
    SqliteRows(SqliteRows&&) = delete;
    SqliteRows& operator=(SqliteRows&&) = delete;

    bool next() {
        if (!problem_.isEmpty()) {
            return false;
        }
        const int step = sqlite3_step(statement_);
        if (step != SQLITE_ROW && step != SQLITE_DONE) {
            fail();
        }
        return step == SQLITE_ROW;
    }
    [[nodiscard]] QString text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes == nullptr
                   ? QString()
                   : QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
    }
    [[nodiscard]] bool isNull(int column) const {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }
    [[nodiscard]] qint64 number(int column) const {
        return sqlite3_column_int64(statement_, column);
    }
    [[nodiscard]] const QString& problem() const { return problem_; }

  private:
    void fail() { problem_ = QString::fromUtf8(sqlite3_errmsg(db_)).simplified(); }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    QString problem_;
};

// The SQLite connection under Qt SQL's, or null when it is not one. Only where Qt's driver uses
// the system's SQLite, the library linked here (Linux distributions); Qt's own builds for Windows
// and macOS carry a copy of their own in the driver, whose handle this library must not touch,
// and those read through Qt SQL.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
#if defined(Q_OS_LINUX)
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.constData());
#else
    (void)db;
    return nullptr;
#endif
}

// Where a query's columns are: the write's id, whether it was sent, then the write's columns in
// kWriteColumns' order and its entry's in kEntryColumns' order; -1: the query has none of them.
struct ColumnPlaces {
    int id;
    int sent;
    int write;
    int entry;
};

// The columns readWrites reads: a write joined to each of its entries.
constexpr ColumnPlaces kJoinedPlaces{0, 1, 2, 2 + static_cast<int>(kWriteColumns.size())};
// The columns of select's writes, and of its entries.
constexpr ColumnPlaces kWritePlaces{0, 1, 2, -1};
constexpr ColumnPlaces kEntryPlaces{-1, -1, -1, 0};

// The current row of `rows`, its columns found by name through `places`.
template <typename Rows>
class NamedRow {
  public:
    NamedRow(const Rows& rows, ColumnPlaces places) : rows_(rows), places_(places) {}
    [[nodiscard]] qint64 id() const { return rows_.number(places_.id); }
    [[nodiscard]] bool sent() const { return rows_.number(places_.sent) != 0; }
    [[nodiscard]] QString text(WriteColumn column) const {
        return rows_.text(places_.write + columnIndex(column));
    }
    [[nodiscard]] QString text(EntryColumn column) const {
        return rows_.text(places_.entry + columnIndex(column));
    }
    [[nodiscard]] bool isNull(EntryColumn column) const {
        return rows_.isNull(places_.entry + columnIndex(column));
    }
    [[nodiscard]] bool flag(EntryColumn column) const {
        return rows_.number(places_.entry + columnIndex(column)) != 0;
    }

  private:
    const Rows& rows_;
    ColumnPlaces places_;
};

// A write's own columns, its configurations only when asked for.
template <typename Row>
void readWrite(const Row& row, bool server, bool configurations, StoredWrite& write) {
    write.uuid = row.text(WriteColumn::uuid);
    WriteRecord& r = write.record;
    r.time = QDateTime::fromString(row.text(WriteColumn::writtenAt), Qt::ISODateWithMs);
    r.station = row.text(WriteColumn::station);
    r.user = row.text(WriteColumn::osUser);
    r.tool = row.text(WriteColumn::tool);
    r.toolVersion = row.text(WriteColumn::toolVersion);
    r.board = {row.text(WriteColumn::serialNumber), row.text(WriteColumn::hardwareVersion),
               row.text(WriteColumn::firmwareVersion)};
    r.profileName = row.text(WriteColumn::profileName);
    r.profileSha256 = row.text(WriteColumn::profileSha256);
    r.checkUuid = row.text(WriteColumn::checkUuid);
    r.operatorName = row.text(WriteColumn::operatorName);
    r.workOrder = row.text(WriteColumn::workOrder);
    r.reason = row.text(WriteColumn::reason);
    write.chain = {row.text(WriteColumn::chainSequence).toLongLong(),
                   row.text(WriteColumn::previousHash), row.text(WriteColumn::entryHash)};
    if (configurations) {
        r.asFound = textsOfJson(row.text(WriteColumn::asFound));
        r.asLeft = textsOfJson(row.text(WriteColumn::asLeft));
    }
    write.waiting = !server && !row.sent();
}

// Adds the row's entry to `write`, unless it is of a field a later version added.
template <typename Row>
void readEntry(const Row& row, StoredWrite& write) {
    const std::optional<BoardField> field = fieldOfKey(row.text(EntryColumn::field));
    if (!field) {
        return;
    }
    FieldWrite f;
    f.field = *field;
    f.before = {row.text(EntryColumn::beforeWire), row.text(EntryColumn::beforeShown)};
    f.sent = {row.text(EntryColumn::sentWire), row.text(EntryColumn::sentShown)};
    f.acknowledged = row.flag(EntryColumn::acknowledged);
    if (!row.isNull(EntryColumn::readBackWire)) {
        f.readBack =
            ValueTexts{row.text(EntryColumn::readBackWire), row.text(EntryColumn::readBackShown)};
    }
    f.verified = row.flag(EntryColumn::verified);
    f.notSent = row.flag(EntryColumn::notSent);
    write.entryUuids << row.text(EntryColumn::uuid);
    write.record.fields.append(f);
}

// Hands over each write of readWrites' rows once its last entry is read.
template <typename Rows>
QString visitWrites(Rows& rows, bool server, bool configurations, const WriteVisitor& visit) {
    const NamedRow row(rows, kJoinedPlaces);
    StoredWrite write;
    qint64 writeId = -1;
    while (rows.next()) {
        const qint64 id = row.id();
        if (id != writeId) {
            if (writeId >= 0 && !visit(write)) {
                return {};
            }
            writeId = id;
            write = StoredWrite{};
            readWrite(row, server, configurations, write);
        }
        if (row.isNull(EntryColumn::uuid)) {
            continue;  // a write without entries
        }
        readEntry(row, write);
    }
    if (!rows.problem().isEmpty()) {
        return rows.problem();
    }
    if (writeId >= 0) {
        visit(write);
    }
    return {};
}

// The statement that stores `columns` of `table`, before its values.
template <std::size_t N>
QString insertHead(const QString& table, const std::array<Column, N>& columns) {
    return QStringLiteral("INSERT INTO %1 (%2)")
        .arg(table, columnNames(columns).join(QStringLiteral(", ")));
}

template <std::size_t N>
QStringList arrayTypes(const std::array<Column, N>& columns) {
    QStringList types;
    for (const Column& column : columns) {
        types << QLatin1String(column.arrayType);
    }
    return types;
}

// A write's values in kWriteColumns' order.
QVariantList writeValues(const StoredWrite& write) {
    const WriteRecord& r = write.record;
    QVariantList row(kWriteColumns.size());
    const auto set = [&row](WriteColumn column, const QString& value) {
        row[columnIndex(column)] = text(value);
    };
    set(WriteColumn::uuid, write.uuid);
    set(WriteColumn::writtenAt, timeText(r.time));
    set(WriteColumn::station, r.station);
    set(WriteColumn::osUser, r.user);
    set(WriteColumn::tool, r.tool);
    set(WriteColumn::toolVersion, r.toolVersion);
    set(WriteColumn::serialNumber, r.board.serialNumber);
    set(WriteColumn::hardwareVersion, r.board.hardwareVersion);
    set(WriteColumn::firmwareVersion, r.board.firmwareVersion);
    set(WriteColumn::profileName, r.profileName);
    set(WriteColumn::profileSha256, r.profileSha256);
    set(WriteColumn::asFound, jsonText(r.asFound));
    set(WriteColumn::asLeft, jsonText(r.asLeft));
    set(WriteColumn::checkUuid, r.checkUuid);
    set(WriteColumn::operatorName, r.operatorName);
    set(WriteColumn::workOrder, r.workOrder);
    set(WriteColumn::reason, r.reason);
    row[columnIndex(WriteColumn::chainSequence)] = write.chain.sequence;
    set(WriteColumn::previousHash, write.chain.previousHash);
    set(WriteColumn::entryHash, write.chain.hash);
    return row;
}

// A check's values in kCheckColumns' order; its JSON as stored.
QVariantList checkValues(const StoredCheck& stored) {
    const MeasurementCheck& c = stored.check;
    QVariantList row(kCheckColumns.size());
    const auto set = [&row](CheckColumn column, QVariant value) {
        row[columnIndex(column)] = std::move(value);
    };
    set(CheckColumn::uuid, text(c.uuid));
    set(CheckColumn::serialNumber, text(c.serialNumber));
    set(CheckColumn::stage,
        c.stage == CheckStage::asLeft ? QStringLiteral("asLeft") : QStringLiteral("asFound"));
    set(CheckColumn::verdict, checkPassed(c) ? QStringLiteral("passed") : QStringLiteral("failed"));
    set(CheckColumn::startedAt, timeText(c.started));
    set(CheckColumn::endedAt, timeText(c.ended));
    set(CheckColumn::station, text(c.station));
    set(CheckColumn::osUser, text(c.user));
    set(CheckColumn::toolVersion, text(c.toolVersion));
    set(CheckColumn::simulated, stored.simulated || c.simulatedBoard ? 1 : 0);
    set(CheckColumn::checkJson, text(stored.json));
    set(CheckColumn::operatorName, text(c.operatorName));
    set(CheckColumn::workOrder, text(c.workOrder));
    set(CheckColumn::chainSequence, stored.chain.sequence);
    set(CheckColumn::previousHash, text(stored.chain.previousHash));
    set(CheckColumn::entryHash, text(stored.chain.hash));
    return row;
}

// The columns a check's row copies from its JSON, and the JSON's keys they come from.
constexpr std::array<std::pair<CheckColumn, const char*>, 8> kCopiedCheckColumns{{
    {CheckColumn::serialNumber, "serialNumber"},
    {CheckColumn::stage, "stage"},
    {CheckColumn::verdict, "verdict"},
    {CheckColumn::station, "station"},
    {CheckColumn::osUser, "user"},
    {CheckColumn::toolVersion, "toolVersion"},
    {CheckColumn::operatorName, "operator"},
    {CheckColumn::workOrder, "workOrder"},
}};

// A check's content in its station's chain: its JSON, and beside it ("copiedColumns") the
// columns copied from it, so a copy changed apart from the JSON (what a query of the table
// shows) changes the content as a changed JSON does. `copied` holds the columns' texts in
// kCopiedCheckColumns' order.
QByteArray checkEntryContent(const QString& json, const QStringList& copied) {
    QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    QJsonObject columns;
    for (qsizetype i = 0; i < qsizetype(kCopiedCheckColumns.size()); ++i) {
        columns.insert(QLatin1String(kCopiedCheckColumns.at(i).second), copied.value(i));
    }
    object.insert(QStringLiteral("copiedColumns"), columns);
    return canonicalCheckContent(object);
}

// The write's entry at `position`, in kEntryColumns' order.
QVariantList entryValues(const StoredWrite& write, qsizetype position) {
    const FieldWrite& field = write.record.fields.at(position);
    const QVariant noText(QMetaType::fromType<QString>());
    QVariantList row(kEntryColumns.size());
    const auto set = [&row](EntryColumn column, QVariant value) {
        row[columnIndex(column)] = std::move(value);
    };
    set(EntryColumn::uuid, text(write.entryUuids.value(position)));
    set(EntryColumn::writeUuid, text(write.uuid));
    set(EntryColumn::position, static_cast<int>(position));
    set(EntryColumn::field, fieldJsonKey(field.field));
    set(EntryColumn::beforeWire, text(field.before.wire));
    set(EntryColumn::beforeShown, text(field.before.shown));
    set(EntryColumn::sentWire, text(field.sent.wire));
    set(EntryColumn::sentShown, text(field.sent.shown));
    set(EntryColumn::acknowledged, field.acknowledged ? 1 : 0);
    set(EntryColumn::readBackWire, field.readBack ? text(field.readBack->wire) : noText);
    set(EntryColumn::readBackShown, field.readBack ? text(field.readBack->shown) : noText);
    set(EntryColumn::verified, field.verified ? 1 : 0);
    set(EntryColumn::notSent, field.notSent ? 1 : 0);
    return row;
}

}  // namespace

HistoryDatabase::HistoryDatabase() : connectionName_(QStringLiteral("history-") + newUuid()) {}

HistoryDatabase::~HistoryDatabase() { close(); }

void HistoryDatabase::close() {
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
    open_ = false;
}

QString HistoryDatabase::lastError() const {
    return errorText(QSqlDatabase::database(connectionName_, false).lastError());
}

QString HistoryDatabase::openLocal(const QString& path, std::chrono::milliseconds busyTimeout) {
    close();
    server_ = false;
    shownLocation_ = QDir::toNativeSeparators(path);
    QString problem = connectLocal(path, busyTimeout);
    if (!problem.isEmpty()) {
        close();
        return problem;
    }
    open_ = true;
    return {};
}

QString HistoryDatabase::connectLocal(const QString& path, std::chrono::milliseconds busyTimeout) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        return QStringLiteral("o driver SQLite do Qt (libqt6sql6-sqlite) não está instalado");
    }
    // The history is the user's alone: its folder 0700 and its files 0600, made so before SQLite
    // opens them (it gives the -wal and -shm files the database's permissions).
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolder(folder)) {
        return QStringLiteral("não foi possível criar a pasta de %1 (%2)")
            .arg(shownLocation_,
                 fileFailureReason(folder, QStringLiteral("a pasta não pôde ser criada")));
    }
    QString notMade;
    if (!makePrivateFile(path, &notMade)) {
        return QStringLiteral("o histórico %1 não pôde ser criado: %2")
            .arg(shownLocation_, fileFailureReason(path, notMade));
    }
    tightenLocalFiles(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(QString::number(busyTimeout.count())));
    if (!db.open()) {
        return QStringLiteral("o histórico %1 não abre: %2")
            .arg(shownLocation_, localFailureReason(path, db.lastError()));
    }
    QString problem = runAll(db, {QStringLiteral("PRAGMA foreign_keys=ON")});
    if (!problem.isEmpty()) {
        return localFailureReason(path, problem);
    }
    // Checked before anything is written, so a file that is not ours is left untouched. Open
    // already for the readers a migration uses; a failure closes it again.
    open_ = true;
    QString schema = prepareSchema();
    if (!schema.isEmpty()) {
        return localFailureReason(path, schema);
    }
    // One fsync per commit on the write-ahead log; the sender reads while a write commits.
    problem = runAll(
        db, {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL")});
    tightenLocalFiles(path);
    return problem.isEmpty() ? QString() : localFailureReason(path, problem);
}

QString HistoryDatabase::openServer(const ServerAddress& address) {
    close();
    server_ = true;
    shownLocation_ = address.shown();
    QString problem = connectServer(address);
    if (!problem.isEmpty()) {
        close();
        return problem;
    }
    open_ = true;
    return {};
}

QString HistoryDatabase::connectServer(const ServerAddress& address) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        return QStringLiteral("o driver PostgreSQL do Qt (libqt6sql6-psql) não está instalado");
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.database);
    if (!address.user.isEmpty()) {
        db.setUserName(address.user);
    }
    // No password is set: libpq takes it from PGPASSFILE or ~/.pgpass.
    QString options = QStringLiteral("connect_timeout=%1;application_name=qlx4200-toolkit")
                          .arg(kConnectTimeoutSeconds);
    // TLS as the address asks: verified by default for another computer.
    const QString tls = tlsConnectOptions(address);
    if (!tls.isEmpty()) {
        options += QLatin1Char(';') + tls;
    }
    db.setConnectOptions(options + boundedSessionOptions(statementTimeout_));
    if (!db.open()) {
        return QStringLiteral("o servidor do histórico %1 não aceitou a conexão: %2")
            .arg(shownLocation_, serverErrorText(lastError()));
    }
    open_ = true;  // for the readers a migration uses; a failure closes it again
    return prepareSchema();
}

int HistoryDatabase::serverSocket() const {
    return open_ && server_ ? serverSocketOf(QSqlDatabase::database(connectionName_, false)) : -1;
}

QString HistoryDatabase::prepareSchema() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (server_ && holdsThisSchema(db)) {
        return {};
    }
    if (!db.transaction()) {
        return QStringLiteral("o histórico %1 não pode ser lido: %2")
            .arg(shownLocation_, lastError());
    }
    const auto fail = [&db](const QString& problem) {
        db.rollback();
        return problem;
    };
    if (server_) {
        QSqlQuery lock(db);
        lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        lock.addBindValue(kSchemaLockKey);
        if (!lock.exec()) {
            return fail(errorText(lock.lastError()));
        }
    }
    // Reading the catalogue is the first real access: a file that is no SQLite database fails
    // here.
    QSqlQuery tables(db);
    const bool listed =
        server_ ? tables.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                             "WHERE table_schema = current_schema()"))
                : tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                             "AND name NOT LIKE 'sqlite_%'"));
    if (!listed) {
        // A local file's failure is told by connectLocal, which tells a damaged file from a busy
        // one.
        return fail(server_ ? QStringLiteral("o histórico %1 não pode ser lido (%2)")
                                  .arg(shownLocation_, errorText(tables.lastError()))
                            : errorText(tables.lastError()));
    }
    QStringList names;
    while (tables.next()) {
        names << tables.value(0).toString();
    }
    const bool ours = names.contains(kVersionTable);
    if (!ours) {
        // A local file is ours alone; a shared database may hold other tables.
        if (names.contains(kWritesTable) || names.contains(kEntriesTable) ||
            names.contains(kChecksTable) || (!server_ && !names.isEmpty())) {
            return fail(QStringLiteral("%1 não é um histórico desta ferramenta (tem outras "
                                       "tabelas e nenhuma versão de esquema); nada foi alterado")
                            .arg(shownLocation_));
        }
        QString problem = createSchema();
        if (!problem.isEmpty()) {
            return fail(problem);
        }
        return db.commit() ? QString() : fail(lastError());
    }
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("SELECT MAX(version) FROM %1").arg(kVersionTable)) ||
        !version.next() || version.value(0).isNull()) {
        return fail(QStringLiteral("%1: a versão do esquema do histórico não pode ser lida")
                        .arg(shownLocation_));
    }
    const int found = version.value(0).toInt();
    version.finish();
    if (found > kSchemaVersion) {
        return fail(
            QStringLiteral("o histórico %1 tem o esquema %2, mais novo que o %3 desta "
                           "versão do programa; atualize o programa (nada foi alterado)")
                .arg(shownLocation_, QString::number(found), QString::number(kSchemaVersion)));
    }
    if (found < kSchemaVersion) {
        QString problem = migrate(found);
        if (!problem.isEmpty()) {
            return fail(QStringLiteral("o histórico %1 não pôde ser atualizado do esquema %2: %3")
                            .arg(shownLocation_, QString::number(found), problem));
        }
    }
    // A local file made before these indexes gets them here. The server's are made with its
    // schema: a bench's role may not own the tables, and nothing reads the server in bulk. A
    // file that cannot take them now (read-only, busy, full) is read without them, only slower;
    // a later open makes them.
    if (!server_) {
        runAll(db, readingIndexStatements() << waitingIndexStatement());
    }
    return db.commit() ? QString() : fail(lastError());
}

QString HistoryDatabase::createSchema() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // The tables as version 4 made them, then what version 5 added, as a migration adds it.
    QString problem = runAll(db, schemaStatements(server_, 4) + chainColumnStatements());
    if (!problem.isEmpty()) {
        return problem;
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (version) VALUES (?)").arg(kVersionTable));
    insert.addBindValue(kSchemaVersion);
    return insert.exec() ? QString() : errorText(insert.lastError());
}

QString HistoryDatabase::migrate(int from) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (from < 1) {
        return QStringLiteral("esquema desconhecido");
    }
    QStringList steps;
    if (from < 2) {
        // Version 2 keeps the profile a write applied.
        steps << QStringLiteral("ALTER TABLE %1 ADD COLUMN profile_name TEXT NOT NULL DEFAULT ''")
                     .arg(kWritesTable)
              << QStringLiteral("ALTER TABLE %1 ADD COLUMN profile_sha256 TEXT NOT NULL DEFAULT ''")
                     .arg(kWritesTable);
    }
    if (from < 3) {
        // Version 3 keeps the fields a write planned but never sent; every older entry was sent.
        steps << QStringLiteral("ALTER TABLE %1 ADD COLUMN not_sent INTEGER NOT NULL DEFAULT 0")
                     .arg(kEntriesTable);
    }
    if (from < 4) {
        // Version 4 keeps the measurement checks, and the check an offset correction came from;
        // every older write came from none.
        steps << QStringLiteral("ALTER TABLE %1 ADD COLUMN check_uuid TEXT NOT NULL DEFAULT ''")
                     .arg(kWritesTable);
        steps += checkTableStatements(server_);
    }
    if (from < 5) {
        steps += chainColumnStatements();
    }
    steps << QStringLiteral("UPDATE %1 SET version = %2").arg(kVersionTable).arg(kSchemaVersion);
    QString problem = runAll(db, steps);
    if (problem.isEmpty() && from < 5) {
        // The entries kept before the chain join it as they are, so an older file verifies.
        problem = chainUnchainedEntries();
    }
    return problem;
}

QString HistoryDatabase::record(const WriteRecord& record, QString* writeUuid) {
    StoredWrite write;
    write.uuid = newUuid();
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        write.entryUuids << newUuid();
    }
    write.record = record;
    if (writeUuid != nullptr) {
        *writeUuid = write.uuid;
    }
    return store(write);
}

QString HistoryDatabase::store(const QList<StoredWrite>& writes) {
    if (!open_) {
        return QStringLiteral("o histórico não está aberto");
    }
    QList<QVariantList> writeRows;
    QList<QVariantList> entryRows;
    for (const StoredWrite& write : writes) {
        writeRows << writeValues(write);
        for (qsizetype i = 0; i < write.record.fields.size(); ++i) {
            entryRows << entryValues(write, i);
        }
    }
    const QString writesHead = insertHead(kWritesTable, kWriteColumns);
    const QString entriesHead = insertHead(kEntriesTable, kEntryColumns);
    const QStringList writeTypes = arrayTypes(kWriteColumns);
    const QStringList entryTypes = arrayTypes(kEntryColumns);
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (server_) {
        // One statement, so one transaction and the fewest round trips: the writes, then their
        // entries, whose references are checked at the statement's end.
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("WITH stored_writes AS (%1) %2")
                           .arg(insertFromArrays(writesHead, writeTypes),
                                insertFromArrays(entriesHead, entryTypes)));
        for (qsizetype column = 0; column < writeTypes.size(); ++column) {
            insert.addBindValue(arrayLiteral(writeRows, column));
        }
        for (qsizetype column = 0; column < entryTypes.size(); ++column) {
            insert.addBindValue(arrayLiteral(entryRows, column));
        }
        return insert.exec() ? QString() : errorText(insert.lastError());
    }
    return storeLocally(writes, {});
}

QList<StoredWrite> HistoryDatabase::select(const QString& where, const QVariantList& values,
                                           const QString& tail, QString* problem) {
    QList<StoredWrite> found;
    if (!open_) {
        if (problem != nullptr) {
            *problem = QStringLiteral("o histórico não está aberto");
        }
        return found;
    }
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    {
        QtRows rows(db,
                    QStringLiteral("SELECT id, %1, %2 FROM %3 %4 %5")
                        .arg(server_ ? QStringLiteral("0") : QStringLiteral("sent"),
                             columnNames(kWriteColumns).join(QStringLiteral(", ")), kWritesTable,
                             where, tail),
                    values);
        const NamedRow row(rows, kWritePlaces);
        while (rows.next()) {
            readWrite(row, server_, true, found.emplace_back());
        }
        if (!rows.problem().isEmpty()) {
            if (problem != nullptr) {
                *problem = rows.problem();
            }
            return {};
        }
    }
    QtRows entries(db,
                   QStringLiteral("SELECT %1 FROM %2 WHERE write_uuid = ? ORDER BY position")
                       .arg(columnNames(kEntryColumns).join(QStringLiteral(", ")), kEntriesTable));
    const NamedRow row(entries, kEntryPlaces);
    for (StoredWrite& write : found) {
        if (!entries.run({write.uuid})) {
            if (problem != nullptr) {
                *problem = entries.problem();
            }
            return {};
        }
        while (entries.next()) {
            readEntry(row, write);
        }
        if (!entries.problem().isEmpty()) {
            if (problem != nullptr) {
                *problem = entries.problem();
            }
            return {};
        }
    }
    return found;
}

QString HistoryDatabase::readWrites(const QStringList& conditions, const QVariantList& values,
                                    int limit, bool configurations, const WriteVisitor& visit) {
    if (!open_) {
        return QStringLiteral("o histórico não está aberto");
    }
    // One pass over the writes joined to their entries: the writes' index gives them newest
    // first and the entries' index each write's fields in order, so nothing is sorted or held.
    QStringList where = conditions;
    QVariantList bound = values;
    if (limit > 0) {
        where << QStringLiteral(
                     "w.id IN (SELECT w.id FROM %1 w%2 ORDER BY w.written_at DESC, "
                     "w.id DESC LIMIT %3)")
                     .arg(kWritesTable, conditions.isEmpty()
                                            ? QString()
                                            : QStringLiteral(" WHERE ") +
                                                  conditions.join(QStringLiteral(" AND ")))
                     .arg(limit);
        bound += values;
    }
    // In kJoinedPlaces' order; a write's own columns on its first row only.
    QStringList writeColumns;
    for (const QString& name : columnNames(kWriteColumns, QStringLiteral("w."))) {
        writeColumns << firstRowOnly(name);
    }
    if (!configurations) {
        writeColumns[columnIndex(WriteColumn::asFound)] = QStringLiteral("''");
        writeColumns[columnIndex(WriteColumn::asLeft)] = QStringLiteral("''");
    }
    const QString sql =
        QStringLiteral(
            "SELECT w.id, %1, %2, %3 FROM %4 w LEFT JOIN %5 e ON e.write_uuid = w.uuid%6 "
            "ORDER BY w.written_at DESC, w.id DESC, e.position")
            .arg(server_ ? QStringLiteral("0") : QStringLiteral("w.sent"),
                 writeColumns.join(QStringLiteral(", ")),
                 columnNames(kEntryColumns, QStringLiteral("e.")).join(QStringLiteral(", ")),
                 kWritesTable, kEntriesTable,
                 where.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (sqlite3* handle = server_ ? nullptr : sqliteHandle(db)) {
        SqliteRows rows(handle, sql, bound);
        return visitWrites(rows, server_, configurations, visit);
    }
    QtRows rows(db, sql, bound);
    return visitWrites(rows, server_, configurations, visit);
}

QString HistoryDatabase::forEachWrite(const HistoryFilter& filter, const WriteVisitor& visit) {
    QStringList conditions;
    QVariantList values;
    if (!filter.serialNumber.isEmpty()) {
        conditions << QStringLiteral("w.serial_number = ?");
        values << filter.serialNumber;
    }
    if (filter.since) {
        conditions << QStringLiteral("w.written_at >= ?");
        values << filter.since->startOfDay(Qt::UTC).toString(Qt::ISODateWithMs);
    }
    if (!filter.olderThan.isEmpty()) {
        // The order's own key, so the board's index finds where the page starts.
        conditions << QStringLiteral(
                          "(w.written_at, w.id) < (SELECT written_at, id FROM %1 WHERE "
                          "uuid = ?)")
                          .arg(kWritesTable);
        values << filter.olderThan;
    }
    return readWrites(conditions, values, filter.limit, filter.configurations, visit);
}

QList<StoredWrite> collectWrites(const std::function<QString(const WriteVisitor&)>& forEach,
                                 QString* problem) {
    QList<StoredWrite> found;
    QString failure = forEach([&found](StoredWrite& write) {
        found.append(std::move(write));
        return true;
    });
    if (!failure.isEmpty()) {
        if (problem != nullptr) {
            *problem = std::move(failure);
        }
        return {};
    }
    return found;
}

QList<StoredWrite> HistoryDatabase::writes(const HistoryFilter& filter, QString* problem) {
    return collectWrites([&](const WriteVisitor& visit) { return forEachWrite(filter, visit); },
                         problem);
}

std::optional<StoredWrite> HistoryDatabase::write(const QString& uuid, QString* problem) {
    std::optional<StoredWrite> found;
    QString failure =
        readWrites({QStringLiteral("w.uuid = ?")}, {uuid}, 0, true, [&found](StoredWrite& write) {
            found = std::move(write);
            return false;
        });
    if (!failure.isEmpty()) {
        if (problem != nullptr) {
            *problem = std::move(failure);
        }
        return std::nullopt;
    }
    return found;
}

QList<StoredWrite> HistoryDatabase::oldestWaiting(int maxWrites, qsizetype maxEntries,
                                                  QString* problem) {
    // Through history_writes_waiting: the writes still waiting, in the order they were made.
    QList<StoredWrite> found =
        select(QStringLiteral("WHERE sent = 0"), {},
               QStringLiteral("ORDER BY id LIMIT %1").arg(maxWrites), problem);
    qsizetype entries = 0;
    for (qsizetype i = 0; i < found.size(); ++i) {
        entries += found.at(i).entryUuids.size();
        if (entries > maxEntries && i > 0) {
            found.resize(i);
            break;
        }
    }
    return found;
}

QString HistoryDatabase::markSent(const QStringList& writeUuids) {
    return markSentIn(kWritesTable, writeUuids);
}

QString HistoryDatabase::markChecksSent(const QStringList& checkUuids) {
    return markSentIn(kChecksTable, checkUuids);
}

QString HistoryDatabase::markSentIn(const QString& table, const QStringList& uuids) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction()) {
        return lastError();
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE %1 SET sent = 1 WHERE uuid = ?").arg(table));
    for (const QString& uuid : uuids) {
        query.addBindValue(uuid);
        if (!query.exec()) {
            QString problem = errorText(query.lastError());
            db.rollback();
            return problem;
        }
    }
    if (!db.commit()) {
        QString problem = lastError();
        db.rollback();
        return problem;
    }
    return {};
}

QString HistoryDatabase::commitWithoutWaitingForTheDisk() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // In write-ahead-log mode a commit then survives a crash of the program, not of the system.
    return runAll(db, {QStringLiteral("PRAGMA synchronous=NORMAL")});
}

qint64 HistoryDatabase::waitingEntries() {
    if (!open_ || server_) {
        return -1;
    }
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // A check is one entry; a simulated board's never waits.
    if (!query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 e JOIN %2 w ON w.uuid = "
                                   "e.write_uuid WHERE w.sent = 0) + (SELECT COUNT(*) FROM %3 "
                                   "WHERE sent = 0 AND simulated = 0)")
                        .arg(kEntriesTable, kWritesTable, kChecksTable)) ||
        !query.next()) {
        return -1;
    }
    return query.value(0).toLongLong();
}

QString HistoryDatabase::storeChecks(const QList<StoredCheck>& checks) {
    if (!open_) {
        return QStringLiteral("o histórico não está aberto");
    }
    QList<QVariantList> rows;
    for (const StoredCheck& check : checks) {
        rows << checkValues(check);
    }
    const QString head = insertHead(kChecksTable, kCheckColumns);
    const QStringList types = arrayTypes(kCheckColumns);
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (server_) {
        // One statement, so one transaction; a check already there (its commit answer lost)
        // is left as it is.
        QSqlQuery insert(db);
        insert.prepare(insertFromArrays(head, types));
        for (qsizetype column = 0; column < types.size(); ++column) {
            insert.addBindValue(arrayLiteral(rows, column));
        }
        return insert.exec() ? QString() : errorText(insert.lastError());
    }
    return storeLocally({}, checks);
}

QString HistoryDatabase::storeLocally(const QList<StoredWrite>& writes,
                                      const QList<StoredCheck>& checks) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // Taken for writing at once: another program writing the same file waits here, before this
    // one reads the station's latest entry, so the two cannot both follow it.
    QString problem = runAll(db, {QStringLiteral("BEGIN IMMEDIATE")});
    if (!problem.isEmpty()) {
        return problem;
    }
    const auto fail = [&db](const QString& why) {
        db.rollback();
        return why;
    };
    const QString writesHead = insertHead(kWritesTable, kWriteColumns);
    const QString entriesHead = insertHead(kEntriesTable, kEntryColumns);
    for (const StoredWrite& write : writes) {
        bool stored = false;
        problem = isStored(db, kWritesTable, write.uuid, &stored);
        if (!problem.isEmpty()) {
            return fail(problem);
        }
        if (stored) {
            continue;  // kept before, its place in the chain with it
        }
        StoredWrite chained = write;
        problem = linkToChain(db, write.record.station, write.uuid, QLatin1String(kWriteEntryKind),
                              canonicalWriteContent(write.uuid, write.record), chained.chain);
        QList<QVariantList> entryRows;
        for (qsizetype i = 0; i < write.record.fields.size(); ++i) {
            entryRows << entryValues(write, i);
        }
        if (problem.isEmpty()) {
            problem = insertRows(db, writesHead, kWriteColumns.size(), {writeValues(chained)});
        }
        if (problem.isEmpty() && !entryRows.isEmpty()) {
            problem = insertRows(db, entriesHead, kEntryColumns.size(), entryRows);
        }
        if (!problem.isEmpty()) {
            return fail(problem);
        }
    }
    const QString checksHead = insertHead(kChecksTable, kCheckColumns);
    for (const StoredCheck& check : checks) {
        bool stored = false;
        problem = isStored(db, kChecksTable, check.check.uuid, &stored);
        if (!problem.isEmpty()) {
            return fail(problem);
        }
        if (stored) {
            continue;
        }
        StoredCheck chained = check;
        QVariantList row = checkValues(chained);
        QStringList copied;
        for (const auto& [column, key] : kCopiedCheckColumns) {
            copied << row.at(columnIndex(column)).toString();
        }
        problem =
            linkToChain(db, check.check.station, check.check.uuid, QLatin1String(kCheckEntryKind),
                        checkEntryContent(check.json, copied), chained.chain);
        if (problem.isEmpty()) {
            row = checkValues(chained);
            problem = insertRows(db, checksHead, kCheckColumns.size(), {row});
        }
        if (!problem.isEmpty()) {
            return fail(problem);
        }
    }
    return db.commit() ? QString() : fail(lastError());
}

QString HistoryDatabase::chainEntries(QList<ChainEntry>& entries, QStringList* times) {
    entries.clear();
    // Newest first, as readWrites gives them; turned round below.
    QList<StoredWrite> writes;
    QString problem = readWrites({}, {}, 0, true, [&writes](StoredWrite& write) {
        writes.append(std::move(write));
        return true;
    });
    if (!problem.isEmpty()) {
        return problem;
    }
    for (auto write = writes.crbegin(); write != writes.crend(); ++write) {
        entries << ChainEntry{
            write->record.station,          write->uuid,
            QLatin1String(kWriteEntryKind), canonicalWriteContent(write->uuid, write->record),
            write->chain.previousHash,      write->chain.hash,
            write->chain.sequence};
        if (times != nullptr) {
            *times << timeText(write->record.time);
        }
    }
    QStringList copiedNames;
    for (const auto& [column, key] : kCopiedCheckColumns) {
        copiedNames << QLatin1String(kCheckColumns.at(columnIndex(column)).name);
    }
    QtRows checks(QSqlDatabase::database(connectionName_, false),
                  QStringLiteral("SELECT uuid, station, check_json, chain_sequence, previous_hash, "
                                 "entry_hash, started_at, %1 FROM %2 ORDER BY started_at, id")
                      .arg(copiedNames.join(QStringLiteral(", ")), kChecksTable),
                  {});
    constexpr int kFirstCopied = 7;
    while (checks.next()) {
        QStringList copied;
        for (int i = 0; i < copiedNames.size(); ++i) {
            copied << checks.text(kFirstCopied + i);
        }
        entries << ChainEntry{checks.text(1),
                              checks.text(0),
                              QLatin1String(kCheckEntryKind),
                              checkEntryContent(checks.text(2), copied),
                              checks.text(4),
                              checks.text(5),
                              checks.number(3)};
        if (times != nullptr) {
            *times << checks.text(6);
        }
    }
    return checks.problem();
}

QString HistoryDatabase::chainUnchainedEntries() {
    QList<ChainEntry> entries;
    QStringList times;
    QString problem = chainEntries(entries, &times);
    if (!problem.isEmpty()) {
        return problem;
    }
    // Writes and checks together in the order of their times; of one time, as they were kept.
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&times](qsizetype a, qsizetype b) { return times.at(a) < times.at(b); });
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QHash<QString, ChainEntry> latest;  // by station
    for (const qsizetype i : order) {
        const ChainEntry& entry = entries.at(i);
        const auto previous = latest.constFind(entry.station);
        const ChainEntry linked =
            nextEntry(previous != latest.cend() ? &*previous : nullptr, entry.station, entry.uuid,
                      entry.kind, entry.canonicalContent);
        QSqlQuery update(db);
        update.prepare(
            QStringLiteral("UPDATE %1 SET chain_sequence = ?, previous_hash = ?, "
                           "entry_hash = ? WHERE uuid = ?")
                .arg(entry.kind == QLatin1String(kWriteEntryKind) ? kWritesTable : kChecksTable));
        update.addBindValue(linked.sequence);
        update.addBindValue(linked.previousHash);
        update.addBindValue(linked.hash);
        update.addBindValue(entry.uuid);
        if (!update.exec()) {
            return errorText(update.lastError());
        }
        latest.insert(entry.station, linked);
    }
    return {};
}

QString HistoryDatabase::linkToChain(QSqlDatabase& db, const QString& station, const QString& uuid,
                                     const QString& kind, const QByteArray& content,
                                     ChainLink& link) {
    QtRows latest(db,
                  QStringLiteral("SELECT chain_sequence, entry_hash FROM %1 WHERE station = ? "
                                 "AND chain_sequence > 0 UNION ALL SELECT chain_sequence, "
                                 "entry_hash FROM %2 WHERE station = ? AND chain_sequence > 0 "
                                 "ORDER BY 1 DESC LIMIT 1")
                      .arg(kWritesTable, kChecksTable),
                  {text(station), text(station)});
    std::optional<ChainEntry> previous;
    if (latest.next()) {
        previous.emplace();
        previous->sequence = latest.number(0);
        previous->hash = latest.text(1);
    }
    if (!latest.problem().isEmpty()) {
        return latest.problem();
    }
    const ChainEntry entry =
        nextEntry(previous ? &*previous : nullptr, station, uuid, kind, content);
    link = {entry.sequence, entry.previousHash, entry.hash};
    return {};
}

QString HistoryDatabase::isStored(QSqlDatabase& db, const QString& table, const QString& uuid,
                                  bool* stored) {
    QtRows found(db, QStringLiteral("SELECT 1 FROM %1 WHERE uuid = ?").arg(table), {text(uuid)});
    *stored = found.next();
    return found.problem();
}

QList<StoredCheck> HistoryDatabase::selectChecks(const QString& sql, const QVariantList& values,
                                                 QString* problem) {
    const auto failed = [problem](const QString& why) {
        if (problem != nullptr) {
            *problem = why;
        }
        return QList<StoredCheck>{};
    };
    if (!open_) {
        return failed(QStringLiteral("o histórico não está aberto"));
    }
    QList<StoredCheck> found;
    QtRows rows(QSqlDatabase::database(connectionName_, false), sql, values);
    while (rows.next()) {
        StoredCheck& stored = found.emplace_back();
        stored.waiting = !server_ && rows.number(1) == 0;
        stored.simulated = rows.number(2) != 0;
        stored.json = rows.text(3);
        stored.chain = {rows.number(4), rows.text(5), rows.text(6)};
        QString error;
        const std::optional<MeasurementCheck> check =
            checkFromJson(QJsonDocument::fromJson(stored.json.toUtf8()).object(), error);
        if (!check) {
            return failed(QStringLiteral("a verificação %1 do histórico %2 não pôde ser lida: %3")
                              .arg(rows.text(0), shownLocation_, error));
        }
        stored.check = *check;
    }
    if (!rows.problem().isEmpty()) {
        return failed(rows.problem());
    }
    return found;
}

QList<StoredCheck> HistoryDatabase::checks(const HistoryFilter& filter, QString* problem) {
    QStringList conditions;
    QVariantList values;
    if (!filter.serialNumber.isEmpty()) {
        conditions << QStringLiteral("serial_number = ?");
        values << filter.serialNumber;
    }
    if (filter.since) {
        conditions << QStringLiteral("started_at >= ?");
        values << filter.since->startOfDay(Qt::UTC).toString(Qt::ISODateWithMs);
    }
    const QString sql =
        QStringLiteral(
            "SELECT uuid, %1, simulated, check_json, chain_sequence, previous_hash, entry_hash "
            "FROM %2%3 ORDER BY started_at "
            "DESC, id DESC%4")
            .arg(server_ ? QStringLiteral("0") : QStringLiteral("sent"), kChecksTable,
                 conditions.isEmpty()
                     ? QString()
                     : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                 filter.limit > 0 ? QStringLiteral(" LIMIT %1").arg(filter.limit) : QString());
    return selectChecks(sql, values, problem);
}

QList<StoredCheck> HistoryDatabase::oldestWaitingChecks(int maxChecks, QString* problem) {
    // Through history_checks_waiting: the checks still waiting, in the order they were kept.
    return selectChecks(QStringLiteral("SELECT uuid, sent, simulated, check_json, chain_sequence, "
                                       "previous_hash, entry_hash FROM %1 WHERE "
                                       "sent = 0 AND simulated = 0 ORDER BY id LIMIT %2")
                            .arg(kChecksTable)
                            .arg(maxChecks),
                        {}, problem);
}

}  // namespace qlx::history
