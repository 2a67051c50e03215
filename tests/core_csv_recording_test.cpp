// Tests the CSV text of a table and the start and stop of a recording.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "csv_export.h"
#include "csv_name_cells.h"
#include "global_variables.h"
#include "recording.h"
#include "recording_journal.h"

namespace qlx {
namespace {

// Checks a recording from its start to its saved text. toggleRecording starts and stops it on the
// shared device state, csvText turns the table into bytes, and a journal keeps the same rows on
// disk for recovery. The fixture resets that shared state before each test, so nothing is carried
// over from an earlier one.
class CsvRecordingTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
    DeviceState& s = deviceState();
};

struct CsvCase {
    const char* name;
    CsvTable table;
    QByteArray bytes;
};

TEST_F(CsvRecordingTest, TableBytes) {
    const QStringList header = csvHeaderRow();
    // CRLF stands between rows and not after the last one. A field is quoted only for a comma, a
    // quote or a line break, and inner quotes are doubled; blanks and semicolons stay bare.
    const CsvCase cases[] = {
        {"header only", {header}, "Placa,Tempo,Indicacao,Retransmissao"},
        {"three samples",
         {header,
          {"QLX", "9:5:7", "25.0", "12.000"},
          {"QLX", "9:5:8", "Erro Sensor", "Erro Sensor"},
          {"QLX", "14:30:5", "Fora da faixa", "Fora da faixa"}},
         "Placa,Tempo,Indicacao,Retransmissao\r\n"
         "QLX,9:5:7,25.0,12.000\r\n"
         "QLX,9:5:8,Erro Sensor,Erro Sensor\r\n"
         "QLX,14:30:5,Fora da faixa,Fora da faixa"},
        {"comma in name",
         {{"Forno 1, linha 2", "1:2:3", "1.0", "4.000"}},
         "\"Forno 1, linha 2\",1:2:3,1.0,4.000"},
        {"quote in name", {{"Forno \"A\"", "1:2:3"}}, "\"Forno \"\"A\"\"\",1:2:3"},
        {"line breaks in name", {{"a\nb", "c\rd", "e\r\nf"}}, "\"a\nb\",\"c\rd\",\"e\r\nf\""},
        {"empty fields", {{"", "x", "", ""}}, ",x,,"},
        {"blank name", {{" ", "0:0:0"}}, " ,0:0:0"},
        {"semicolon stays bare", {{"a;b", "a'b"}}, "a;b,a'b"},
        {"accented name in UTF-8",
         {{QStringLiteral("Caldeira Ç/ã")}},
         QByteArray("Caldeira \xC3\x87/\xC3\xA3")},
        {"no rows", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csvText(c.table), c.bytes);
    }
    // No byte order mark is written, even when the text is not plain ASCII.
    EXPECT_FALSE(csvText(CsvTable{{QStringLiteral("é")}}).startsWith("\xEF\xBB\xBF"));
}

QStringList sampleRow(const QByteArray& name) {
    return {QString::fromLatin1(name), QStringLiteral("9:5:7"), QStringLiteral("-12.5"),
            QStringLiteral("4.000")};
}

// The cell is the name as the file must show it, already escaped and quoted, so it is joined
// without further treatment.
QByteArray sampleLine(const QByteArray& cell) { return cell + ",9:5:7,-12.5,4.000"; }

// The saved file (and watch --csv) take their text from csvText.
TEST_F(CsvRecordingTest, NamesASpreadsheetWouldRunAsFormulasAreWrittenAsText) {
    for (const NameCell& c : kNameCells) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(csvText(CsvTable{csvHeaderRow(), sampleRow(c.name)}),
                  "Placa,Tempo,Indicacao,Retransmissao\r\n" + sampleLine(c.cell));
    }
    // Only the name: the other columns are this program's own texts, negative numbers included.
    EXPECT_EQ(csvText(CsvTable{{"=1", "=1", "-1+1", "@"}}), "'=1,=1,-1+1,@");
}

// The journal writes its rows on its own thread; read back after a crash and saved, a name comes
// out as the file of an uninterrupted recording has it, with one "'" and not two.
TEST_F(CsvRecordingTest, JournalRowsReadBackAndSavedKeepTheirNameCells) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::shared_ptr<RecordingJournal> journal =
        RecordingJournal::create(folder.path(), QDateTime(QDate(2026, 5, 4), QTime(9, 5, 7)));
    ASSERT_TRUE(journal);
    CsvTable recorded{csvHeaderRow()};
    QByteArray expected = "Placa,Tempo,Indicacao,Retransmissao\r\n";
    for (const NameCell& c : kNameCells) {
        journal->append(sampleRow(c.name));
        recorded.append(sampleRow(c.name));
        // The journal ends every row with CRLF, the last included, while csvText only puts it
        // between rows.
        expected += sampleLine(c.cell) + "\r\n";
    }
    // Closing comes before reading because the rows are written on another thread and might not
    // all be in the file yet.
    journal->close();
    QFile file(journal->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray journalBytes = file.readAll();
    EXPECT_EQ(journalBytes, expected);

    const JournalReading reading = readRecordingJournal(journalBytes);
    ASSERT_EQ(reading.status, JournalReading::Status::rows);
    // Reading must take off the added "'" again; otherwise csvText would add a second one to the
    // same name.
    EXPECT_EQ(csvText(reading.table), csvText(recorded));
    // And again, as a second crash during the save of a recovered table would do.
    EXPECT_EQ(csvText(readRecordingJournal(csvText(reading.table) + "\r\n").table),
              csvText(recorded));
    journal->remove();
}

TEST_F(CsvRecordingTest, PathGetsTheExtensionUnlessItEndsWithLowerCaseCsv) {
    // The comparison is case-sensitive and needs the dot: "dados.CSV" gets a second extension and
    // "csv" becomes "csv.csv".
    const std::pair<const char*, const char*> cases[] = {
        {"dados", "dados.csv"},
        {"dados.csv", "dados.csv"},
        {"dados.CSV", "dados.CSV.csv"},
        {"/tmp/x/Registro_Gráfico.csv", "/tmp/x/Registro_Gráfico.csv"},
        {"dados.csv.txt", "dados.csv.txt.csv"},
        {"csv", "csv.csv"},
    };
    for (const auto& [chosen, path] : cases) {
        EXPECT_EQ(csvPathFor(QString::fromUtf8(chosen)), QString::fromUtf8(path)) << chosen;
    }
}

TEST_F(CsvRecordingTest, StartResetsTableTimeAndCounterAndNotifiesOnce) {
    int notified = 0;
    const Subscription subscription = s.registroEmAndamento.listen([&] { ++notified; });
    // Leftovers from an earlier recording are planted here so that the start has something to
    // clear.
    s.tabelaCSV = {{"old", "row", "x", "y"}};
    s.tempoDeAmostragemPLACA = 10;
    s.contadorDeAmostragem = 3;
    const QDateTime start(QDate(2026, 5, 4), QTime(8, 0, 0));

    // Starting returns no table; only a stop has rows to hand over.
    EXPECT_FALSE(toggleRecording(start).has_value());

    EXPECT_TRUE(s.registroEmAndamento.value());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(s.tabelaCSV, CsvTable{csvHeaderRow()});
    EXPECT_EQ(s.initDateTime, start);
    // The counter takes the sampling time of 10 in place of the old 3.
    EXPECT_EQ(s.contadorDeAmostragem, 10);
}

TEST_F(CsvRecordingTest, StopHandsOverTheRecordedTableAndEmptiesIt) {
    const QDateTime start(QDate(2026, 5, 4), QTime(8, 0, 0));
    toggleRecording(start);
    s.tabelaCSV.append({"QLX", "8:0:1", "1.0", "4.160"});
    // The rows are copied before the stop, which empties the table.
    const CsvTable recorded = s.tabelaCSV.rows();

    const std::optional<SampleRows> saved = toggleRecording(start.addSecs(5));

    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, recorded);
    EXPECT_FALSE(s.registroEmAndamento.value());
    EXPECT_TRUE(s.tabelaCSV.isEmpty());
    // The stop is given a time five seconds later, but the start time stays as it was.
    EXPECT_EQ(s.initDateTime, start);

    // Stopped before any sample: only the header is saved.
    toggleRecording(start);
    // This second call is the stop, so it returns a table, which holds the header row alone.
    EXPECT_EQ(csvText(*toggleRecording(start)), "Placa,Tempo,Indicacao,Retransmissao");
}

}  // namespace
}  // namespace qlx
