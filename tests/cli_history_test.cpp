// qlx4200-cli and the history: every write is in it, `history` shows it, and a shared server
// receives two benches' writes once each, also after it was down.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <optional>

#include "as_found_profile.h"
#include "board_report.h"
#include "cli_fixture.h"
#include "cli_program.h"
#include "csv_name_cells.h"
#include "device_config_state.h"
#include "exit_codes.h"
#include "fixed_history.h"
#include "history.h"
#include "history_rows.h"
#include "history_texts.h"
#include "output_format.h"
#include "scoped_time_zone.h"
#include "stalled_server.h"
#include "throwaway_postgres.h"
#include "unplug_after_frame.h"

namespace qlx::cli {
namespace {

// Fixture for command lines that keep a history. Each bench is a temporary folder with its own
// history and settings file, and run() copies the `history` member into the environment of every
// run, so switching benches takes effect at the next run. The simulated board isn't part of a
// bench: it keeps its configuration across runs and benches, which is why successive writes in a
// test use different values. The folders go with the fixture, so each test starts with an empty
// history.
class CliHistoryTest : public CliTest {
  protected:
    void SetUp() override {
        // The base class clears the device state but leaves the history without a file, so the
        // bench has to be chosen afterwards for the runs to keep anything.
        CliTest::SetUp();
        useBench(benchA);
    }
    // Changes where the next run keeps its history and finds its settings. An address put into
    // history.environmentUrl stays as it is, so a test that sets it must clear it itself.
    void useBench(const QTemporaryDir& bench) {
        history.databasePath = bench.filePath(QStringLiteral("historico.sqlite"));
        history.settingsPath = bench.filePath(QStringLiteral("qlx4200-toolkit.conf"));
        history.retry = std::chrono::milliseconds(50);
    }
    // The runs share this process, and with it the device state a real program would begin afresh,
    // so it is cleared before each write. The board keeps what earlier writes left on it.
    int write(const QStringList& options) {
        resetDeviceState();
        return run(QStringList{QStringLiteral("write")} + options);
    }
    // Lists the history through the program itself, so it replaces out, err and console: look at
    // an earlier run's output before calling this. The exit code is checked with EXPECT because
    // gtest's ASSERT macros can't be used in a function that returns a value.
    QJsonArray entries(const QStringList& options = {}) {
        EXPECT_EQ(run(QStringList{QStringLiteral("history"), QStringLiteral("--json")} + options),
                  kSuccess)
            << err.toStdString();
        // Text that is not valid JSON gives a null document, and the chain then ends in an empty
        // array, so a broken output shows up as a wrong size in the caller.
        return QJsonDocument::fromJson(out.toUtf8())
            .object()
            .value(QStringLiteral("entries"))
            .toArray();
    }

    QTemporaryDir benchA;
    QTemporaryDir benchB;
};

TEST_F(CliHistoryTest, EveryFieldAWriteSendsIsInTheHistoryWithTheBoardAndWhatItHeld) {
    // Two commands, three fields: offset and name go out in one write and the rate in a second.
    // The checks below rely on this split to tell an entry's identity from its write's.
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("2.5"), QStringLiteral("--name"),
                     QStringLiteral("Forno")}),
              kSuccess)
        << err.toStdString();
    ASSERT_EQ(write({QStringLiteral("--rate"), QStringLiteral("3")}), kSuccess);

    // The newest write comes first, but the fields inside one write keep their sending order:
    // index 0 is the rate, 1 the offset and 2 the name.
    const QJsonArray all = entries();
    ASSERT_EQ(all.size(), 3);
    const QJsonObject newest = all.at(0).toObject();
    EXPECT_EQ(newest.value(QStringLiteral("field")).toString(), QStringLiteral("updateRate"));
    EXPECT_EQ(newest.value(QStringLiteral("sent")).toObject().value(QStringLiteral("wire")),
              QStringLiteral("3"));
    EXPECT_EQ(newest.value(QStringLiteral("tool")).toString(), QStringLiteral("qlx4200-cli"));
    const QJsonObject offset = all.at(1).toObject();
    EXPECT_EQ(offset.value(QStringLiteral("field")).toString(), QStringLiteral("offset"));
    EXPECT_EQ(offset.value(QStringLiteral("serialNumber")).toString(),
              QStringLiteral("KV420012345678"));
    EXPECT_EQ(offset.value(QStringLiteral("before")).toObject().value(QStringLiteral("shown")),
              QStringLiteral("0.0"));
    // The wire text is the value as an IEEE 754 single in hexadecimal. For 2.5 the exponent bits
    // are 128, a factor of 2, and the fraction is 0.25, so 1.25 times 2 gives 40200000.
    EXPECT_EQ(offset.value(QStringLiteral("sent")).toObject().value(QStringLiteral("wire")),
              QStringLiteral("40200000"));
    EXPECT_TRUE(offset.value(QStringLiteral("acknowledged")).toBool());
    // Every write is verified by reading the configuration back.
    EXPECT_EQ(offset.value(QStringLiteral("readBack")).toObject().value(QStringLiteral("wire")),
              QStringLiteral("40200000"));
    EXPECT_TRUE(offset.value(QStringLiteral("verified")).toBool());
    EXPECT_EQ(offset.value(QStringLiteral("profileName")).toString(), QString());
    // Every field has an entry uuid of its own, while the fields of one command share the write's
    // uuid. The server tests below count distinct entry uuids to find an entry delivered twice.
    EXPECT_NE(offset.value(QStringLiteral("uuid")),
              all.at(2).toObject().value(QStringLiteral("uuid")));
    EXPECT_EQ(offset.value(QStringLiteral("writeUuid")),
              all.at(2).toObject().value(QStringLiteral("writeUuid")));

    EXPECT_EQ(entries({QStringLiteral("--serial"), QStringLiteral("outra")}).size(), 0);
    // The entries carry the real time of this run, so the two dates lie far to either side of it
    // and the result doesn't depend on the day the test runs.
    EXPECT_EQ(entries({QStringLiteral("--since"), QStringLiteral("2000-01-01")}).size(), 3);
    EXPECT_EQ(entries({QStringLiteral("--since"), QStringLiteral("2999-01-01")}).size(), 0);

    ASSERT_EQ(run({QStringLiteral("history")}), kSuccess);
    ASSERT_EQ(outLines().size(), 3);
    EXPECT_TRUE(outLines().at(1).contains(QStringLiteral("Offset: 0.0 -> 2.5: conferido na placa")))
        << outLines().at(1).toStdString();
    ASSERT_EQ(run({QStringLiteral("history"), QStringLiteral("--csv")}), kSuccess);
    // One line more than the text listing, for the header. outLines drops the last line feed, so
    // it adds no empty line to the count.
    EXPECT_EQ(outLines().size(), 4);
    EXPECT_TRUE(outLines().at(0).startsWith(QStringLiteral("Hora (UTC),Número de série")));
}

// The text, JSON and CSV of a small fixed history, byte for byte, with a filter and empty. The
// text shows São Paulo's local time with its offset; JSON and CSV stay in UTC whatever the zone.
TEST_F(CliHistoryTest, HistoryOutputsKeepTheirExactBytes) {
    const ScopedTimeZone saoPaulo("America/Sao_Paulo");
    // The order of the rows matters: the "empty" cases need a history without writes and must stay
    // ahead of the first "fixed" one, because nothing empties the file again afterwards.
    const struct {
        QStringList options;
        const char* expected;
    } cases[] = {
        {{}, "empty.txt"},
        {{QStringLiteral("--json")}, "empty.json"},
        {{QStringLiteral("--csv")}, "empty.csv"},
        {{}, "fixed.txt"},
        {{QStringLiteral("--json")}, "fixed.json"},
        {{QStringLiteral("--csv")}, "fixed.csv"},
        {{QStringLiteral("--json"), QStringLiteral("--serial"), history::kFixedBoard},
         "fixed_serial.json"},
        {{QStringLiteral("--csv"), QStringLiteral("--since"), QStringLiteral("2026-03-02")},
         "fixed_since.csv"},
    };
    bool filled = false;
    for (const auto& c : cases) {
        // The fixed writes go in just before the first case that expects them, and the flag keeps
        // the later cases from putting them in again.
        if (!filled && QString::fromLatin1(c.expected).startsWith(QStringLiteral("fixed"))) {
            history::fillFixedHistory(history.databasePath);
            filled = true;
        }
        ASSERT_EQ(run(QStringList{QStringLiteral("history")} + c.options), kSuccess)
            << err.toStdString();
        // Compared as bytes and not line by line, so a changed line end, indent or missing final
        // line feed fails too.
        EXPECT_EQ(out.toUtf8(), history::fixedHistoryExpected(QString::fromLatin1(c.expected)))
            << c.expected;
    }
}

// The JSON written entry by entry is the text of the whole document as Qt indents it and
// jsonText escapes it, for every control character, the bidirectional controls, characters
// outside the plane and halves of surrogate pairs.
TEST(HistoryJsonTest, TheStreamedEntriesAreTheDocumentsOwnText) {
    // Code units 0000 to 00A0, 161 in all: the C0 controls with NUL, the printable ASCII
    // characters, DEL, the C1 controls and the no-break space. Building them in a loop gets NUL in
    // without a literal that would end at it.
    QString every;
    for (char16_t unit = 0; unit <= 0xA0; ++unit) {
        every += QChar(unit);
    }
    // The fourth text splits the pair D83D DE00, which together is 😀, by putting a word between
    // the halves. Each half is then unpaired, a case the whole emoji in the third text doesn't
    // reach.
    const QString texts[] = {
        every,
        QStringLiteral("\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069"),
        QStringLiteral("é ç ✓ \u2028 \u00AD \uFEFF 😀 \"aspas\" \\barra/"),
        QString(QChar(0xD83D)) + QStringLiteral("meio") + QChar(0xDE00),
        QString(),
    };
    // One time for each text above, matched by position, so a new text needs a new time or the
    // loop reads past the end. They cover milliseconds with leading zeros, midnight, a time with
    // an offset (12:05:07.008 at -03:00 is 15:05:07.008 UTC) and an invalid time.
    const QDateTime times[] = {
        QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2026, 7, 4), QTime(12, 5, 7, 8), Qt::OffsetFromUTC, -3 * 3600),
        QDateTime(),
    };
    QList<history::StoredWrite> writes;
    for (const QString& text : texts) {
        history::StoredWrite write;
        write.uuid = text;
        write.entryUuids = {QStringLiteral("e1")};
        write.waiting = text.isEmpty();
        // The number of writes already appended is the index of the current text, 0 on the first
        // pass and 4 on the last. This holds only while the append stays at the end of the loop
        // body.
        write.record.time = times[writes.size()];
        write.record.station = text;
        write.record.board.serialNumber = text;
        history::FieldWrite field;
        field.field = BoardField::name;
        field.before = {text, text};
        field.sent = {QStringLiteral("x"), text};
        // The empty text stands for everything missing at once: its write is waiting, has an
        // invalid time and has no read-back value, so the null forms are compared too.
        field.readBack = text.isEmpty() ? std::nullopt : std::optional(field.before);
        // Two fields per write put two entries into the array for one append, so the separators
        // inside a write are compared as well as those between writes.
        write.record.fields = {field, field};
        writes << write;
    }
    // None, one and all: zero opens and closes the array without an append, one has no separator
    // between writes, and five has them all.
    for (const qsizetype count : {0, 1, 5}) {
        history::HistoryJsonArray streamed(1);
        // The array sits one level inside the outer object, whose text is written by hand here.
        // The four spaces are the indent Qt gives a member at that depth.
        QByteArray json = "{\n    \"entries\": ";
        streamed.open(json);
        for (const history::StoredWrite& write : writes.first(count)) {
            streamed.append(json, write);
        }
        streamed.close(json);
        // QJsonObject keeps its keys sorted, so the whole document has "entries" before
        // "waitingForServer". The text built by hand must follow that order for the bytes to
        // match.
        json += ",\n    \"waitingForServer\": null\n}\n";
        const QString whole = jsonText(
            QJsonObject{{QStringLiteral("entries"), history::historyJson(writes.first(count))},
                        {QStringLiteral("waitingForServer"), QJsonValue()}});
        EXPECT_EQ(json, whole.toUtf8()) << count;
    }
}

// history --csv writes the cells' own characters: a board's name with a CR or a tab is quoted,
// as the saved files have it, and a name a spreadsheet would run is text.
TEST_F(CliHistoryTest, HistoryCsvQuotesANameAndKeepsItsCharacters) {
    for (const NameCell& c : kNameCells) {
        SCOPED_TRACE(c.what);
        BoardConfig config;
        config.name = c.name;
        // The previous pass left "Forno" on the board, and a field that already holds the value
        // asked for isn't sent. Setting the name again gives each pass a change to write and puts
        // this case's name in as the value found.
        board->setConfig(config);
        ASSERT_EQ(write({QStringLiteral("--name"), QStringLiteral("Forno")}), kSuccess)
            << err.toStdString();
        ASSERT_EQ(run({QStringLiteral("history"), QStringLiteral("--csv")}), kSuccess);
        // The newest write's row, next to the header: the name as found, then its wire text.
        ASSERT_GE(outLines().size(), 2);
        // The commas on both sides pin the whole cell, so missing or extra quotes fail. The
        // history grows by one row per case, yet the newest stays at index 1, and outLines cuts at
        // line feeds alone, so a CR in a name doesn't split its row.
        EXPECT_TRUE(outLines().at(1).contains(QStringLiteral(",Nome,") + QString::fromUtf8(c.cell) +
                                              QLatin1Char(',')))
            << outLines().at(1).toStdString();
    }
}

// write --profile: each field sent is named with the profile's file and SHA-256, verified by
// the read back; the board's configuration before and after is kept as found and as left.
TEST_F(CliHistoryTest, AProfilesWriteIsKeptWithItsFileNameAndSha256) {
    // The profile starts as the board's own configuration, so after the change below exactly one
    // field differs from what the board holds.
    ASSERT_EQ(run({QStringLiteral("read"), QStringLiteral("--json")}), kSuccess);
    QJsonObject profile = QJsonDocument::fromJson(out.toUtf8()).object();
    profile.insert(QStringLiteral("rangeMax"), 80.0);
    // The bytes are kept in a variable because the same ones are written to the file and hashed
    // further down. The history must name the file as it was read, not a document formatted again.
    const QByteArray document = QJsonDocument(profile).toJson();
    const QString path = benchA.filePath(QStringLiteral("estufa.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
    // QFile buffers what is written. Closing it puts the bytes on disk before the run opens the
    // same path.
    file.close();
    ASSERT_EQ(write({QStringLiteral("--profile"), path}), kSuccess) << err.toStdString();

    const QJsonArray all = entries();
    // A profile names every field, but just the one that differs is sent and kept: the maximum
    // goes from 100.0 to 80.0, and the others already match the board.
    ASSERT_EQ(all.size(), 1);
    const QJsonObject entry = all.at(0).toObject();
    EXPECT_EQ(entry.value(QStringLiteral("field")).toString(), QStringLiteral("rangeMax"));
    EXPECT_EQ(entry.value(QStringLiteral("profileName")).toString(), QStringLiteral("estufa.json"));
    EXPECT_EQ(entry.value(QStringLiteral("profileSha256")).toString(),
              QString::fromLatin1(
                  QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(entry.value(QStringLiteral("verified")).toBool());
    EXPECT_EQ(entry.value(QStringLiteral("readBack")).toObject().value(QStringLiteral("shown")),
              QStringLiteral("80.0"));
    // The JSON entries checked above describe the field sent. The complete configurations before
    // and after are looked up in the stored write, through a second connection opened once the
    // runs are over.
    history::History kept({history.databasePath, QString(), {}, {}});
    QString problem;
    const QList<history::StoredWrite> writes = kept.writes({}, &problem);
    ASSERT_EQ(writes.size(), 1) << problem.toStdString();
    const std::size_t rangeMaximum = fieldIndex(BoardField::rangeMaximum);
    EXPECT_EQ(writes.first().record.asFound.at(rangeMaximum).shown, QStringLiteral("100.0"));
    EXPECT_EQ(writes.first().record.asLeft.at(rangeMaximum).shown, QStringLiteral("80.0"));
    // A field that was not sent has the same texts on both sides, which shows that both
    // configurations are whole and not limited to what changed.
    EXPECT_EQ(writes.first().record.asLeft.at(fieldIndex(BoardField::name)),
              writes.first().record.asFound.at(fieldIndex(BoardField::name)));
}

TEST_F(CliHistoryTest, AWriteTheHistoryCannotTakeGoesAheadWaitsBesideItAndGoesInLater) {
    // 4096 bytes of 7F make a file that exists and can be opened but lacks the header SQLite looks
    // for, so the history is found damaged instead of being created anew.
    QFile file(history.databasePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x7f'));
    file.close();
    // Keeping the history is secondary to the board: the write goes out and ends in success, and
    // the trouble is told on the error output.
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("4")}), kSuccess);
    // 40800000 is 4.0 as a single: exponent bits 129, a factor of 4, and no fraction. Finding it
    // among the frames shows that the board got the value although the history failed.
    EXPECT_TRUE(writesTo(*board).join(QLatin1Char(' ')).contains(QStringLiteral("40800000")));
    EXPECT_TRUE(err.contains(QStringLiteral("corrompido"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("não entrou no histórico agora")));
    // The message names the file in which the write waits, next to the history and with
    // ".pendentes" added to its name, so the person knows where the record is.
    EXPECT_TRUE(err.contains(history.databasePath + QStringLiteral(".pendentes")));

    // The damaged file put aside, the next run takes the waiting write in before its own.
    ASSERT_TRUE(
        QFile::rename(history.databasePath, history.databasePath + QStringLiteral(".ruim")));
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("5")}), kSuccess);
    const QJsonArray all = entries();
    // Both writes are in the new file, the later one first. The one that waited comes second, so
    // being taken in late doesn't make it look newer than it is.
    ASSERT_EQ(all.size(), 2) << out.toStdString();
    EXPECT_EQ(all.at(0)
                  .toObject()
                  .value(QStringLiteral("sent"))
                  .toObject()
                  .value(QStringLiteral("shown")),
              QStringLiteral("5.0"));
    EXPECT_EQ(all.at(1)
                  .toObject()
                  .value(QStringLiteral("sent"))
                  .toObject()
                  .value(QStringLiteral("shown")),
              QStringLiteral("4.0"));
    // Once its content is in the history the waiting file is gone, so a later run finds nothing to
    // take in a second time.
    EXPECT_FALSE(QFileInfo::exists(history.databasePath + QStringLiteral(".pendentes")));
}

// The limit reached in the middle of a write stops it between two commands, as Ctrl+C does:
// the fields that went out are told and kept, the rest is not sent.
TEST_F(CliHistoryTest, AWriteCutByTheTimeLimitKeepsWhatWentOut) {
    board->goAwayAfter(11 + 1);  // the read, then the offset's write; silent from the minimum on
    // One and a half reply timeouts, turned into the seconds --timeout takes. The limit passes
    // while the minimum is still unanswered. The text is kept because the message expected below
    // repeats it exactly as given.
    const QString limit = QString::number(1.5 * kTestReplyTimeoutMs / 1000.0);
    EXPECT_EQ(write({"--offset", "2", "--min", "-5", "--name", "Linha 4", "--timeout", limit}),
              kLinkFailure);
    // Three fields, three different ends: the offset was answered but not read back, the minimum
    // went out without an answer, and the name never left.
    EXPECT_EQ(outLines(),
              (QStringList{
                  "/dev/ttyACM0: Offset: 0.0 -> 2.0: confirmado; não lido de volta (tempo "
                  "esgotado)",
                  "/dev/ttyACM0: Faixa mínima: 0.0 -> -5.0: sem confirmação: não lido de volta "
                  "(tempo esgotado)",
                  "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": não enviado (tempo "
                  "esgotado)",
              }));
    // Just the end is compared, because messages about the silent board may come first. The count
    // is 1 of 3: the minimum isn't counted as unsent, since its frames did go out.
    EXPECT_TRUE(err.endsWith(
        QStringLiteral(
            "/dev/ttyACM0: tempo esgotado durante a gravação; 1 de 3 campos não foi enviado\n"
            "qlx4200-cli: tempo esgotado: o comando não terminou em %1 s (--timeout)\n")
            .arg(limit)))
        << err.toStdString();
    // 40000000 is 2.0 and C0A00000 is -5.0 (sign bit set, 1.25 times 4). The unanswered minimum is
    // there three times, the first attempt and two repeats, so the limit doesn't cut a command's
    // repeats short. No frame carries the name.
    EXPECT_EQ(writesTo(*board),
              (QStringList{"(D40000000)", "(EC0A00000)", "(EC0A00000)", "(EC0A00000)"}));

    board->comeBack();
    const QJsonArray kept = entries();
    ASSERT_EQ(kept.size(), 3);
    const QJsonObject offset = kept.at(0).toObject();  // one write's fields in sending order
    const QJsonObject minimum = kept.at(1).toObject();
    const QJsonObject name = kept.at(2).toObject();
    EXPECT_EQ(offset.value(QStringLiteral("field")).toString(), QStringLiteral("offset"));
    EXPECT_TRUE(offset.value(QStringLiteral("acknowledged")).toBool());
    EXPECT_FALSE(offset.value(QStringLiteral("verified")).toBool());
    EXPECT_EQ(minimum.value(QStringLiteral("field")).toString(), QStringLiteral("rangeMin"));
    EXPECT_FALSE(minimum.value(QStringLiteral("acknowledged")).toBool());
    // Neither acknowledged nor marked as not sent: the frames left, so the board may hold the new
    // minimum. The history must keep that doubt apart from the name, which certainly did not go
    // out.
    EXPECT_FALSE(minimum.value(QStringLiteral("notSent")).toBool());
    EXPECT_EQ(name.value(QStringLiteral("field")).toString(), QStringLiteral("name"));
    EXPECT_TRUE(name.value(QStringLiteral("notSent")).toBool());
}

// The board unplugged while the second of three writes waits for its answer: that field may be
// on the board, the third never left, and the history says so wherever it is shown.
TEST_F(CliHistoryTest, AFieldThatNeverLeftIsKeptAsNotSent) {
    // Wraps the usual backend and takes the board away once it has received this frame, the write
    // of -5.0. It must be in place before the run, because the fixture hands over whatever
    // `backend` holds when the link is made.
    backend = std::make_shared<UnplugAfterFrame>(makeInProcessBackend(board), board, "(EC0A00000)");
    EXPECT_EQ(write({"--offset", "2", "--min", "-5", "--name", "Linha 4"}), kLinkFailure);
    // The minimum appears once here and three times in the test before: a board that stays silent
    // is asked again, but one that is unplugged ends the write without repeats.
    EXPECT_EQ(writesTo(*board), (QStringList{"(D40000000)", "(EC0A00000)"}));
    EXPECT_EQ(outLines(),
              (QStringList{
                  "/dev/ttyACM0: Offset: 0.0 -> 2.0: confirmado; não lido de volta (placa "
                  "desconectada)",
                  "/dev/ttyACM0: Faixa mínima: 0.0 -> -5.0: sem confirmação: não lido de volta "
                  "(placa desconectada)",
                  "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": não enviado (placa "
                  "desconectada)",
              }));
    // The whole error output is compared, so a second message for the same loss, such as one about
    // a timeout, would fail here.
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: a placa foi desconectada durante a "
                                  "gravação; 1 de 3 campos não foi enviado\n"));

    // Listing the history needs no board, so this works although the backend is still the
    // unplugged one.
    const QJsonArray kept = entries();
    ASSERT_EQ(kept.size(), 3);
    const QJsonObject minimum = kept.at(1).toObject();
    const QJsonObject name = kept.at(2).toObject();
    EXPECT_FALSE(minimum.value(QStringLiteral("notSent")).toBool());
    EXPECT_FALSE(minimum.value(QStringLiteral("acknowledged")).toBool());
    EXPECT_EQ(name.value(QStringLiteral("field")).toString(), QStringLiteral("name"));
    EXPECT_TRUE(name.value(QStringLiteral("notSent")).toBool());
    EXPECT_FALSE(name.value(QStringLiteral("verified")).toBool());

    ASSERT_EQ(run({QStringLiteral("history")}), kSuccess);
    ASSERT_EQ(outLines().size(), 3);
    EXPECT_TRUE(outLines().at(1).contains(
        QStringLiteral("Faixa mínima: 0.0 -> -5.0: sem confirmação, não lido de volta")))
        << outLines().at(1).toStdString();
    EXPECT_TRUE(outLines().at(2).contains(QStringLiteral("Nome: QLX Demo -> Linha 4: não enviado")))
        << outLines().at(2).toStdString();
    ASSERT_EQ(run({QStringLiteral("history"), QStringLiteral("--csv")}), kSuccess);
    ASSERT_EQ(outLines().size(), 4);
    EXPECT_TRUE(outLines().at(0).contains(QStringLiteral(",Conferido,Resultado,")));
    // Index 3 is the name: the header, then offset, minimum and name in sending order. The two
    // cells are those of Conferido and Resultado, so the row says both that the field was not
    // verified and why.
    EXPECT_TRUE(outLines().at(3).contains(QStringLiteral(",não,não enviado,")))
        << outLines().at(3).toStdString();
}

// An offset written as 1.25 on a sensor shown with one decimal: the history keeps the board's
// digits as left and, for the next write, as found; restoring what was found writes them back.
TEST_F(CliHistoryTest, TheHistoryKeepsTheBoardsDigitsAndARestoreWritesThemBack) {
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("1.25")}), kSuccess)
        << err.toStdString();
    // A second, different offset makes the 1.25 left by the first write the value found by this
    // one, so the same digits can be looked up on both sides.
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("2")}), kSuccess);
    QString problem;
    QList<history::StoredWrite> writes;
    {
        // The scope closes the file before the program runs on it again below. The writes are
        // copied out because they are needed after that.
        history::History kept({history.databasePath, QString(), {}, {}});
        writes = kept.writes({}, &problem);
    }
    ASSERT_EQ(writes.size(), 2) << problem.toStdString();
    const std::size_t offset = fieldIndex(BoardField::offset);
    // The shown text is rounded to one decimal while the wire text is exact: 3FA00000 is 1.25,
    // whereas sending the shown 1.3 would be 3FA66666. A restore therefore has to work from the
    // wire text.
    const history::ValueTexts held{QStringLiteral("3FA00000"), QStringLiteral("1.3")};
    // Index 1 is the older write and index 0 the newer one, so what one left must equal what the
    // next found, in both texts.
    EXPECT_EQ(writes.at(1).record.asLeft.at(offset), held);
    EXPECT_EQ(writes.at(1).record.fields.first().readBack->wire, QStringLiteral("3FA00000"));
    EXPECT_EQ(writes.at(0).record.asFound.at(offset), held);
    EXPECT_EQ(writes.at(0).record.fields.first().before, held);

    // "Restaurar como encontrado" for the second write, as the document "Salvar perfil…" keeps.
    const std::optional<ConfigProfile> restore = history::asFoundProfile(writes.at(0));
    // A profile isn't guaranteed for every write, so its presence is asserted before the optional
    // is dereferenced in the lines that follow.
    ASSERT_TRUE(restore.has_value());
    ProfileInformation information;
    information.identity = restore->identity;
    const QString path = benchA.filePath(QStringLiteral("como-encontrado.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The value goes through the profile's JSON and back, as it would for a person who saves it,
    // so the number written there must keep all of 1.25.
    file.write(QJsonDocument(profileJson(restore->values, information)).toJson());
    file.close();
    // The board has recorded the frames of both earlier writes. Clearing them leaves those of the
    // restore alone for the comparison.
    board->clearReceivedFrames();
    ASSERT_EQ(write({QStringLiteral("--profile"), path}), kSuccess) << err.toStdString();
    // One frame, because the other fields of the restored profile already match the board. It
    // carries the original digits 3FA00000.
    EXPECT_EQ(writesTo(*board), QStringList{"(D3FA00000)"});
    EXPECT_EQ(board->config().offset, 1.25F);
}

// A profile's file name is the user's text: a right-to-left override in it is shown as U+FFFD on
// the terminal, so the line reads in its own order, and JSON keeps it exactly in an escape.
TEST_F(CliHistoryTest, ABidiControlInAProfilesNameIsNeutralisedOnTheTerminal) {
    ASSERT_EQ(run({QStringLiteral("read"), QStringLiteral("--json")}), kSuccess);
    QJsonObject profile = QJsonDocument::fromJson(out.toUtf8()).object();
    profile.insert(QStringLiteral("rangeMax"), 80.0);
    const QString name = QStringLiteral("estufa\u202Enosj.json");
    QFile file(benchA.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(profile).toJson());
    file.close();
    ASSERT_EQ(write({QStringLiteral("--profile"), file.fileName()}), kSuccess) << err.toStdString();

    ASSERT_EQ(run({QStringLiteral("history")}), kSuccess);
    // The control is replaced one for one instead of being dropped, so a reader sees that the name
    // holds something unusual at that place.
    EXPECT_TRUE(out.contains(QStringLiteral("(perfil estufa\uFFFDnosj.json)")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QChar(0x202E)));

    ASSERT_EQ(run({QStringLiteral("history"), QStringLiteral("--json")}), kSuccess);
    // JSON leaves the raw character out as well but writes it as an escape, which loses nothing:
    // parsed again in the last line, the name equals the original.
    EXPECT_FALSE(out.contains(QChar(0x202E)));
    EXPECT_TRUE(out.contains(QStringLiteral("estufa\\u202enosj.json"))) << out.toStdString();
    EXPECT_EQ(entries().at(0).toObject().value(QStringLiteral("profileName")).toString(), name);
}

// A server address on the command line that cannot be used stops the line before any board is
// asked: nothing reaches the board, and the entry would not silently stay local.
TEST_F(CliHistoryTest, AnUnusableHistoryUrlIsAnInvalidArgumentAndNothingIsSent) {
    // Three ways to be unusable: a scheme that isn't supported, a colon missing after the scheme,
    // and a password inside the address.
    for (const QString& url : {QStringLiteral("ftp://db/hist"), QStringLiteral("postgresql//db/h"),
                               QStringLiteral("postgresql://ana:segredo@db/hist")}) {
        SCOPED_TRACE(url.toStdString());
        // A write and a report, the two kinds of line here that would otherwise talk to the board,
        // so checking the address first is shown for both.
        for (const QStringList& line :
             {QStringList{QStringLiteral("write"), QStringLiteral("--offset"), QStringLiteral("1")},
              QStringList{QStringLiteral("report"), QStringLiteral("--pdf"),
                          benchA.filePath(QStringLiteral("r.pdf"))}}) {
            board->clearReceivedFrames();
            EXPECT_EQ(run(line + QStringList{QStringLiteral("--history"), url}), kInvalidArguments);
            // All received frames are compared and not just the writing ones, so even a first
            // reading of the board before the address is checked would fail.
            EXPECT_EQ(framesOf(*board), QStringList{});
            EXPECT_TRUE(err.contains(QStringLiteral("endereço do histórico"))) << err.toStdString();
        }
    }
}

// All cases end with the same exit code, so the fragment of the message is what shows that a line
// was refused for the right reason and not for some other fault in it.
TEST_F(CliHistoryTest, BadHistoryInputIsNamedInPortuguese) {
    struct Case {
        QStringList arguments;
        int code;
        const char* message;
    };
    // The dates try what a lenient parser might let through: another order, a signed year, a day
    // that February lacks and a two-digit year. The addresses put a password in a URL, in a URL
    // without its colon, in key=value form and behind an encoded colon (%3A).
    const std::vector<Case> cases{
        {{QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("17/12/2026")},
         kInvalidArguments,
         "--since precisa de uma data no formato AAAA-MM-DD"},
        {{QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("-2026-01-01")},
         kInvalidArguments,
         "--since precisa de uma data no formato AAAA-MM-DD, não \"-2026-01-01\""},
        {{QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("+2026-01-01")},
         kInvalidArguments,
         "--since precisa de uma data no formato AAAA-MM-DD"},
        {{QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("2026-02-30")},
         kInvalidArguments,
         "--since precisa de uma data no formato AAAA-MM-DD"},
        {{QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("26-01-01")},
         kInvalidArguments,
         "--since precisa de uma data no formato AAAA-MM-DD"},
        {{QStringLiteral("history"), QStringLiteral("--json"), QStringLiteral("--csv")},
         kInvalidArguments,
         "--json e --csv não podem ser usados juntos"},
        {{QStringLiteral("history"), QStringLiteral("--history"),
          QStringLiteral("postgresql://ana:segredo@db/hist")},
         kInvalidArguments,
         "a senha não pode ir no endereço"},
        {{QStringLiteral("history"), QStringLiteral("--history"),
          QStringLiteral("postgresql//ana:segredo@db/hist")},
         kInvalidArguments,
         "postgresql//ana:***@db/hist"},
        {{QStringLiteral("history"), QStringLiteral("--history"),
          QStringLiteral("host=db user=ana password=segredo dbname=hist")},
         kInvalidArguments,
         "password=***"},
        {{QStringLiteral("history"), QStringLiteral("--history"),
          QStringLiteral("postgresql://ana%3Asegredo@db/hist")},
         kInvalidArguments,
         "dois-pontos"},
        {{QStringLiteral("history"), QStringLiteral("--history"), QStringLiteral("ftp://db/hist")},
         kInvalidArguments,
         "esquema \"ftp\" desconhecido"},
        {{QStringLiteral("report")}, kInvalidArguments, "report precisa de --pdf"},
        {{QStringLiteral("report"), QStringLiteral("--pdf"), QStringLiteral("r.pdf"),
          QStringLiteral("--port"), QStringLiteral("simulada"), QStringLiteral("--serial"),
          QStringLiteral("KV420012345678")},
         kInvalidArguments,
         "--port e --serial não podem ser usados juntos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run(c.arguments), c.code);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        // Checked for every case: a message may quote the refused address, but the password in it
        // must be left out or shown as ***.
        EXPECT_FALSE(err.contains(QStringLiteral("segredo")));
    }
}

// The report compares by the text the board sent: a real differing in its last hexadecimal digit
// has changed though both show "5.0"; a real's digits in another case, a name's NUL padding and
// a rate's leading zero are the same value.
TEST(BoardReportTest, ChangesAreFoundByTheBoardsWireTextNotByTheShownValue) {
    // The remaining fields come from the current state and are the same on both sides of the
    // comparison, so just the three set here need known values.
    FieldValues values = state::boardConfiguration(deviceState());
    values[BoardField::offset] = 5.0;
    values[BoardField::name] = QStringLiteral("QLX Demo");
    values[BoardField::samplingTime] = integer{1};
    report::BoardReport content;
    history::StoredWrite last;
    last.record.asLeft = history::configurationTexts(values);
    content.lastWrite = last;
    // 40A00000 is 5.0, and 40A00001 is the next single above it, about 0.0000005 larger, which one
    // decimal can't show. The NULs are appended as a counted string because a plain literal would
    // end at the first one.
    const struct {
        QString wireNow;
        BoardField field;
        bool changed;
    } cases[] = {
        {QStringLiteral("40A00000"), BoardField::offset, false},
        {QStringLiteral("40a00000"), BoardField::offset, false},
        {QStringLiteral("40A00001"), BoardField::offset, true},
        {QStringLiteral("QLX Demo") + QString(3, QChar(u'\0')), BoardField::name, false},
        {QStringLiteral("QLX Demo2"), BoardField::name, true},
        {QStringLiteral("01"), BoardField::samplingTime, false},
        {QStringLiteral("2"), BoardField::samplingTime, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wireNow.toStdString());
        // Every case starts from a new copy of what was left and changes one wire text. The shown
        // text stays as it was, so a comparison by shown values would find no change at all.
        history::ConfigurationTexts now = last.record.asLeft;
        now.at(fieldIndex(c.field)).wire = c.wireNow;
        content.current = now;
        EXPECT_EQ(report::changedSinceLastWrite(content),
                  c.changed ? QList<BoardField>{c.field} : QList<BoardField>{});
    }
    // Without a reading of the board there is nothing to compare with the last write, and the
    // answer is an empty list, not every field.
    content.current.reset();
    EXPECT_TRUE(report::changedSinceLastWrite(content).isEmpty());
}

TEST_F(CliHistoryTest, TwoBenchesShareOneServerAndWritesWaitWhileItIsDown) {
    QLX_START_POSTGRES(server);
    const QStringList shared{QStringLiteral("--history"), server->url()};
    // The first bench's write goes to the server during its own run. The second bench then writes
    // from another history file, and the count of 2 shows that neither replaces the other's entry.
    ASSERT_EQ(write(QStringList{QStringLiteral("--offset"), QStringLiteral("1")} + shared),
              kSuccess);
    useBench(benchB);
    ASSERT_EQ(write(QStringList{QStringLiteral("--offset"), QStringLiteral("2")} + shared),
              kSuccess);
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")).toStdString(),
              "2");

    ASSERT_TRUE(server->stop());
    // Two fields in one command while the server is down: the write still succeeds, and the
    // message counts entries, not writes, hence 2.
    ASSERT_EQ(write(QStringList{QStringLiteral("--offset"), QStringLiteral("3"),
                                QStringLiteral("--rate"), QStringLiteral("2")} +
                    shared),
              kSuccess);
    EXPECT_TRUE(err.contains(QStringLiteral("histórico: 2 entradas esperam o servidor")))
        << err.toStdString();
    ASSERT_EQ(run(QStringList{QStringLiteral("history")} + shared), kSuccess);
    EXPECT_TRUE(err.contains(QStringLiteral("2 entradas esperam o servidor")));
    // The local file lists the waiting writes at once and marks them, so an absent server hides
    // nothing from the bench that made them.
    EXPECT_TRUE(out.contains(QStringLiteral("[aguarda o servidor]")));

    ASSERT_TRUE(server->startServer());
    // The next run that reaches the server sends what waited.
    ASSERT_EQ(run(QStringList{QStringLiteral("history")} + shared), kSuccess);
    // One more run gives entries already delivered the chance to go out again. The total and the
    // distinct count below would then differ.
    ASSERT_EQ(run(QStringList{QStringLiteral("history")} + shared), kSuccess);
    EXPECT_TRUE(err.contains(QStringLiteral("0 entradas esperam o servidor"))) << err.toStdString();
    // The two entries from before the stop and the two that waited make 4, and as many distinct
    // uuids means none is there twice.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                         "history_entries"))
                  .toStdString(),
              "4|4");
    // Three commands are three writes, the last one with two fields. Both benches run on this
    // computer under one user, so station and user together give a single value.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(DISTINCT station || os_user), "
                                         "COUNT(*) FROM history_writes"))
                  .toStdString(),
              "1|3");
}

// Who, for which order and why reach the shared server with the write, and come back from the
// history: --operator and --reason as given, the work order from its variable.
TEST_F(CliHistoryTest, TheOperatorTheOrderAndTheReasonReachTheServer) {
    QLX_START_POSTGRES(server);
    // The fixture passes this on as the content of QLX4200_WORK_ORDER, so the order comes from the
    // variable while operator and reason come from options of the same line.
    environmentWorkOrder = QStringLiteral("OS-4711");
    ASSERT_EQ(
        write({QStringLiteral("--offset"), QStringLiteral("4"), QStringLiteral("--operator"),
               QStringLiteral("Ana Souza"), QStringLiteral("--reason"),
               QStringLiteral("Troca do sensor"), QStringLiteral("--history"), server->url()}),
        kSuccess)
        << err.toStdString();
    // In SQL, joining anything with NULL gives NULL, so a single column left unset would empty the
    // whole result and fail the comparison.
    EXPECT_EQ(server->query(QStringLiteral("SELECT operator_name || '|' || work_order || '|' || "
                                           "reason FROM history_writes")),
              QStringLiteral("Ana Souza|OS-4711|Troca do sensor"));
    // Read without --history, so these values come from the bench's own file: the server got a
    // copy, and the local record is complete too.
    const QJsonArray kept = entries();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).toObject().value(QStringLiteral("operator")).toString(), "Ana Souza");
    EXPECT_EQ(kept.at(0).toObject().value(QStringLiteral("workOrder")).toString(), "OS-4711");
    EXPECT_EQ(kept.at(0).toObject().value(QStringLiteral("reason")).toString(), "Troca do sensor");
}

// The shift summary of the shared server names the boards another bench wrote, which this
// computer's file does not have; the local summary stays this computer's own.
TEST_F(CliHistoryTest, TheSummaryFromTheServerHoldsEveryBenchsBoards) {
    QLX_START_POSTGRES(server);
    ASSERT_EQ(
        write({QStringLiteral("--offset"), QStringLiteral("4"), QStringLiteral("--work-order"),
               QStringLiteral("OS-4711"), QStringLiteral("--history"), server->url()}),
        kSuccess)
        << err.toStdString();
    // Makes sure the write has arrived, because the summary read from the server below would
    // otherwise lack the board for a reason that has nothing to do with the summary.
    ASSERT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_writes")),
              QStringLiteral("1"));
    // The second bench has an empty history file of its own, so whatever its summary shows about
    // this board must have come from the server.
    useBench(benchB);
    const QStringList summary{QStringLiteral("history"), QStringLiteral("--summary"),
                              QStringLiteral("--json"), QStringLiteral("--history"), server->url()};
    // Naming a server is not enough to read from it: without --from-server the summary stays local
    // and doesn't know the other bench's board.
    ASSERT_EQ(run(summary), kSuccess) << err.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("KV420012345678")))
        << "this bench wrote no board: " << out.toStdString();
    ASSERT_EQ(run(summary + QStringList{QStringLiteral("--from-server")}), kSuccess)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("KV420012345678"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("OS-4711"))) << out.toStdString();

    // Without a server there is nothing to read there, and it is said.
    EXPECT_EQ(run({QStringLiteral("history"), QStringLiteral("--summary"),
                   QStringLiteral("--from-server")}),
              kLinkFailure);
    EXPECT_TRUE(err.contains(QStringLiteral("nenhum servidor do histórico configurado")))
        << err.toStdString();
    // Here the command line itself is wrong, as --from-server belongs to --summary, so the code is
    // that of an invalid argument. Just above, the line was valid but no server was configured,
    // which counts as a failed link.
    EXPECT_EQ(run({QStringLiteral("history"), QStringLiteral("--from-server")}), kInvalidArguments);
}

// 127.0.0.2 stands for another computer: without TLS its server is not used, unless the URL
// says so, and then `history` says once that the history travels unverified.
TEST_F(CliHistoryTest, AnotherComputersServerWithoutTlsIsUsedOnlyWhenTheUrlLowersItAndThatIsSaid) {
    QLX_START_POSTGRES(server);
    const QString other = QStringLiteral("127.0.0.2");
    const QString user = QLatin1String(ThrowawayPostgres::kUser);
    // The URL says nothing about encryption. The board is written and the run succeeds, but the
    // entry waits and the message names SSL as the reason.
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("1"), QStringLiteral("--history"),
                     server->urlAt(other)}),
              kSuccess);
    EXPECT_TRUE(err.contains(QStringLiteral("1 entrada espera o servidor"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("SSL"))) << err.toStdString();
    // Nothing reached the server, not even the tables.
    EXPECT_EQ(server->query(QStringLiteral("SELECT to_regclass('history_entries') IS NULL"))
                  .toStdString(),
              "t");

    // The same server with sslmode=disable written in the URL. This run makes no write, so the one
    // entry the server holds afterwards is the one that waited from the first command.
    ASSERT_EQ(run({QStringLiteral("history"), QStringLiteral("--history"),
                   server->urlAt(other, user, QStringLiteral("sslmode=disable"))}),
              kSuccess);
    // Counted and not just searched for, so a notice repeated at each contact with the server
    // would fail.
    EXPECT_EQ(err.count(QStringLiteral("sem criptografia verificada")), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("0 entradas esperam o servidor"))) << err.toStdString();
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")).toStdString(),
              "1");
}

// --sim writes go to the demonstration history beside historico.sqlite, which no server
// receives from whichever source its URL comes; --sim history shows them as "simulada".
TEST_F(CliHistoryTest, SimulatedWritesStayInTheDemonstrationHistoryAndReachNoServer) {
    QLX_START_POSTGRES(server);
    // A write without --sim goes first and reaches the server. It proves that the address works,
    // so the count staying at 1 later can't be due to a server that wasn't reachable.
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("1"), QStringLiteral("--history"),
                     server->url()}),
              kSuccess)
        << err.toStdString();
    ASSERT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")),
              QStringLiteral("1"));

    const QString sim = QStringLiteral("--sim");
    const QString notice =
        QStringLiteral("placa simulada: suas gravações ficam só neste computador");
    // The QSettings object ends with the lambda, and its destructor writes the file, so the next
    // run finds the address in it.
    const auto fromSettings = [this, &server] {
        QSettings settings(history.settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("history/url"), server->url());
    };
    // Each sets its own offset, so each run writes to the board.
    const struct {
        const char* source;
        const char* offset;
        std::function<QStringList()> arrange;
    } sources[] = {
        {"--history", "2",
         [&] {
             return QStringList{QStringLiteral("--history"), server->url()};
         }},
        {"QLX4200_HISTORY", "3",
         [&] {
             history.environmentUrl = server->url();
             return QStringList{};
         }},
        {"settings file", "4",
         [&] {
             // The variable set by the case before has to go, otherwise the address would still
             // come from there and the settings file would not be tried.
             history.environmentUrl.clear();
             fromSettings();
             return QStringList{};
         }},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.source);
        ASSERT_EQ(
            write(QStringList{sim, QStringLiteral("--offset"), QString::fromLatin1(source.offset)} +
                  source.arrange()),
            kSuccess)
            << err.toStdString();
        // The notice appears once per run, and nothing is said of entries waiting: a simulated
        // write isn't queued for a server, not even while one is configured.
        EXPECT_EQ(err.count(notice), 1) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("esperam o servidor"))) << err.toStdString();
    }
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")),
              QStringLiteral("1"))
        << "no simulated write was forwarded";
    EXPECT_TRUE(QFile::exists(benchA.filePath(QStringLiteral("historico-demonstracao.sqlite"))));

    // The real history holds the real board's write only; the demonstration history the rest.
    const QJsonArray real = entries();
    ASSERT_EQ(real.size(), 1);
    EXPECT_FALSE(real.at(0).toObject().value(QStringLiteral("simulated")).toBool());
    const QJsonArray simulated = entries({sim});
    // One entry for each of the three sources, as each run changed the offset to a value of its
    // own, 2, 3 and 4.
    ASSERT_EQ(simulated.size(), 3);
    for (const auto& entry : simulated) {
        EXPECT_TRUE(entry.toObject().value(QStringLiteral("simulated")).toBool());
        EXPECT_FALSE(entry.toObject().value(QStringLiteral("waitingForServer")).toBool());
    }
    ASSERT_EQ(run({sim, QStringLiteral("history")}), kSuccess);
    ASSERT_EQ(outLines().size(), 3);
    EXPECT_TRUE(outLines().at(0).contains(QStringLiteral("  KV420012345678 (simulada)  ")))
        << outLines().at(0).toStdString();
    EXPECT_EQ(err.count(notice), 1) << err.toStdString();
    ASSERT_EQ(run({QStringLiteral("history")}), kSuccess);
    EXPECT_FALSE(out.contains(QStringLiteral("simulada"))) << out.toStdString();
}

// A server that takes the connection and never answers holds no command beyond --timeout, the
// history's last pass included; the board's part is done and told, and what was not sent waits
// for a later run, which delivers it once.
TEST_F(CliHistoryTest, AStalledServerHoldsNoCommandBeyondItsTimeLimit) {
    QLX_START_POSTGRES(server);
    const QStringList reachable{QStringLiteral("--history"), server->url()};
    // This write gets through and leaves the tables on the server, which the cases that hold a
    // table lock need. It is also the first of the four entries counted at the end.
    ASSERT_EQ(write(QStringList{QStringLiteral("--offset"), QStringLiteral("1")} + reachable),
              kSuccess)
        << err.toStdString();
    const QString pdf = benchA.filePath(QStringLiteral("placa.pdf"));
    // Two places to get stuck: a listener that accepts and stays silent stops the connection from
    // being set up, while a held lock lets the connection through and blocks the statements after
    // it.
    enum class Stall { silentListener, tableLock };
    struct Case {
        const char* name;
        Stall stall;
        QStringList arguments;
        qint64 waiting;  // entries left waiting by the run
    };
    // The order matters because the waiting entries add up: the first write leaves its 2 fields,
    // the second adds 1 and makes 3, and the history and report runs add none, so 3 stays.
    const std::vector<Case> cases{
        {"write, a listener that never answers",
         Stall::silentListener,
         {"write", "--offset", "2", "--rate", "2"},
         2},
        {"write, a table lock held elsewhere", Stall::tableLock, {"write", "--offset", "3"}, 3},
        {"history, a listener that never answers", Stall::silentListener, {"history"}, 3},
        {"history, a table lock held elsewhere", Stall::tableLock, {"history"}, 3},
        {"report, a listener that never answers",
         Stall::silentListener,
         {"report", "--pdf", pdf},
         3},
        {"report, a table lock held elsewhere", Stall::tableLock, {"report", "--pdf", pdf}, 3},
    };
    constexpr const char* kLimit = "0.3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are made anew in each pass and destroyed at its end, so a lock is released before
        // the next case starts. Just one of them is set in a pass.
        std::optional<SilentListener> silent;
        std::optional<HeldTableLock> lock;
        if (c.stall == Stall::silentListener) {
            silent.emplace();
        } else {
            lock.emplace(*server);
            // Without the lock the server would answer normally and the case would no longer be
            // about a stall, so it isn't allowed to go on.
            ASSERT_TRUE(lock->held()) << lock->problem().toStdString();
        }
        const QString url = silent ? silent->url() : server->url();
        QElapsedTimer timer;
        timer.start();
        // These lines go straight to run(), which doesn't clear the device state, so the step that
        // write() does is done here.
        resetDeviceState();
        const int code =
            run(c.arguments + QStringList{QStringLiteral("--timeout"), QLatin1String(kLimit),
                                          QStringLiteral("--history"), url});
        // Measured in real time, because the fixture's own clock moves with the board and not with
        // a blocked connection. The limit is 0.3 s, which leaves 0.7 s for the command itself.
        EXPECT_LT(timer.elapsed(), 1000);
        // The board's part was finished, so a server that can't be reached in time doesn't turn
        // the command into a failure.
        EXPECT_EQ(code, kSuccess) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("histórico: %1 entradas esperam o servidor (o "
                                                "tempo para o envio ao servidor do histórico")
                                     .arg(c.waiting)))
            << err.toStdString();
    }

    // The next run that reaches the server sends what waited, once.
    ASSERT_EQ(run(QStringList{QStringLiteral("history")} + reachable), kSuccess);
    EXPECT_TRUE(err.contains(QStringLiteral("0 entradas esperam o servidor"))) << err.toStdString();
    // The write made before the stalls, the 2 fields of the first case and the 1 of the second are
    // 4 entries, each there once although several runs tried to send them.
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                         "history_entries"))
                  .toStdString(),
              "4|4");
}

}  // namespace
}  // namespace qlx::cli

#ifdef QLX_CLI_PROGRAM
namespace qlx::cli {
namespace {

// Runs an external tool and returns its standard output. `found` is false if the tool can't be
// started or isn't done in 30 seconds. The exit code isn't looked at, so a tool that fails on its
// input counts as found and the caller sees it from the text.
QString runTool(const QString& tool, const QStringList& arguments, bool* found) {
    QProcess process;
    process.start(tool, arguments);
    *found = process.waitForStarted() && process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Leaves one write of a real board waiting in the history of `home`'s data folder, as an
// earlier run whose server was away would have: a simulated board's never reaches a server.
void seedWaitingWrite(const QTemporaryDir& home) {
    // Built by hand, without a board or a run, so the entry exists before the program first
    // starts. Board, field and values are those of a usual offset write from 0.0 to 5.0.
    history::WriteRecord write;
    history::stampWrite(write, QStringLiteral("qlx4200-cli"));
    write.board = {QStringLiteral("KV420012345678"), QStringLiteral("0102"),
                   QStringLiteral("0304")};
    write.asFound = history::configurationTexts(FieldValues{});
    write.asLeft = write.asFound;
    history::FieldWrite offset;
    offset.field = BoardField::offset;
    offset.before = history::valueTexts(BoardField::offset, 0.0);
    offset.sent = history::valueTexts(BoardField::offset, 5.0);
    offset.acknowledged = true;
    write.fields = {offset};
    // The connection closes when the function returns, before the program opens the same file. A
    // failed ASSERT here leaves this function alone: the calling test goes on and fails at its own
    // checks.
    history::HistoryDatabase local;
    ASSERT_EQ(
        local.openLocal(home.filePath(QStringLiteral("data/qlx4200-toolkit/historico.sqlite"))),
        QString());
    ASSERT_EQ(local.record(write), QString());
}

// Ctrl+C while the last pass waits for a server that never answers ends the program at once;
// the command's own output was told, and the entries wait for the next run.
TEST(CliInterruptTest, CtrlCDuringTheHistorysLastPassEndsTheProgramAtOnce) {
    QTemporaryDir home;
    const SilentListener silent;
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Data and configuration folders point into the temporary home, so the program finds the
    // seeded history there and leaves the user's own files alone.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QLX4200_HISTORY"), silent.url());
    cli.setProcessEnvironment(environment);
    seedWaitingWrite(home);
    cli.start(QStringLiteral(QLX_CLI_PROGRAM), {QStringLiteral("-q"), QStringLiteral("history")});
    ASSERT_TRUE(cli.waitForStarted());
    // The list is told before the history's last pass begins.
    QByteArray told;
    // Output can arrive in pieces, so it is collected until the serial number is complete. The
    // wait ends the loop after 5 seconds without data or when the program closes its output, and
    // the assertion below then reports what came.
    while (!told.contains("KV420012345678") && cli.waitForReadyRead(5000)) {
        told += cli.readAllStandardOutput();
    }
    ASSERT_TRUE(told.contains("KV420012345678")) << told.toStdString();
    // The clock starts just before the signal, so the time the program took to start and to print
    // the list isn't counted.
    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    EXPECT_TRUE(cli.waitForFinished(5000));
    EXPECT_LT(ending.elapsed(), 1000);
    // QProcess reports a process killed by a signal as a crash. A normal exit therefore shows that
    // the program caught the interrupt and ended on its own, which also gave it time to print the
    // message below.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("histórico: 1 entrada espera o servidor (o envio "
                                             "ao servidor do histórico")) &&
                said.contains(QStringLiteral("foi interrompido")))
        << said.toStdString();
}

// The report through the real program, read back with poppler's tools: one page, the serial
// number, and each field's row with its value as found and as left.
TEST(CliReportTest, TheReportIsOnePageWithTheSerialNumberAndEachFieldAsFoundAndAsLeft) {
    QTemporaryDir home;
    QString output;
    ASSERT_EQ(runProgram(home,
                         {QStringLiteral("--sim"), QStringLiteral("-q"), QStringLiteral("write"),
                          QStringLiteral("--offset"), QStringLiteral("2.5"),
                          QStringLiteral("--name"), QStringLiteral("Forno")},
                         &output),
              kSuccess)
        << output.toStdString();
    // The simulated board's write is in the demonstration history, not in the real one.
    const QDir data(home.filePath(QStringLiteral("data/qlx4200-toolkit")));
    EXPECT_TRUE(data.exists(QStringLiteral("historico-demonstracao.sqlite")));
    EXPECT_FALSE(data.exists(QStringLiteral("historico.sqlite")));
    const QString pdf = home.filePath(QStringLiteral("placa.pdf"));
    ASSERT_EQ(runProgram(home,
                         {QStringLiteral("--sim"), QStringLiteral("-q"), QStringLiteral("report"),
                          QStringLiteral("--pdf"), pdf},
                         &output),
              kSuccess)
        << output.toStdString();

    bool found = false;
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}, &found);
    // Without the tool the page can't be read. On a developer's computer that skips the test, but
    // with CI=true it fails, so the check can't drop out of the automatic runs unnoticed.
    if (!found) {
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            FAIL() << "CI=true and no pdfinfo (poppler-utils)";
        }
        GTEST_SKIP() << "no pdfinfo (poppler-utils)";
    }
    // Multiline mode lets ^ and $ match at each line of pdfinfo's output. The end anchor matters:
    // without it 10 pages would pass as 1.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption)
            .match(info)
            .hasMatch())
        << info.toStdString();
    // -layout keeps the columns of a table row on one text line, which the row patterns below
    // depend on, and the last "-" sends the text to standard output.
    const QString text = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &found);
    EXPECT_TRUE(text.contains(QStringLiteral("KV420012345678")));
    EXPECT_TRUE(text.contains(QStringLiteral("Placa simulada"))) << text.toStdString();
    const struct {
        const char* label;
        const char* asFound;
        const char* asLeft;
    } rows[] = {
        {"Entrada", "Termopar tipo K", "Termopar tipo K"},
        {"Saída", "Corrente (4...20 mA)", "Corrente (4...20 mA)"},
        {"Offset", "0.0", "2.5"},
        {"Faixa mínima", "0.0", "0.0"},
        {"Faixa máxima", "100.0", "100.0"},
        {"Sinal de erro", "Faixa mínima", "Faixa mínima"},
        {"Nome", "QLX Demo", "Forno"},
        {"Taxa de atualização", "1 s", "1 s"},
    };
    // pdftotext may join a number and its unit.
    const auto pattern = [](const char* text) {
        return QRegularExpression::escape(QString::fromUtf8(text))
            .replace(QStringLiteral("\\ s"), QStringLiteral("\\s?s"));
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The start anchor ties the label to the first column. "Faixa mínima" is both a label and
        // the value of Sinal de erro, so a search anywhere in the line could match the wrong row.
        const QRegularExpression line(
            QStringLiteral("^%1\\s+%2\\s+%3")
                .arg(pattern(row.label), pattern(row.asFound), pattern(row.asLeft)),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
    }
}

// The text of a PDF through poppler's pdftotext; nothing, after a skip (a failure with CI=true),
// without poppler-utils.
#define QLX_PDF_TEXT(text, pdf)                                                       \
    bool found##text = false;                                                         \
    const QString text =                                                              \
        runTool(QStringLiteral("pdftotext"),                                          \
                {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &found##text); \
    if (!found##text) {                                                               \
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {                    \
            FAIL() << "CI=true and no pdftotext (poppler-utils)";                     \
        }                                                                             \
        GTEST_SKIP() << "no pdftotext (poppler-utils)";                               \
    }

// Who, for which work order and why, through the real program: write takes the options (and the
// variables in their place), and the report prints who made it and who made the latest write,
// "não informado" for what was not given.
TEST(CliOnDutyTest, TheOptionsAndVariablesReachTheWriteAndTheReport) {
    QTemporaryDir home;
    QString output;
    ASSERT_EQ(
        runProgram(
            home,
            {QStringLiteral("--sim"), QStringLiteral("-q"), QStringLiteral("write"),
             QStringLiteral("--offset"), QStringLiteral("2.5"), QStringLiteral("--operator"),
             QStringLiteral("Ana"), QStringLiteral("--reason"), QStringLiteral("Troca do sensor")},
            &output, {}, {{QStringLiteral("QLX4200_WORK_ORDER"), QStringLiteral("4711")}}),
        kSuccess)
        << output.toStdString();
    // Kept in the history as given: the option, the variable, the reason.
    ASSERT_EQ(runProgram(home,
                         {QStringLiteral("--sim"), QStringLiteral("-q"), QStringLiteral("history"),
                          QStringLiteral("--json")},
                         &output),
              kSuccess)
        << output.toStdString();
    const QJsonArray entries = QJsonDocument::fromJson(output.toUtf8())
                                   .object()
                                   .value(QStringLiteral("entries"))
                                   .toArray();
    // The loop below would pass without a single check if the list were empty.
    ASSERT_FALSE(entries.isEmpty()) << output.toStdString();
    for (const QJsonValue& entry : entries) {
        EXPECT_EQ(entry.toObject().value(QStringLiteral("operator")).toString(), "Ana");
        EXPECT_EQ(entry.toObject().value(QStringLiteral("workOrder")).toString(), "4711");
        EXPECT_EQ(entry.toObject().value(QStringLiteral("reason")).toString(), "Troca do sensor");
    }
    const QString pdf = home.filePath(QStringLiteral("placa.pdf"));
    // The two routes are swapped here: the operator comes from the variable and the work order
    // from the option. Both differ from the write's, so the two blocks of the report can't be
    // taken for each other.
    ASSERT_EQ(
        runProgram(
            home,
            {QStringLiteral("--sim"), QStringLiteral("-q"), QStringLiteral("report"),
             QStringLiteral("--pdf"), pdf, QStringLiteral("--work-order"), QStringLiteral("4712")},
            &output, {}, {{QStringLiteral("QLX4200_OPERATOR"), QStringLiteral("Bruno")}}),
        kSuccess)
        << output.toStdString();
    // The macro declares the variable it is given and may return from the test, so it has to stand
    // in the test body itself and not in a helper.
    QLX_PDF_TEXT(text, pdf);
    // Column layout leaves varying runs of spaces and line breaks. Collapsing them to single
    // spaces lets a label and its value be searched for as one phrase.
    const QString lines = text.simplified();
    // The report's own: who made it.
    EXPECT_TRUE(lines.contains(QStringLiteral("Operador: Bruno Ordem de serviço: 4712")))
        << text.toStdString();
    // The latest write's, under its configuration.
    EXPECT_TRUE(lines.contains(QStringLiteral("Operador: Ana Ordem de serviço: 4711")))
        << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Motivo: Troca do sensor"))) << text.toStdString();
}

// A long profile name and its SHA-256 are printed whole, over more lines if need be: no cell and
// no line of the report ends in "…".
TEST_F(CliHistoryTest, TheReportPrintsTheProfilesSha256AndEveryHistoryCellWhole) {
    ASSERT_EQ(run({QStringLiteral("read"), QStringLiteral("--json")}), kSuccess);
    QJsonObject profile = QJsonDocument::fromJson(out.toUtf8()).object();
    profile.insert(QStringLiteral("rangeMax"), 80.0);
    const QByteArray document = QJsonDocument(profile).toJson();
    // Long enough that a narrow cell has to wrap it or cut it. It has no spaces, so removing all
    // white space further down leaves it whole.
    const QString name = QStringLiteral("perfil-da-estufa-numero-tres-da-linha-de-secagem.json");
    const QString path = benchA.filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    ASSERT_EQ(write({QStringLiteral("--profile"), path}), kSuccess) << err.toStdString();
    const QString pdf = benchA.filePath(QStringLiteral("placa.pdf"));
    ASSERT_EQ(run({QStringLiteral("report"), QStringLiteral("--pdf"), pdf}), kSuccess)
        << err.toStdString();
    QLX_PDF_TEXT(text, pdf);
    // U+2026 is the single ellipsis character. The three dots in "4...20 mA" are ordinary full
    // stops and don't count here.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    QString joined = text;
    // A wrapped cell puts line breaks and padding in the middle of a value. With all white space
    // removed the pieces join again, and the 64 digits of the SHA-256 can be found as one string.
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(joined.contains(sha)) << text.toStdString();
    EXPECT_TRUE(joined.contains(name)) << text.toStdString();
}

// A board changed after its last write: the report shows what it holds now beside what the
// write left, names each change and does not call the board verified; once the board holds
// what was left again, it does. Without a board the report says it rests on the history alone.
TEST_F(CliHistoryTest, TheReportComparesTheBoardReadNowWithWhatTheLastWriteLeft) {
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("5")}), kSuccess)
        << err.toStdString();
    // The configuration as the write left it, kept so that the board can be set back to exactly
    // this for the second report.
    const BoardConfig left = board->config();
    BoardConfig changed = left;
    changed.offset = -0.8F;  // no single holds it exactly: shown rounded, as the page does
    changed.rangeMaximum = 400.0F;
    // Set on the board directly and not through the program, so the history knows nothing of it
    // and its last write still says 5.0 and 100.0.
    board->setConfig(changed);
    const QString pdf = benchA.filePath(QStringLiteral("placa.pdf"));
    const QStringList report{QStringLiteral("report"), QStringLiteral("--pdf"), pdf};
    ASSERT_EQ(run(report), kSuccess) << err.toStdString();
    EXPECT_TRUE(out.contains(
        QStringLiteral(": alterado desde a última gravação registrada: Offset, Faixa máxima")))
        << out.toStdString();
    {
        // The macro declares `text` and a flag named after it, so each use needs a scope of its
        // own. The last one further down stands in the test body.
        QLX_PDF_TEXT(text, pdf);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Campo\\s+Como encontrada\\s+Como "
                                                      "deixada\\s+Lida agora"))
                        .match(text)
                        .hasMatch())
            << text.toStdString();
        // Four columns in one row: found 0.0, left 5.0 and read now -0.8. The end anchor shows
        // that the row has nothing after the value read now.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Offset\\s+0.0\\s+5.0\\s+-0.8\\s*$"),
                                       QRegularExpression::MultilineOption)
                        .match(text)
                        .hasMatch())
            << text.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Faixa máxima\\s+100.0\\s+100.0\\s+400.0"),
                                       QRegularExpression::MultilineOption)
                        .match(text)
                        .hasMatch())
            << text.toStdString();
        for (const char* named :
             {"Offset: alterado desde a última gravação registrada (deixado 5.0, lido agora -0.8)",
              "Faixa máxima: alterado desde a última gravação registrada (deixado 100.0, lido "
              "agora 400.0)"}) {
            EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(named))) << named;
        }
        // The input type is the same as after the write, so it must not be listed among the
        // changes.
        EXPECT_FALSE(text.contains(QStringLiteral("Entrada: alterado")));
        // The write itself was verified when it was made, yet the page must not say so while the
        // board holds something else: here 2 of the 8 fields differ.
        EXPECT_FALSE(text.contains(QStringLiteral("Aprovada"))) << text.toStdString();
        EXPECT_TRUE(text.simplified().contains(
            QStringLiteral("Não conferida: a placa não tem a configuração deixada pela última "
                           "gravação registrada, 2 de 8 campos foram alterados desde então")))
            << text.toStdString();
    }

    // With the same values back on the board the next report calls it verified again. The
    // comparison looks at what the board holds and not at whether it was changed in between.
    board->setConfig(left);
    ASSERT_EQ(run(report), kSuccess) << err.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("alterado")));
    {
        QLX_PDF_TEXT(text, pdf);
        EXPECT_FALSE(text.contains(QStringLiteral("alterado desde"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(
            "A placa tem agora a configuração deixada pela última gravação registrada.")));
        EXPECT_TRUE(
            text.contains(QStringLiteral("Aprovada: o campo enviado foi conferido lendo a placa")))
            << text.toStdString();
    }

    // With --serial the report is made from the history alone, although the simulated board is
    // still there and could answer. It therefore can't confirm the configuration, even if it is
    // the right one.
    ASSERT_EQ(run({QStringLiteral("report"), QStringLiteral("--pdf"), pdf,
                   QStringLiteral("--serial"), QStringLiteral("KV420012345678")}),
              kSuccess)
        << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("sem placa: relatório da placa KV420012345678")))
        << out.toStdString();
    QLX_PDF_TEXT(text, pdf);
    // The date and the offset are matched by shape alone, as the report is dated with the moment
    // of the run and no zone is set in this test.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("Feito só com o histórico, em \\d{4}-\\d\\d-"
                                          "\\d\\d \\d\\d:\\d\\d:\\d\\d UTC[+-]\\d\\d:\\d\\d: a "
                                          "placa não foi lida"))
            .match(text)
            .hasMatch())
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Lida agora")));
    EXPECT_FALSE(text.contains(QStringLiteral("Aprovada")));
    EXPECT_TRUE(text.contains(QStringLiteral("Não conferida: a placa não foi lida")));
    // Found and left are the last values on the line, so the column for the value read now is gone
    // altogether and not just empty.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Offset\\s+0.0\\s+5.0\\s*$"),
                                   QRegularExpression::MultilineOption)
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

// report with a server forwards what waits, as history does, and Qt's own warnings (the
// platform's about XDG_RUNTIME_DIR, a database driver's) never reach the terminal: they are kept
// in diagnostico.log in the data folder.
TEST(CliReportTest, AReportForwardsWhatWaitsAndKeepsQtsWarningsOffTheTerminal) {
    QLX_START_POSTGRES(server);
    QTemporaryDir home;
    seedWaitingWrite(home);
    QString output;
    // The first run delivers the seeded entry. The next two must find nothing left to send, so the
    // count on the server is 1 after each of them.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // XDG_RUNTIME_DIR is named here so that the program runs without it, which makes Qt warn
        // on its own. The log checked at the end must hold that warning, so the clean output above
        // it isn't just a lack of warnings.
        ASSERT_EQ(runProgram(home,
                             {QStringLiteral("-q"), QStringLiteral("report"),
                              QStringLiteral("--serial"), QStringLiteral("KV420012345678"),
                              QStringLiteral("--pdf"), home.filePath(QStringLiteral("placa.pdf")),
                              QStringLiteral("--history"), server->url()},
                             &output, {QStringLiteral("XDG_RUNTIME_DIR")}),
                  kSuccess)
            << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("Qt")) ||
                     output.contains(QStringLiteral("QSql")) ||
                     output.contains(QStringLiteral("XDG_RUNTIME_DIR")) ||
                     output.contains(QStringLiteral("not open")))
            << output.toStdString();
        EXPECT_EQ(
            server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")).toStdString(),
            "1");
    }
    QFile log(home.filePath(QStringLiteral("data/qlx4200-toolkit/diagnostico.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString kept = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        kept.contains(QStringLiteral("qlx4200-cli: Qt warning: QStandardPaths: XDG_RUNTIME_DIR")))
        << kept.toStdString();
    // The log must lack this one as well: a complaint about a database that is not open would
    // point to a query made on a closed connection, and hiding it from the terminal wouldn't be
    // enough.
    EXPECT_FALSE(kept.contains(QStringLiteral("not open"))) << kept.toStdString();
}

}  // namespace
}  // namespace qlx::cli
#endif
