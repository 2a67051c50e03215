// Declares the tamper-evident chain of the history: each entry (a write or a check) carries a
// SHA-256 over the previous entry's hash of the same station and its own canonical content, so
// each station's entries form one chain that an altered, removed, moved or added entry breaks.
//
// The chain shows tampering by anyone who does not also rewrite every later entry of the
// station: it has no secret key. A copy elsewhere (the server's, or the local file's) keeps the
// later hashes that such a rewrite would have to match. For the same reason, removing a
// station's latest entries leaves a shorter chain that is still whole, and an entry added after
// the latest one, made as nextEntry makes it, cannot be told from a real one: only a copy
// elsewhere shows those.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "write_record.h"

namespace qlx::history {

// The version of canonicalWriteContent's form. Adding a field to the record, or changing how one
// is written, makes a new version: the old form stays as it is, so the entries made with it
// still verify.
inline constexpr int kWriteContentVersion = 1;

inline constexpr auto kWriteEntryKind = "write";
inline constexpr auto kCheckEntryKind = "check";

// One link of a station's chain, as the history stores it.
struct ChainEntry {
    QString station;
    QString uuid;
    QString kind;  // kWriteEntryKind or kCheckEntryKind
    QByteArray canonicalContent;
    QString previousHash;  // the hash of the station's entry before; chainStart for its first
    QString hash;          // chainHash(previousHash, canonicalContent)
    qint64 sequence = 0;   // within the station: 1, 2, ...

    friend bool operator==(const ChainEntry&, const ChainEntry&) = default;
};

// The chain's columns of a stored entry: set when the local history stores it, carried as they
// are to the server; all empty for an entry not stored yet.
struct ChainLink {
    qint64 sequence = 0;
    QString previousHash;
    QString hash;

    friend bool operator==(const ChainLink&, const ChainLink&) = default;
};

// What a station's first entry names as its previous hash: the SHA-256 (hexadecimal, lower
// case) of the UTF-8 of "qlx4200:" followed by the station's name. A first entry that names
// anything else, or a second entry that names this, breaks the chain.
[[nodiscard]] QString chainStart(const QString& station);

// A write's content as canonicalJson of one object, every field of the record in it: "kind"
// ("write"), "contentVersion" (kWriteContentVersion), "uuid" (the write's), "time" (UTC,
// yyyy-MM-ddTHH:mm:ss.zzzZ; "" when invalid), "station", "user", "tool", "toolVersion", "board"
// (serialNumber, hardwareVersion, firmwareVersion), "asFound" and "asLeft" (an object keyed by
// each field's JSON key, each value {"wire", "shown"}), "fields" (in sending order: "field",
// "before", "sent", "notSent", "acknowledged", "readBack" (null when not read back), "verified"),
// "profileName", "profileSha256", "checkUuid", "operator" (operatorName), "workOrder" and
// "reason".
[[nodiscard]] QByteArray canonicalWriteContent(const QString& writeUuid, const WriteRecord& record);

// A check's content: its JSON object as stored (checkJson), as canonicalJson.
[[nodiscard]] QByteArray canonicalCheckContent(const QJsonObject& checkJson);

// The SHA-256, hexadecimal in lower case, over "qlx4200-chain/1 ", the length of the previous
// hash's UTF-8 in decimal, ":", that UTF-8 and the content: the length keeps a previous hash and
// content from being read as another pair.
[[nodiscard]] QString chainHash(const QString& previousHash, const QByteArray& canonicalContent);

// The entry that follows `previous`, the station's latest entry (nullptr for its first: then it
// starts from chainStart, with sequence 1).
[[nodiscard]] ChainEntry nextEntry(const ChainEntry* previous, const QString& station,
                                   const QString& uuid, const QString& kind,
                                   const QByteArray& canonicalContent);

enum class ChainBreak {
    none,        // every chain is whole
    altered,     // the content, its previous hash or its hash changed: they no longer agree
    missing,     // the entry before it is not there (a gap in the sequence, or an unknown link)
    outOfOrder,  // its sequence and the entry its link names disagree (two entries swapped)
    inserted,    // an entry that is not part of the chain: the next entry links past it
};

// The first break found, station by station in the order of their names, each in the order of
// its sequence; for `none`, how much was checked.
struct ChainVerdict {
    ChainBreak broken = ChainBreak::none;
    QString station;
    QString uuid;
    qint64 missingSequence = 0;  // for `missing`: the sequence number that is not there
    // "Entrada <uuid> da estação <estação>: alterada" / ": falta a entrada anterior (nº N)" /
    // ": fora de ordem" / ": inserida"; when whole, "Histórico íntegro: N entradas de M estações".
    QString text;
    qsizetype entries = 0;
    qsizetype stations = 0;

    [[nodiscard]] bool intact() const { return broken == ChainBreak::none; }
};

// Checks the chains of every station in `entries` (in any order). An entry is also altered when
// its content names a "uuid", a "station" or a "kind" (not empty) other than the entry's own.
[[nodiscard]] ChainVerdict verifyChain(QList<ChainEntry> entries);

}  // namespace qlx::history
