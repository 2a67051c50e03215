// A history whose chains `history --verify` checks, and the tamperings made on it with SQL: the
// same statements on the local file and on the server.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "entry_chain.h"
#include "history.h"
#include "history_database.h"
#include "history_texts.h"
#include "sample_check.h"

namespace qlx::history {

// Gives the history tests one known chain and the ways to break it. fillChainedHistory records
// entries built by chainedWrite and keeps their uuids and a precomputed forged link in a
// ChainedHistory; chainTamperings turns those into SQL statements, each set paired with the
// verdict line expected for it. The filling must come first, because the statements and verdicts
// name the uuids it kept. The verdicts count on the chain order it leaves: write 1, write 2, the
// check, write 3, write 4.
inline const QString kChainStation = QStringLiteral("bancada-1");

// What fillChainedHistory kept: the writes of kChainStation oldest first, its check, and the
// link an entry forged to follow the second write would carry.
struct ChainedHistory {
    QStringList writes;
    QString check;
    // Fixed beforehand, so the forged hash, the inserted row and the expected verdict all name the
    // same entry.
    QString forgedUuid = QStringLiteral("00000000-0000-4000-8000-00000000f0f0");
    // Stays at its default when the second write cannot be read back.
    ChainLink forged;
};

// Everything that varies comes from the station and n, so two calls with the same arguments give
// the same record. For n = 2 that is 09:02:00 UTC, serial SN2, offset 3.0 and work order OS-2.
inline WriteRecord chainedWrite(const QString& station, int n) {
    WriteRecord write;
    write.time = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).addSecs(60 * n);
    write.station = station;
    write.user = QStringLiteral("bancada");
    write.tool = QStringLiteral("qlx4200-cli");
    write.toolVersion = QStringLiteral("1.2.3");
    write.board = {QStringLiteral("SN%1").arg(n), QStringLiteral("0102"), QStringLiteral("0304")};
    FieldValues found;
    write.asFound = configurationTexts(found);
    write.asLeft = write.asFound;
    FieldWrite offset;
    offset.field = BoardField::offset;
    offset.before = valueTexts(BoardField::offset, 0.0);
    // The offset sent runs from 2.0 (n = 1) to 6.0 (n = 5). None of these is the 9.9 that a
    // tampering puts in its place, so that UPDATE does change the row.
    offset.sent = valueTexts(BoardField::offset, 1.0 + n);
    offset.acknowledged = true;
    offset.readBack = offset.sent;
    offset.verified = true;
    write.fields = {offset};
    write.operatorName = QStringLiteral("Ana Souza");
    write.workOrder = QStringLiteral("OS-%1").arg(n);
    write.reason = QStringLiteral("ajuste %1").arg(n);
    return write;
}

// Four writes of kChainStation with a check between the second and the third (its chain: five
// entries), and one write of another station.
inline ChainedHistory fillChainedHistory(History& history) {
    ChainedHistory kept;
    // EXPECT is used here rather than ASSERT because a fatal assertion needs a function that
    // returns void.
    for (int n = 1; n <= 4; ++n) {
        const RecordResult result = history.record(chainedWrite(kChainStation, n));
        EXPECT_TRUE(result.kept) << result.problem.toStdString();
        // Appended even if the record was not kept, so the list has four items and the at() calls
        // further on stay in range.
        kept.writes << result.writeUuid;
        // The check takes number 3 in the chain, which moves the third and fourth writes to
        // numbers 4 and 5. Its time, 09:02:30, also falls between those of its neighbours.
        if (n == 2) {
            const MeasurementCheck check = sampleCheck(
                QStringLiteral("SN2"), QDateTime(QDate(2026, 3, 2), QTime(9, 2, 30), Qt::UTC));
            EXPECT_TRUE(history.recordCheck(check).kept);
            kept.check = check.uuid;
        }
    }
    // This write belongs to another station, so it does not extend the chain that the verdicts
    // speak of.
    EXPECT_TRUE(history.record(chainedWrite(QStringLiteral("bancada-2"), 5)).kept);
    // The file is opened a second time to read the second write as it was stored: its hash and
    // number are needed to forge a successor.
    HistoryDatabase file;
    EXPECT_EQ(file.openLocal(history.databasePath()), QString());
    QString problem;
    const std::optional<StoredWrite> second = file.write(kept.writes.at(1), &problem);
    EXPECT_TRUE(second) << problem.toStdString();
    if (second) {
        ChainEntry previous;
        previous.hash = second->chain.hash;
        previous.sequence = second->chain.sequence;
        // The forged content is the second write's record under the forged uuid. The hash
        // therefore fits the row that the last tampering copies from that write, and the link
        // itself points correctly at the second write.
        const ChainEntry forged = nextEntry(&previous, kChainStation, kept.forgedUuid,
                                            QString::fromLatin1(kWriteEntryKind),
                                            canonicalWriteContent(kept.forgedUuid, second->record));
        kept.forged = {forged.sequence, forged.previousHash, forged.hash};
    }
    return kept;
}

// One tampering: its statements (SQL that SQLite and PostgreSQL both take) and the verdict line
// `history --verify` gives for the source it was made on.
struct Tampering {
    const char* name;
    // Run in the order given: the deletion removes a write's field rows before the write, and the
    // swap passes through a temporary number.
    QStringList statements;
    QString verdict;  // after "<source>: "
};

// The columns that a forged row copies unchanged from a real one. The uuid and the three chain
// columns are left out, because the INSERT gives them values of its own.
inline QStringList writeColumnsExcept() {
    return {QStringLiteral("written_at"),       QStringLiteral("station"),
            QStringLiteral("os_user"),          QStringLiteral("tool"),
            QStringLiteral("tool_version"),     QStringLiteral("serial_number"),
            QStringLiteral("hardware_version"), QStringLiteral("firmware_version"),
            QStringLiteral("profile_name"),     QStringLiteral("profile_sha256"),
            QStringLiteral("as_found"),         QStringLiteral("as_left"),
            QStringLiteral("check_uuid"),       QStringLiteral("operator_name"),
            QStringLiteral("work_order"),       QStringLiteral("reason")};
}

inline QList<Tampering> chainTamperings(const ChainedHistory& kept) {
    // The station is spelled out in the text, so it must change together with kChainStation.
    const auto entry = [](const QString& uuid, const char* what) {
        return QStringLiteral("Entrada %1 da estação bancada-1: %2")
            .arg(uuid, QString::fromUtf8(what));
    };
    // Positions in kept.writes are not chain numbers: at(1) is entry 2, but at(2) is entry 4,
    // since the check lies between them.
    const QString& second = kept.writes.at(1);
    const QString& third = kept.writes.at(2);
    const QString copied = writeColumnsExcept().join(QStringLiteral(", "));
    // Leaves out uuid and write_uuid: the copied field rows get a new uuid by the suffix -x and
    // belong to the forged write.
    const QString entryColumns = QStringLiteral(
        "position, field, before_wire, before_shown, sent_wire, sent_shown, acknowledged, "
        "read_back_wire, read_back_shown, verified, not_sent");
    // A deleted entry cannot be named, so the verdict falls on the one after it, the fourth write,
    // which misses number 4. The swap moves the second write from 2 to 100, the check from 3 to 2,
    // then the write from 100 to 3, so the two never share a number; the check now comes first and
    // is the one reported. In the insertion the same column list serves as target and as SELECT
    // list, which keeps the columns paired.
    return {
        {"a value sent, changed",
         {QStringLiteral("UPDATE history_entries SET sent_shown = '9.9' WHERE write_uuid = '%1'")
              .arg(third)},
         entry(third, "alterada")},
        {"the operator of a write, changed",
         {QStringLiteral("UPDATE history_writes SET operator_name = 'Outro' WHERE uuid = '%1'")
              .arg(second)},
         entry(second, "alterada")},
        {"a check's verdict, changed in its column beside the JSON",
         {QStringLiteral("UPDATE history_checks SET verdict = 'failed' WHERE uuid = '%1'")
              .arg(kept.check)},
         entry(kept.check, "alterada")},
        {"a check's work order, changed in its JSON",
         {QStringLiteral("UPDATE history_checks SET check_json = REPLACE(check_json, "
                         "'OS-2026-17', 'OS-1') WHERE uuid = '%1'")
              .arg(kept.check)},
         entry(kept.check, "alterada")},
        {"a write deleted",
         {QStringLiteral("DELETE FROM history_entries WHERE write_uuid = '%1'").arg(third),
          QStringLiteral("DELETE FROM history_writes WHERE uuid = '%1'").arg(third)},
         entry(kept.writes.at(3), "falta a entrada anterior (nº 4)")},
        {"two entries swapped",
         {QStringLiteral("UPDATE history_writes SET chain_sequence = 100 WHERE uuid = '%1'")
              .arg(second),
          QStringLiteral("UPDATE history_checks SET chain_sequence = 2 WHERE uuid = '%1'")
              .arg(kept.check),
          QStringLiteral("UPDATE history_writes SET chain_sequence = 3 WHERE uuid = '%1'")
              .arg(second)},
         entry(kept.check, "fora de ordem")},
        {"an entry inserted after the second write",
         {QStringLiteral("INSERT INTO history_writes (uuid, %1, chain_sequence, previous_hash, "
                         "entry_hash) SELECT '%2', %1, %3, '%4', '%5' FROM history_writes WHERE "
                         "uuid = '%6'")
              .arg(copied, kept.forgedUuid, QString::number(kept.forged.sequence),
                   kept.forged.previousHash, kept.forged.hash, second),
          QStringLiteral("INSERT INTO history_entries (uuid, write_uuid, %1) SELECT uuid || '-x', "
                         "'%2', %1 FROM history_entries WHERE write_uuid = '%3'")
              .arg(entryColumns, kept.forgedUuid, second)},
         entry(kept.forgedUuid, "inserida")},
    };
}

}  // namespace qlx::history
