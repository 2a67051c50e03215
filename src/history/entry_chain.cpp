// Links the history's entries into one chain per station and checks those chains (see
// entry_chain.h).
#include "entry_chain.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <optional>

#include "board_fields.h"
#include "canonical_json.h"
#include "counted_text.h"

namespace qlx::history {
namespace {

// Seals history entries into hash chains and later finds the first place where a chain no longer
// holds. To add an entry, its record becomes canonical bytes, which nextEntry hashes together with
// the previous entry's hash; the result is what the following entry must name. To check,
// verifyChain splits the entries by station, sorts them by sequence and has firstBreak walk each
// chain, testing an entry's own hash before its link. Both paths share chainStart and chainHash,
// so changing either makes stored entries fail.
QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Conversion to UTC makes the text independent of the local zone: 09:30 at UTC-3 is written as
// 12:30. The milliseconds are written even when zero, so one instant has one text.
QString utcText(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))
                          : QString();
}

QJsonObject valueJson(const ValueTexts& value) {
    return {{QStringLiteral("wire"), value.wire}, {QStringLiteral("shown"), value.shown}};
}

// The keys come from kAllBoardFields, so a field added there also enters the hashed bytes and
// calls for a new content version.
QJsonObject configurationJson(const ConfigurationTexts& configuration) {
    QJsonObject object;
    for (const BoardField field : kAllBoardFields) {
        object.insert(fieldJsonKey(field), valueJson(configuration.at(fieldIndex(field))));
    }
    return object;
}

// A missing reading becomes null rather than a pair of empty texts, so "not read back" and "read
// back as empty" hash differently.
QJsonObject fieldWriteJson(const FieldWrite& f) {
    return {{QStringLiteral("field"), fieldJsonKey(f.field)},
            {QStringLiteral("before"), valueJson(f.before)},
            {QStringLiteral("sent"), valueJson(f.sent)},
            {QStringLiteral("notSent"), f.notSent},
            {QStringLiteral("acknowledged"), f.acknowledged},
            {QStringLiteral("readBack"),
             f.readBack ? QJsonValue(valueJson(*f.readBack)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("verified"), f.verified}};
}

QString breakText(const ChainEntry& entry, const QString& what) {
    return QStringLiteral("Entrada %1 da estação %2: %3").arg(entry.uuid, entry.station, what);
}

// Fills the verdict for the entry to blame. The counts of entries and stations stay 0, since
// verifyChain sets them just for an intact history.
ChainVerdict broken(ChainBreak kind, const ChainEntry& entry, qint64 missingSequence = 0) {
    ChainVerdict verdict;
    verdict.broken = kind;
    verdict.station = entry.station;
    verdict.uuid = entry.uuid;
    verdict.missingSequence = missingSequence;
    switch (kind) {
        case ChainBreak::altered:
            verdict.text = breakText(entry, QStringLiteral("alterada"));
            break;
        case ChainBreak::missing:
            verdict.text = breakText(
                entry, QStringLiteral("falta a entrada anterior (nº %1)").arg(missingSequence));
            break;
        case ChainBreak::outOfOrder:
            verdict.text = breakText(entry, QStringLiteral("fora de ordem"));
            break;
        case ChainBreak::inserted:
            verdict.text = breakText(entry, QStringLiteral("inserida"));
            break;
        case ChainBreak::none:
            break;
    }
    return verdict;
}

// The content names another entry, station or kind than the columns beside it: one of them
// changed. A content that names none of them (a check's names no kind) is not compared.
bool contentNamesAnother(const ChainEntry& entry) {
    // Bytes that do not parse as a JSON object give an empty one, so nothing differs here and the
    // hash comparison alone judges them.
    const QJsonObject content = QJsonDocument::fromJson(entry.canonicalContent).object();
    const auto differs = [&](const char* key, const QString& column) {
        const QString named = content.value(QLatin1String(key)).toString();
        return !named.isEmpty() && named != column;
    };
    return differs("uuid", entry.uuid) || differs("station", entry.station) ||
           differs("kind", entry.kind);
}

// The hash covers the previous hash and the content but not the uuid, station and kind columns,
// hence the second test. The sequence is outside both; firstBreak checks it against the
// neighbouring entries.
bool altered(const ChainEntry& entry) {
    return chainHash(entry.previousHash, entry.canonicalContent) != entry.hash ||
           contentNamesAnother(entry);
}

// Of two entries with one sequence number, the one the chain goes on from is genuine; the other
// was inserted (the later stored, when nothing follows either).
const ChainEntry& insertedOfTwin(const ChainEntry& first, const ChainEntry& second,
                                 const ChainEntry* following) {
    // With twins a and b both numbered 4, an entry 5 that names b's hash makes a the inserted one.
    // In the other cases b is blamed, even when entry 5 names neither.
    return following != nullptr && following->previousHash == second.hash ? first : second;
}

// The first break of one station's chain, its entries in sequence order; nullopt when whole.
std::optional<ChainVerdict> firstBreak(const QString& station, const QList<ChainEntry>& chain) {
    // Gathered before the walk, so a link to an entry placed elsewhere in the chain can be told
    // from a link to one that is not there.
    QSet<QString> hashes;
    for (const ChainEntry& e : chain) {
        hashes.insert(e.hash);
    }
    const QString start = chainStart(station);
    const ChainEntry* prior = nullptr;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const ChainEntry& e = chain.at(i);
        // Comes first because the later tests compare this entry's link and hash, which mean
        // something only while they agree with its content.
        if (altered(e)) {
            return broken(ChainBreak::altered, e);
        }
        const qint64 expectedSequence = prior != nullptr ? prior->sequence + 1 : 1;
        // Must precede the link test: there, twins that follow the same entry would have the first
        // one blamed even when the chain goes on from it.
        if (prior != nullptr && e.sequence == prior->sequence) {
            // Skips further entries with the same number to reach the next higher one, whose link
            // decides between the twins.
            const auto following =
                std::find_if(chain.begin() + i + 1, chain.end(),
                             [&](const ChainEntry& n) { return n.sequence > e.sequence; });
            return broken(
                ChainBreak::inserted,
                insertedOfTwin(*prior, e, following != chain.end() ? &*following : nullptr));
        }
        const QString& expectedPrevious = prior != nullptr ? prior->hash : start;
        if (e.previousHash != expectedPrevious) {
            // Both follow the same entry: the chain goes on from this one, past the prior.
            if (prior != nullptr && e.previousHash == prior->previousHash) {
                return broken(ChainBreak::inserted, *prior);
            }
            // The link names a known entry, or the start, but not the one just before. If entries
            // 2 and 3 exchange numbers, the one now numbered 2 names the hash of the one now
            // numbered 3.
            if (hashes.contains(e.previousHash) || e.previousHash == start) {
                return broken(ChainBreak::outOfOrder, e);
            }
            // The link names a hash that no entry here has: with 3 removed from 1 to 4, entry 4 is
            // blamed and 3 is reported.
            return broken(ChainBreak::missing, e, expectedSequence);
        }
        // The link fits but the number does not, which the hash cannot show. An entry numbered 4
        // that links correctly to number 2 is reported as missing 3.
        if (e.sequence != expectedSequence) {
            return broken(ChainBreak::missing, e, expectedSequence);
        }
        prior = &e;
    }
    return std::nullopt;
}

}  // namespace

// The station's name gives each station its own start, so a chain moved to another station fails
// at its first entry even if its contents name no station.
QString chainStart(const QString& station) {
    return sha256Hex(QByteArrayLiteral("qlx4200:") + station.toUtf8());
}

// The order of the keys below has no effect, as canonicalJson sorts them, but renaming a key or
// changing a value's type changes the hash. The fields array keeps the record's order.
QByteArray canonicalWriteContent(const QString& writeUuid, const WriteRecord& record) {
    QJsonArray fields;
    for (const FieldWrite& f : record.fields) {
        fields.append(fieldWriteJson(f));
    }
    const QJsonObject content{
        {QStringLiteral("kind"), QString::fromLatin1(kWriteEntryKind)},
        {QStringLiteral("contentVersion"), kWriteContentVersion},
        {QStringLiteral("uuid"), writeUuid},
        {QStringLiteral("time"), utcText(record.time)},
        {QStringLiteral("station"), record.station},
        {QStringLiteral("user"), record.user},
        {QStringLiteral("tool"), record.tool},
        {QStringLiteral("toolVersion"), record.toolVersion},
        {QStringLiteral("board"),
         QJsonObject{{QStringLiteral("serialNumber"), record.board.serialNumber},
                     {QStringLiteral("hardwareVersion"), record.board.hardwareVersion},
                     {QStringLiteral("firmwareVersion"), record.board.firmwareVersion}}},
        {QStringLiteral("asFound"), configurationJson(record.asFound)},
        {QStringLiteral("asLeft"), configurationJson(record.asLeft)},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("profileName"), record.profileName},
        {QStringLiteral("profileSha256"), record.profileSha256},
        {QStringLiteral("checkUuid"), record.checkUuid},
        {QStringLiteral("operator"), record.operatorName},
        {QStringLiteral("workOrder"), record.workOrder},
        {QStringLiteral("reason"), record.reason}};
    return canonicalJson(content);
}

QByteArray canonicalCheckContent(const QJsonObject& checkJson) { return canonicalJson(checkJson); }

QString chainHash(const QString& previousHash, const QByteArray& canonicalContent) {
    // The length counts UTF-8 bytes, not characters; a usual 64-digit hash puts "64:" before it.
    const QByteArray previous = previousHash.toUtf8();
    return sha256Hex(QByteArrayLiteral("qlx4200-chain/1 ") + QByteArray::number(previous.size()) +
                     ':' + previous + canonicalContent);
}

// The caller must pass the latest entry of the same station, which is not checked here. Passing an
// older one repeats a sequence number, and verifyChain then reports an inserted entry.
ChainEntry nextEntry(const ChainEntry* previous, const QString& station, const QString& uuid,
                     const QString& kind, const QByteArray& canonicalContent) {
    ChainEntry entry;
    entry.station = station;
    entry.uuid = uuid;
    entry.kind = kind;
    entry.canonicalContent = canonicalContent;
    entry.previousHash = previous != nullptr ? previous->hash : chainStart(station);
    entry.hash = chainHash(entry.previousHash, canonicalContent);
    entry.sequence = previous != nullptr ? previous->sequence + 1 : 1;
    return entry;
}

ChainVerdict verifyChain(QList<ChainEntry> entries) {
    const qsizetype count = entries.size();
    QMap<QString, QList<ChainEntry>> chains;  // by station, in the order of their names
    for (ChainEntry& entry : entries) {
        // The map copies the station as its key before append moves the entry out, and the emptied
        // list is not read again.
        chains[entry.station].append(std::move(entry));
    }
    for (auto chain = chains.begin(); chain != chains.end(); ++chain) {
        // Stable: two entries with one number stay in the order they were stored in.
        std::stable_sort(
            chain->begin(), chain->end(),
            [](const ChainEntry& a, const ChainEntry& b) { return a.sequence < b.sequence; });
        // Returns at the first broken station, so the stations after it by name remain unchecked.
        if (const std::optional<ChainVerdict> verdict = firstBreak(chain.key(), *chain)) {
            return *verdict;
        }
    }
    // Reached only when no chain broke; an empty list also ends here, intact with 0 entries and 0
    // stations.
    ChainVerdict verdict;
    verdict.entries = count;
    verdict.stations = chains.size();
    verdict.text =
        QStringLiteral("Histórico íntegro: %1 de %2")
            .arg(counted(verdict.entries, QStringLiteral("entrada"), QStringLiteral("entradas")),
                 counted(verdict.stations, QStringLiteral("estação"), QStringLiteral("estações")));
    return verdict;
}

}  // namespace qlx::history
