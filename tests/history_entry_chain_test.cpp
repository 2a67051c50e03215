// Tests the history's chain: the canonical contents, the hashes, and the verdict on a table of
// tamperings, each named with its station and entry.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <functional>

#include "canonical_json.h"
#include "entry_chain.h"

namespace qlx::history {
namespace {

// BANCADA-1 sorts before BANCADA-2, which the case with breaks in both stations relies on.
const QString kStationA = QStringLiteral("BANCADA-1");
const QString kStationB = QStringLiteral("BANCADA-2");

WriteRecord sampleWrite(const QString& station, int n) {
    WriteRecord r;
    r.time = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 250), QTimeZone::utc())
                 .addSecs(qint64{60} * n);
    r.station = station;
    r.user = QStringLiteral("operador");
    r.tool = QStringLiteral("qlx4200-toolkit");
    r.toolVersion = QStringLiteral("1.4.0");
    r.board = {QStringLiteral("KV42001234567%1").arg(n), QStringLiteral("H2"),
               QStringLiteral("F3.1")};
    // Each field gets its own texts, and as-left is 16 above as-found: index 1 has wire 00000001
    // found and 00000011 left, shown as 1 and 17. Content that mixed up two fields or the two
    // configurations would therefore differ.
    for (std::size_t i = 0; i < kBoardFieldCount; ++i) {
        const auto k = static_cast<int>(i);
        r.asFound.at(i) = {QStringLiteral("%1").arg(k, 8, 16, QLatin1Char('0')),
                           QString::number(k)};
        r.asLeft.at(i) = {QStringLiteral("%1").arg(k + 16, 8, 16, QLatin1Char('0')),
                          QString::number(k + 16)};
    }
    // Set by position: field, before, sent, notSent, acknowledged, readBack, verified. This field
    // was sent, acknowledged and read back as sent, so the tests can turn each of these flags the
    // other way.
    r.fields = {FieldWrite{BoardField::offset,
                           {QStringLiteral("00000000"), QStringLiteral("0")},
                           {QStringLiteral("3FA00000"), QStringLiteral("1.3")},
                           false,
                           true,
                           ValueTexts{QStringLiteral("3FA00000"), QStringLiteral("1.3")},
                           true}};
    r.profileName = QStringLiteral("linha-a.json");
    // As long as the hexadecimal text of a SHA-256, but the hash of no particular profile.
    r.profileSha256 = QString(64, QLatin1Char('a'));
    return r;
}

// A small object in place of a full check: a check's content is the canonical form of whatever
// JSON it is given. The UUID and station are in it because they have to agree with the entry's
// own.
QJsonObject sampleCheck(const QString& uuid, const QString& station, double error) {
    return {{QStringLiteral("uuid"), uuid},
            {QStringLiteral("station"), station},
            {QStringLiteral("stage"), QStringLiteral("asFound")},
            {QStringLiteral("points"), QJsonArray{QJsonObject{{QStringLiteral("nominal"), 25},
                                                              {QStringLiteral("error"), error}}}}};
}

// Odd entries are writes, even ones checks: "a1" (write), "a2" (check), ...
QByteArray sampleContent(const QString& uuid, const QString& station, int n) {
    // The error grows with n, so a2 holds 0.02 and the case that sets it to 0.0 is a real change.
    return n % 2 == 1 ? canonicalWriteContent(uuid, sampleWrite(station, n))
                      : canonicalCheckContent(sampleCheck(uuid, station, 0.01 * n));
}

QList<ChainEntry> sampleChain(const QString& station, const QString& tag, int count) {
    QList<ChainEntry> chain;
    for (int n = 1; n <= count; ++n) {
        const QString uuid = tag + QString::number(n);
        // The pointer to the last entry is used up inside nextEntry, before the new entry is
        // appended, so a list that moves its storage when it grows does no harm. The first entry
        // has no predecessor and gets nullptr.
        chain << nextEntry(chain.isEmpty() ? nullptr : &chain.last(), station, uuid,
                           n % 2 == 1 ? kWriteEntryKind : kCheckEntryKind,
                           sampleContent(uuid, station, n));
    }
    return chain;
}

// Station A's five entries and station B's four, interleaved as the server stores them.
QList<ChainEntry> twoStations() {
    // The result is a1 b1 a2 b2 a3 b3 a4 b4 a5. No two neighbours in the list belong to one
    // station, so the verdict has to follow each station's own chain and not the order of the
    // list.
    const QList<ChainEntry> a = sampleChain(kStationA, QStringLiteral("a"), 5);
    const QList<ChainEntry> b = sampleChain(kStationB, QStringLiteral("b"), 4);
    QList<ChainEntry> all;
    for (qsizetype i = 0; i < a.size(); ++i) {
        all << a.at(i);
        if (i < b.size()) {
            all << b.at(i);
        }
    }
    return all;
}

// Gives a reference into the list, so a case can tamper in place. It holds only until the list
// grows or shrinks.
ChainEntry& entry(QList<ChainEntry>& entries, const QString& uuid) {
    for (ChainEntry& e : entries) {
        if (e.uuid == uuid) {
            return e;
        }
    }
    // An unknown UUID fails the test but still needs something to refer to: the static entry keeps
    // the reference valid, and changes made to it do not reach the list.
    ADD_FAILURE() << "no entry " << uuid.toStdString();
    static ChainEntry none;
    return none;
}

void removeEntry(QList<ChainEntry>& entries, const QString& uuid) {
    // A UUID that is not in the list removes nothing and raises no failure, so a misspelt one
    // shows only through the verdict.
    entries.removeIf([&](const ChainEntry& e) { return e.uuid == uuid; });
}

// Every entry of `station` from `from` on moves by `by` in the sequence.
void renumber(QList<ChainEntry>& entries, const QString& station, qint64 from, qint64 by) {
    // Only the numbers move. Hashes and contents stay as they were, so a renumbered chain still
    // shows its old links. From 4 by -1, a4 becomes 3 and a5 becomes 4.
    for (ChainEntry& e : entries) {
        if (e.station == station && e.sequence >= from) {
            e.sequence += by;
        }
    }
}

// An entry made as the chain would make it, linked after `after` and given `after`'s next number.
ChainEntry forgedAfter(QList<ChainEntry>& entries, const QString& after) {
    const ChainEntry& previous = entry(entries, after);
    // Link and hash are correct, so the entry holds up when looked at alone. After a2 it gets
    // number 3, the one a3 already has, and only that clash can give it away.
    return nextEntry(&previous, previous.station, QStringLiteral("x1"), kWriteEntryKind,
                     canonicalWriteContent(QStringLiteral("x1"), sampleWrite(previous.station, 9)));
}

// Works out the hash with Qt alone, so the expected values do not come from the functions under
// test.
QString hexSha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST(EntryChainTest, NamesTheFirstTamperingOfEachKind) {
    // Each case tampers with a new copy of the two chains and states the whole verdict: kind of
    // break, station, entry, missing number and text. missingSequence stays 0 for the kinds of
    // break that are not about a missing entry.
    const struct {
        const char* name;
        std::function<void(QList<ChainEntry>&)> tamper;
        ChainBreak broken;
        QString station;
        const char* uuid;
        qint64 missingSequence;
        const char* text;
    } cases[] = {
        {"both stations intact, interleaved",
         [](QList<ChainEntry>&) {},
         ChainBreak::none,
         {},
         "",
         0,
         "Histórico íntegro: 9 entradas de 2 estações"},
        {"a write's field changed",
         [](QList<ChainEntry>& all) {
             // Rebuilds a3's record exactly and changes one field. The stored hash is left alone,
             // so it no longer fits the content.
             WriteRecord changed = sampleWrite(kStationA, 3);
             changed.user = QStringLiteral("outro");
             entry(all, QStringLiteral("a3")).canonicalContent =
                 canonicalWriteContent(QStringLiteral("a3"), changed);
         },
         ChainBreak::altered, kStationA, "a3", 0, "Entrada a3 da estação BANCADA-1: alterada"},
        {"a check's value changed",
         [](QList<ChainEntry>& all) {
             // The same for a check, whose content is JSON from another builder: one measured
             // value goes from 0.02 to 0.0.
             entry(all, QStringLiteral("a2")).canonicalContent =
                 canonicalCheckContent(sampleCheck(QStringLiteral("a2"), kStationA, 0.0));
         },
         ChainBreak::altered, kStationA, "a2", 0, "Entrada a2 da estação BANCADA-1: alterada"},
        {"the first entry altered",
         [](QList<ChainEntry>& all) {
             // The first entry links to the station's start value and not to another entry, yet a
             // change in its content must be found like any other.
             WriteRecord changed = sampleWrite(kStationA, 1);
             changed.asFound.at(fieldIndex(BoardField::offset)).wire = QStringLiteral("3F800000");
             entry(all, QStringLiteral("a1")).canonicalContent =
                 canonicalWriteContent(QStringLiteral("a1"), changed);
         },
         ChainBreak::altered, kStationA, "a1", 0, "Entrada a1 da estação BANCADA-1: alterada"},
        {"an entry's hash rewritten",
         [](QList<ChainEntry>& all) {
             // The content is untouched. The link from a5 is broken by this as well, but a4 comes
             // first in the chain and its own hash already fails, so a4 is named.
             entry(all, QStringLiteral("a4")).hash = QString(64, QLatin1Char('0'));
         },
         ChainBreak::altered, kStationA, "a4", 0, "Entrada a4 da estação BANCADA-1: alterada"},
        {"an entry's UUID changed beside its content",
         [](QList<ChainEntry>& all) {
             // Hash and links still fit, because the content, which says a3, has not changed. The
             // verdict can only come from comparing the entry's UUID with the one in its content,
             // and it names the entry by the UUID it now bears.
             entry(all, QStringLiteral("a3")).uuid = QStringLiteral("a9");
         },
         ChainBreak::altered, kStationA, "a9", 0, "Entrada a9 da estação BANCADA-1: alterada"},
        {"a write's kind changed beside its content",
         [](QList<ChainEntry>& all) {
             // As with the UUID, the hash still fits: the content says "write" while the entry
             // beside it says check.
             entry(all, QStringLiteral("a5")).kind = QString::fromLatin1(kCheckEntryKind);
         },
         ChainBreak::altered, kStationA, "a5", 0, "Entrada a5 da estação BANCADA-1: alterada"},
        {"an entry moved to another station",
         [](QList<ChainEntry>& all) { entry(all, QStringLiteral("b3")).station = kStationA; },
         ChainBreak::altered, kStationA, "b3", 0, "Entrada b3 da estação BANCADA-1: alterada"},
        {"an entry deleted", [](QList<ChainEntry>& all) { removeEntry(all, QStringLiteral("a3")); },
         ChainBreak::missing, kStationA, "a4", 3,
         "Entrada a4 da estação BANCADA-1: falta a entrada anterior (nº 3)"},
        {"an entry deleted, the later ones renumbered",
         [](QList<ChainEntry>& all) {
             // After the removal a4 is number 3 and a5 number 4, so the numbers run without a gap.
             // What remains is a4's previous hash, which is that of the removed a3 and not of a2,
             // so number 3 is still reported missing.
             removeEntry(all, QStringLiteral("a3"));
             renumber(all, kStationA, 4, -1);
         },
         ChainBreak::missing, kStationA, "a4", 3,
         "Entrada a4 da estação BANCADA-1: falta a entrada anterior (nº 3)"},
        {"the first entry deleted",
         [](QList<ChainEntry>& all) { removeEntry(all, QStringLiteral("b1")); },
         ChainBreak::missing, kStationB, "b2", 1,
         "Entrada b2 da estação BANCADA-2: falta a entrada anterior (nº 1)"},
        // The chain cannot tell this from a4's predecessor removed and the numbers closed up:
        // it names the break at a4, after nº 3.
        {"an entry replaced, its own hash made again",
         [](QList<ChainEntry>& all) {
             ChainEntry& replaced = entry(all, QStringLiteral("a3"));
             replaced.canonicalContent.replace("operador", "outro");
             // With its hash made again, a3 is sound in itself and still linked to a2. Only a4
             // tells, since it keeps the hash a3 had before. The missing number is the one after
             // the last good entry: 3 + 1 = 4.
             replaced.hash = chainHash(replaced.previousHash, replaced.canonicalContent);
         },
         ChainBreak::missing, kStationA, "a4", 4,
         "Entrada a4 da estação BANCADA-1: falta a entrada anterior (nº 4)"},
        {"two neighbours swapped",
         [](QList<ChainEntry>& all) {
             // At number 2 the chain now meets a3, which links to a2. As a2 is still in the table,
             // only later, the verdict is out of order and not missing.
             std::swap(entry(all, QStringLiteral("a2")).sequence,
                       entry(all, QStringLiteral("a3")).sequence);
         },
         ChainBreak::outOfOrder, kStationA, "a3", 0,
         "Entrada a3 da estação BANCADA-1: fora de ordem"},
        {"two far apart swapped",
         [](QList<ChainEntry>& all) {
             // b4 now stands at number 1, where an entry linked to the station's start belongs. It
             // links to b3 instead, and b3 is still present, so b4 is named first.
             std::swap(entry(all, QStringLiteral("b1")).sequence,
                       entry(all, QStringLiteral("b4")).sequence);
         },
         ChainBreak::outOfOrder, kStationB, "b4", 0,
         "Entrada b4 da estação BANCADA-2: fora de ordem"},
        {"one inserted, the later ones renumbered",
         [](QList<ChainEntry>& all) {
             // The order counts: the entry is made while a2 is still followed by a3, then a3 to a5
             // move up to 4 to 6, and only then is it added. Added earlier, it would be renumbered
             // along with them. a3 still links to a2, which exposes x1 as the stranger between
             // them.
             const ChainEntry forged = forgedAfter(all, QStringLiteral("a2"));
             renumber(all, kStationA, 3, 1);
             all << forged;
         },
         ChainBreak::inserted, kStationA, "x1", 0, "Entrada x1 da estação BANCADA-1: inserida"},
        {"one inserted beside another's number, stored after it",
         [](QList<ChainEntry>& all) { all << forgedAfter(all, QStringLiteral("a2")); },
         ChainBreak::inserted, kStationA, "x1", 0, "Entrada x1 da estação BANCADA-1: inserida"},
        {"one inserted beside another's number, stored before it",
         [](QList<ChainEntry>& all) { all.prepend(forgedAfter(all, QStringLiteral("a2"))); },
         ChainBreak::inserted, kStationA, "x1", 0, "Entrada x1 da estação BANCADA-1: inserida"},
        {"a gap in the numbers alone",
         [](QList<ChainEntry>& all) { renumber(all, kStationB, 3, 1); }, ChainBreak::missing,
         kStationB, "b3", 3, "Entrada b3 da estação BANCADA-2: falta a entrada anterior (nº 3)"},
        {"breaks in both stations: the station first by name is reported",
         [](QList<ChainEntry>& all) {
             // b2 stands before a5 in the list, but only one break is reported and the stations
             // are taken by name, so the verdict is a5 of BANCADA-1.
             entry(all, QStringLiteral("b2")).hash = QString(64, QLatin1Char('0'));
             entry(all, QStringLiteral("a5")).hash = QString(64, QLatin1Char('0'));
         },
         ChainBreak::altered, kStationA, "a5", 0, "Entrada a5 da estação BANCADA-1: alterada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case, so no tampering carries over into the next one.
        QList<ChainEntry> entries = twoStations();
        c.tamper(entries);
        const ChainVerdict verdict = verifyChain(entries);
        EXPECT_EQ(verdict.broken, c.broken);
        // intact() must agree with the kind of break, so a caller may rely on either.
        EXPECT_EQ(verdict.intact(), c.broken == ChainBreak::none);
        EXPECT_EQ(verdict.station, c.station);
        // The table holds plain literals with accents in some of them, so they are read as UTF-8
        // and not as Latin-1.
        EXPECT_EQ(verdict.uuid, QString::fromUtf8(c.uuid));
        EXPECT_EQ(verdict.missingSequence, c.missingSequence);
        EXPECT_EQ(verdict.text, QString::fromUtf8(c.text));
    }
}

TEST(EntryChainTest, AnEmptyHistoryIsIntact) {
    // Nothing to verify counts as intact, so a new history does not raise an alarm. Zero takes the
    // plural in the text.
    const ChainVerdict verdict = verifyChain({});
    EXPECT_TRUE(verdict.intact());
    EXPECT_EQ(verdict.text, QStringLiteral("Histórico íntegro: 0 entradas de 0 estações"));
}

TEST(EntryChainTest, OneEntryOfOneStationIsSaidInTheSingular) {
    WriteRecord record;
    // The record's station has to match the one given to nextEntry: an entry whose station differs
    // from its content counts as altered, and the text would then be another.
    record.station = kStationA;
    record.time = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    const ChainEntry entry = nextEntry(nullptr, kStationA, QStringLiteral("w1"), kWriteEntryKind,
                                       canonicalWriteContent(QStringLiteral("w1"), record));
    EXPECT_EQ(verifyChain({entry}).text,
              QStringLiteral("Histórico íntegro: 1 entrada de 1 estação"));
}

TEST(EntryChainTest, LinksEachEntryToTheStationsPreviousOne) {
    // Both entries get the same content on purpose, so their hashes can differ only through the
    // previous hash.
    const QByteArray content = QByteArrayLiteral("{\"a\":1}");
    const ChainEntry first =
        nextEntry(nullptr, kStationA, QStringLiteral("u1"), kCheckEntryKind, content);
    EXPECT_EQ(first.sequence, 1);
    // The first entry does not start from an empty hash but from a value made from the station's
    // name, which ties the whole chain to that station.
    EXPECT_EQ(first.previousHash, chainStart(kStationA));
    EXPECT_EQ(first.hash, chainHash(first.previousHash, content));
    EXPECT_EQ(first.station, kStationA);
    EXPECT_EQ(first.uuid, QStringLiteral("u1"));
    EXPECT_EQ(first.kind, QStringLiteral("check"));

    const ChainEntry second =
        nextEntry(&first, kStationA, QStringLiteral("u2"), kWriteEntryKind, content);
    EXPECT_EQ(second.sequence, 2);
    // The link is the predecessor's hash, which itself covers the one before, so each hash depends
    // on the station's whole chain up to that entry.
    EXPECT_EQ(second.previousHash, first.hash);
    EXPECT_EQ(second.hash, chainHash(first.hash, content));
    EXPECT_NE(second.hash, first.hash);
    EXPECT_EQ(second.kind, QStringLiteral("write"));
}

TEST(EntryChainTest, HashesAreLowerCaseSha256OfAnUnambiguousInput) {
    EXPECT_EQ(chainStart(kStationA), hexSha256("qlx4200:BANCADA-1"));
    // A name with accents shows that the name is hashed as UTF-8 bytes. Another encoding would
    // give stations with such names another start.
    EXPECT_EQ(chainStart(QStringLiteral("estação")), hexSha256("qlx4200:estação"));
    EXPECT_NE(chainStart(kStationA), chainStart(kStationB));

    const QString hash = chainHash(chainStart(kStationA), "conteúdo");
    // The input is a tag with a version, the length of the previous hash, a colon, the hash and
    // then the content. The length keeps the border between the two: "ab" with "c" gives 2:abc,
    // while "a" with "bc" gives 1:abc.
    EXPECT_EQ(hash, hexSha256("qlx4200-chain/1 64:" + chainStart(kStationA).toUtf8() + "conteúdo"));
    EXPECT_EQ(hash, hash.toLower());
    EXPECT_EQ(hash.size(), 64);
    // A character moved from the previous hash to the content is another input.
    EXPECT_NE(chainHash(QStringLiteral("ab"), "c"), chainHash(QStringLiteral("a"), "bc"));
}

TEST(EntryChainTest, CanonicalJsonHasOneFormWhateverTheKeyOrderOrSpacing) {
    // Holds what could be written in more than one way: keys out of order, extra spaces, 25.0, a
    // negative zero, exponents, a number that needs 17 digits, and characters with and without
    // escapes.
    const QByteArray spaced =
        "{ \"c\": {\"z\": 1.5, \"y\": -0.0, \"big\": 1e20, \"sum\": 0.30000000000000004, "
        "\"tiny\": 1e-7, \"whole\": 25.0},\n  \"b\": -12, \"a\": [true, false, null, "
        "\"x\\\"\\\\\\n\\u0001é/\"] }";
    const QByteArray canonical =
        "{\"a\":[true,false,null,\"x\\\"\\\\\\u000a\\u0001é/\"],\"b\":-12,\"c\":{\"big\":1e+20,"
        "\"sum\":0.30000000000000004,\"tiny\":1e-07,\"whole\":25,\"y\":0,\"z\":1.5}}";
    const QJsonObject object = QJsonDocument::fromJson(spaced).object();
    // A slip in the JSON above would parse to an empty object. Stopping here tells that apart from
    // a fault in the canonical form.
    ASSERT_FALSE(object.isEmpty());
    EXPECT_EQ(canonicalJson(object), canonical);
    // A check's content is its canonical JSON and nothing more, whereas a write's content also
    // gets a kind and a content version.
    EXPECT_EQ(canonicalCheckContent(object), canonical);
    // The same object built in another order.
    QJsonObject rebuilt;
    rebuilt.insert(QStringLiteral("c"), object.value(QStringLiteral("c")));
    rebuilt.insert(QStringLiteral("b"), -12);
    rebuilt.insert(QStringLiteral("a"), object.value(QStringLiteral("a")));
    EXPECT_EQ(canonicalCheckContent(rebuilt), canonical);
}

// Every field of the record reaches the content: a change to any one of them changes it.
TEST(EntryChainTest, EveryFieldOfAWriteReachesItsContent) {
    const WriteRecord base = sampleWrite(kStationA, 1);
    const QString uuid = QStringLiteral("w1");
    const QByteArray baseContent = canonicalWriteContent(uuid, base);
    // Worked out here and captured by value, so the lambdas in the table can pick a field of a
    // configuration by its index.
    const auto offsetFound = fieldIndex(BoardField::offset);
    const auto nameLeft = fieldIndex(BoardField::name);
    // One change per row, so a failure names the field that does not reach the content. A new
    // field of the record needs a row here, since nothing else would show that it was left out of
    // the hash.
    const struct {
        const char* name;
        std::function<void(WriteRecord&)> change;
    } changes[] = {
        {"time by a millisecond", [](WriteRecord& r) { r.time = r.time.addMSecs(1); }},
        {"station", [](WriteRecord& r) { r.station = QStringLiteral("BANCADA-9"); }},
        {"user", [](WriteRecord& r) { r.user = QStringLiteral("outro"); }},
        {"a character moved from station to user",
         [](WriteRecord& r) {
             // "BANCADA-1" and "operador" become "BANCADA-" and "1operador". Joined together they
             // read the same, so this catches a content that runs its fields together without a
             // border.
             r.station.chop(1);
             r.user.prepend(QLatin1Char('1'));
         }},
        {"tool", [](WriteRecord& r) { r.tool = QStringLiteral("qlx4200-cli"); }},
        {"tool version", [](WriteRecord& r) { r.toolVersion = QStringLiteral("1.4.1"); }},
        {"serial number", [](WriteRecord& r) { r.board.serialNumber += QLatin1Char('9'); }},
        {"hardware version",
         [](WriteRecord& r) { r.board.hardwareVersion = QStringLiteral("H3"); }},
        {"firmware version",
         [](WriteRecord& r) { r.board.firmwareVersion = QStringLiteral("F3.2"); }},
        {"as found wire text",
         [=](WriteRecord& r) { r.asFound.at(offsetFound).wire = QStringLiteral("3F800000"); }},
        {"as found shown text",
         [=](WriteRecord& r) { r.asFound.at(offsetFound).shown = QStringLiteral("1.0"); }},
        {"as left wire text",
         [=](WriteRecord& r) { r.asLeft.at(nameLeft).wire = QStringLiteral("LINHA"); }},
        {"as left shown text",
         [=](WriteRecord& r) { r.asLeft.at(nameLeft).shown = QStringLiteral("LINHA"); }},
        {"as found and as left swapped", [](WriteRecord& r) { std::swap(r.asFound, r.asLeft); }},
        {"a sent field's name", [](WriteRecord& r) { r.fields[0].field = BoardField::input; }},
        {"its value before", [](WriteRecord& r) { r.fields[0].before.wire = QStringLiteral("1"); }},
        {"its value before as shown",
         [](WriteRecord& r) { r.fields[0].before.shown = QStringLiteral("1"); }},
        {"its value sent", [](WriteRecord& r) { r.fields[0].sent.wire = QStringLiteral("1"); }},
        {"its value sent as shown",
         [](WriteRecord& r) { r.fields[0].sent.shown = QStringLiteral("1"); }},
        {"not sent", [](WriteRecord& r) { r.fields[0].notSent = true; }},
        {"acknowledged", [](WriteRecord& r) { r.fields[0].acknowledged = false; }},
        {"not read back", [](WriteRecord& r) { r.fields[0].readBack.reset(); }},
        {"read back", [](WriteRecord& r) { r.fields[0].readBack->wire = QStringLiteral("1"); }},
        {"read back as shown",
         [](WriteRecord& r) { r.fields[0].readBack->shown = QStringLiteral("1"); }},
        {"verified", [](WriteRecord& r) { r.fields[0].verified = false; }},
        {"a field more", [](WriteRecord& r) { r.fields << r.fields.first(); }},
        {"no fields", [](WriteRecord& r) { r.fields.clear(); }},
        {"profile name", [](WriteRecord& r) { r.profileName = QStringLiteral("linha-b.json"); }},
        {"profile SHA-256",
         [](WriteRecord& r) { r.profileSha256 = QString(64, QLatin1Char('b')); }},
        {"the check it came from", [](WriteRecord& r) { r.checkUuid = QStringLiteral("c1"); }},
        {"operator", [](WriteRecord& r) { r.operatorName = QStringLiteral("Ana"); }},
        {"work order", [](WriteRecord& r) { r.workOrder = QStringLiteral("OS-7"); }},
        {"reason", [](WriteRecord& r) { r.reason = QStringLiteral("ajuste"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // A new copy for each row, so changes do not add up and hide a field that has no effect.
        WriteRecord changed = base;
        c.change(changed);
        EXPECT_NE(canonicalWriteContent(uuid, changed), baseContent);
    }
    // The UUID is passed beside the record and not inside it, so it needs a check of its own.
    EXPECT_NE(canonicalWriteContent(QStringLiteral("w2"), base), baseContent);

    // The same moment written with an offset is the same content: the time is kept in UTC.
    WriteRecord offsetTime = base;
    // 09:31:15.250 in UTC becomes 06:31:15.250 at three hours behind. The text of the time would
    // differ without the conversion, and the same write would get another hash.
    offsetTime.time = base.time.toOffsetFromUtc(-3 * 3600);
    EXPECT_EQ(canonicalWriteContent(uuid, offsetTime), baseContent);
}

// The form of a write's content is fixed: every stored chain is hashed over it. A change here
// needs a new content version, not a new expected text.
TEST(EntryChainTest, AWritesContentKeepsItsVersionedForm) {
    WriteRecord r;
    // Seven milliseconds show the padding: the content must say 15.007, not 15.7.
    r.time = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 7), QTimeZone::utc());
    r.station = QStringLiteral("B1");
    r.user = QStringLiteral("u");
    r.tool = QStringLiteral("t");
    r.toolVersion = QStringLiteral("1");
    r.board = {QStringLiteral("S"), QStringLiteral("H"), QStringLiteral("F")};
    r.checkUuid = QStringLiteral("c");
    r.operatorName = QStringLiteral("Ana");
    r.workOrder = QStringLiteral("OS-1");
    r.reason = QStringLiteral("r");
    // readBack is left empty here, which the content writes as null and not as a pair of empty
    // texts. samplingTime appears there under the name updateRate, the name that stored entries
    // use.
    r.fields = {FieldWrite{BoardField::samplingTime,
                           {QStringLiteral("1"), QStringLiteral("1")},
                           {QStringLiteral("2"), QStringLiteral("2")},
                           false,
                           true,
                           std::nullopt,
                           false}};
    const QByteArray content = canonicalWriteContent(QStringLiteral("w"), r);
    // The configurations were never filled in, yet each field is written with empty texts and none
    // is left out, so the shape of the content does not depend on what was known about the board.
    const QByteArray emptyConfiguration =
        "{\"errorSignal\":{\"shown\":\"\",\"wire\":\"\"},\"input\":{\"shown\":\"\",\"wire\":\"\"},"
        "\"name\":{\"shown\":\"\",\"wire\":\"\"},\"offset\":{\"shown\":\"\",\"wire\":\"\"},"
        "\"output\":{\"shown\":\"\",\"wire\":\"\"},\"rangeMax\":{\"shown\":\"\",\"wire\":\"\"},"
        "\"rangeMin\":{\"shown\":\"\",\"wire\":\"\"},\"updateRate\":{\"shown\":\"\",\"wire\":\"\"}"
        "}";
    // Compared as one whole text, so a renamed key, a changed default or a new field fails here
    // even where the other tests still pass. contentVersion is part of the hashed bytes, so
    // entries of another version cannot be taken for these.
    EXPECT_EQ(content,
              "{\"asFound\":" + emptyConfiguration + ",\"asLeft\":" + emptyConfiguration +
                  ",\"board\":{\"firmwareVersion\":\"F\",\"hardwareVersion\":\"H\","
                  "\"serialNumber\":\"S\"},\"checkUuid\":\"c\",\"contentVersion\":1,\"fields\":[{"
                  "\"acknowledged\":true,"
                  "\"before\":{\"shown\":\"1\",\"wire\":\"1\"},\"field\":\"updateRate\","
                  "\"notSent\":false,\"readBack\":null,\"sent\":{\"shown\":\"2\",\"wire\":\"2\"},"
                  "\"verified\":false}],\"kind\":\"write\",\"operator\":\"Ana\","
                  "\"profileName\":\"\","
                  "\"profileSha256\":\"\",\"reason\":\"r\",\"station\":\"B1\",\"time\":\"2026-03-"
                  "02T09:30:15.007Z\","
                  "\"tool\":\"t\",\"toolVersion\":\"1\",\"user\":\"u\",\"uuid\":\"w\","
                  "\"workOrder\":\"OS-1\"}");
}

}  // namespace
}  // namespace qlx::history
