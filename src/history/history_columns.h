// The columns of the history's tables, listed once: the statements' column lists, the order
// their values are bound in and the places a reader finds each column are all made from here.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>

namespace qlx::history {

// A column as statements name it, and the type of a server's array of its values.
struct Column {
    const char* name;
    const char* arrayType;
};

// A write's columns, in the order of kWriteColumns.
enum class WriteColumn {
    uuid,
    writtenAt,
    station,
    osUser,
    tool,
    toolVersion,
    serialNumber,
    hardwareVersion,
    firmwareVersion,
    profileName,
    profileSha256,
    asFound,
    asLeft,
    checkUuid,
    operatorName,
    workOrder,
    reason,
    chainSequence,
    previousHash,
    entryHash,
};
inline constexpr std::array<Column, 20> kWriteColumns{{
    {"uuid", "text"},
    {"written_at", "text"},
    {"station", "text"},
    {"os_user", "text"},
    {"tool", "text"},
    {"tool_version", "text"},
    {"serial_number", "text"},
    {"hardware_version", "text"},
    {"firmware_version", "text"},
    {"profile_name", "text"},
    {"profile_sha256", "text"},
    {"as_found", "text"},
    {"as_left", "text"},
    {"check_uuid", "text"},
    {"operator_name", "text"},
    {"work_order", "text"},
    {"reason", "text"},
    {"chain_sequence", "bigint"},
    {"previous_hash", "text"},
    {"entry_hash", "text"},
}};

// An entry's (one field of a write) columns, in the order of kEntryColumns.
enum class EntryColumn {
    uuid,
    writeUuid,
    position,
    field,
    beforeWire,
    beforeShown,
    sentWire,
    sentShown,
    acknowledged,
    readBackWire,
    readBackShown,
    verified,
    notSent,
};
inline constexpr std::array<Column, 13> kEntryColumns{{
    {"uuid", "text"},
    {"write_uuid", "text"},
    {"position", "integer"},
    {"field", "text"},
    {"before_wire", "text"},
    {"before_shown", "text"},
    {"sent_wire", "text"},
    {"sent_shown", "text"},
    {"acknowledged", "integer"},
    {"read_back_wire", "text"},
    {"read_back_shown", "text"},
    {"verified", "integer"},
    {"not_sent", "integer"},
}};

// A measurement check's columns, in the order of kCheckColumns: the check itself is its JSON
// (checkJson), the rest is copied from it for queries.
enum class CheckColumn {
    uuid,
    serialNumber,
    stage,
    verdict,
    startedAt,
    endedAt,
    station,
    osUser,
    toolVersion,
    simulated,
    checkJson,
    operatorName,
    workOrder,
    chainSequence,
    previousHash,
    entryHash,
};
inline constexpr std::array<Column, 16> kCheckColumns{{
    {"uuid", "text"},
    {"serial_number", "text"},
    {"stage", "text"},
    {"verdict", "text"},
    {"started_at", "text"},
    {"ended_at", "text"},
    {"station", "text"},
    {"os_user", "text"},
    {"tool_version", "text"},
    {"simulated", "integer"},
    {"check_json", "text"},
    {"operator_name", "text"},
    {"work_order", "text"},
    {"chain_sequence", "bigint"},
    {"previous_hash", "text"},
    {"entry_hash", "text"},
}};

constexpr int columnIndex(WriteColumn column) { return static_cast<int>(column); }
constexpr int columnIndex(EntryColumn column) { return static_cast<int>(column); }
constexpr int columnIndex(CheckColumn column) { return static_cast<int>(column); }
static_assert(columnIndex(WriteColumn::entryHash) + 1 == kWriteColumns.size());
static_assert(columnIndex(EntryColumn::notSent) + 1 == kEntryColumns.size());
static_assert(columnIndex(CheckColumn::entryHash) + 1 == kCheckColumns.size());

// The columns' names in order, each after `prefix` (a table's alias and a dot, or nothing).
template <std::size_t N>
QStringList columnNames(const std::array<Column, N>& columns, const QString& prefix = {}) {
    QStringList names;
    for (const Column& column : columns) {
        names << prefix + QLatin1String(column.name);
    }
    return names;
}

}  // namespace qlx::history
