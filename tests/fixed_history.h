// A small history of fixed writes (UUIDs, times and texts the same on every run) whose lines, JSON
// and CSV are kept byte for byte in tests/history_output/.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "history_database.h"
#include "history_texts.h"

namespace qlx::history {

// An expected output, as the code gave it before the history was read in one pass.
inline QByteArray fixedHistoryExpected(const QString& name) {
    QFile file(QStringLiteral(QLX_HISTORY_OUTPUT_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

inline const QString kFixedBoard = QStringLiteral("KV420012345678");

// Four writes: two of one board at the same instant (the later stored comes first), one that
// sent nothing, and one of another board a day earlier; texts with commas, quotes, a tab, a line
// break, a formula's start, accents, a C1 control, DEL and a bidirectional control.
inline void fillFixedHistory(const QString& path) {
    HistoryDatabase db;
    ASSERT_EQ(db.openLocal(path), QString());
    const auto uuid = [](int n) {
        return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    };
    const auto texts = [](const char* wire, const QString& shown) {
        return ValueTexts{QString::fromLatin1(wire), shown};
    };
    FieldValues found;
    found[BoardField::offset] = 0.5;
    found[BoardField::name] = QStringLiteral("Forno");
    const ConfigurationTexts asFound = configurationTexts(found);

    StoredWrite older;
    older.uuid = uuid(1);
    older.entryUuids = {uuid(11)};
    WriteRecord& o = older.record;
    o.time = QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 999), Qt::UTC);
    o.station = QStringLiteral("bancada, 2");
    o.user = QStringLiteral("joão \"jota\"");
    o.tool = QStringLiteral("qlx4200-toolkit");
    o.toolVersion = QStringLiteral("1.0.0");
    o.board = {QStringLiteral("KV420099999999"), QStringLiteral("0102"), QStringLiteral("0304")};
    o.asFound = asFound;
    o.asLeft = asFound;
    FieldWrite rate;
    rate.field = BoardField::samplingTime;
    rate.before = texts("05", QStringLiteral("5 s"));
    rate.sent = texts("10", QStringLiteral("10 s"));
    rate.acknowledged = true;
    rate.readBack = rate.sent;
    rate.verified = true;
    o.fields = {rate};
    ASSERT_EQ(db.store(older), QString());

    StoredWrite first;
    first.uuid = uuid(2);
    first.entryUuids = {uuid(21), uuid(22)};
    WriteRecord& f = first.record;
    f.time = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);
    f.station = QStringLiteral("bancada-1");
    f.user = QStringLiteral("ana");
    f.tool = QStringLiteral("qlx4200-cli");
    f.toolVersion = QStringLiteral("1.2.3");
    f.board = {kFixedBoard, QStringLiteral("0102"), QStringLiteral("0304")};
    f.asFound = asFound;
    f.asLeft = asFound;
    f.profileName = QStringLiteral("forno.json");
    f.profileSha256 = QStringLiteral("ab12");
    FieldWrite offset;
    offset.field = BoardField::offset;
    offset.before = texts("3F000000", QStringLiteral("0.5"));
    offset.sent = texts("3FA00000", QStringLiteral("1.25"));
    offset.acknowledged = true;
    FieldWrite name;
    name.field = BoardField::name;
    name.before = texts("Forno", QStringLiteral("Forno"));
    name.sent = ValueTexts{QStringLiteral("=SOMA(1;2)\t\"x\"\r\né\u0085\u007f\u202e!"),
                           QStringLiteral("=SOMA(1;2)\t\"x\"\r\né\u0085\u007f\u202e!")};
    name.acknowledged = true;
    name.readBack = name.before;
    f.fields = {offset, name};
    ASSERT_EQ(db.store(first), QString());

    StoredWrite nothing;
    nothing.uuid = uuid(3);
    nothing.record = f;
    nothing.record.fields.clear();
    nothing.record.profileName.clear();
    nothing.record.profileSha256.clear();
    ASSERT_EQ(db.store(nothing), QString());

    StoredWrite second;
    second.uuid = uuid(4);
    second.entryUuids = {uuid(41), uuid(42)};
    second.record = f;
    second.record.profileName.clear();
    second.record.profileSha256.clear();
    second.record.station = QStringLiteral("+bancada-1");
    FieldWrite input;
    input.field = BoardField::input;
    input.before = texts("A", QStringLiteral("Pt100"));
    input.sent = texts("B", QStringLiteral("Termopar J"));
    input.notSent = true;
    FieldWrite errorSignal;
    errorSignal.field = BoardField::errorSignal;
    errorSignal.before = texts("0", QStringLiteral("-3,5"));
    errorSignal.sent = texts("1", QStringLiteral("@alto"));
    second.record.fields = {errorSignal, input};
    ASSERT_EQ(db.store(second), QString());
}

}  // namespace qlx::history
