// Tests the shift summary: the distinct boards of a session with their latest results and
// counts, and its CSV.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "scoped_time_zone.h"
#include "shift_summary.h"

namespace qlx {
namespace {

// Fixed in UTC, so the order of results and the converted times in the CSV do not depend on the
// computer that runs the tests.
QDateTime at(int hour, int minute) {
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), QTimeZone::utc());
}

// The braces fill BoardResult by position: serial, time, outcome, failure, operator, order,
// report, connections. A passed board has an empty failure and counts as one connection.
BoardResult passedBoard(const QString& serial, const QDateTime& time, const QString& report) {
    return {serial, time, BoardOutcome::passed, {}, QStringLiteral("Ana"), QStringLiteral("OS-17"),
            report, 1};
}

// The counterpart of passedBoard: it carries a failure text and leaves the report name empty.
BoardResult failedBoard(const QString& serial, const QDateTime& time, const QString& failure) {
    return {
        serial, time, BoardOutcome::failed, failure, QStringLiteral("Ana"), QStringLiteral("OS-17"),
        {},     1};
}

// The digest is 64 letters, the length of a SHA-256 in hex, and comes back unchanged in the
// expected CSV below.
const ShiftContext kContext{QStringLiteral("linha-a.json"), QString(64, QLatin1Char('a')),
                            QStringLiteral("BANCADA-1"), QStringLiteral("qlx4200-toolkit"),
                            QStringLiteral("1.4.0")};

TEST(ShiftSummaryTest, KeepsEachBoardOnceWithItsLatestResult) {
    struct Row {
        const char* serial;
        BoardOutcome outcome;
        int connections;
        const char* report;
    };
    // Rows are ordered by the time of the result kept. In the second session KV1 is seated first,
    // at 10:00, but its result of 10:05 puts it after KV2's of 10:02. The totals count boards and
    // not results, so those three results give 2 passed and 0 failed.
    const struct {
        const char* name;
        QList<BoardResult> results;
        QList<Row> rows;
        int passed;
        int failed;
    } sessions[] = {
        {"an empty session", {}, {}, 0, 0},
        {"one board seated twice: failed, then passed",
         {failedBoard(QStringLiteral("KV1"), at(10, 0), QStringLiteral("Offset não conferido")),
          passedBoard(QStringLiteral("KV2"), at(10, 2), QStringLiteral("R2.pdf")),
          passedBoard(QStringLiteral("KV1"), at(10, 5), QStringLiteral("R1.pdf"))},
         {{"KV2", BoardOutcome::passed, 1, "R2.pdf"}, {"KV1", BoardOutcome::passed, 2, "R1.pdf"}},
         2,
         0},
        {"a failing board among passing ones",
         {passedBoard(QStringLiteral("KV1"), at(10, 0), QStringLiteral("R1.pdf")),
          failedBoard(QStringLiteral("KV2"), at(10, 1), QStringLiteral("Offset não conferido")),
          passedBoard(QStringLiteral("KV3"), at(10, 3), QStringLiteral("R3.pdf"))},
         {{"KV1", BoardOutcome::passed, 1, "R1.pdf"},
          {"KV2", BoardOutcome::failed, 1, ""},
          {"KV3", BoardOutcome::passed, 1, "R3.pdf"}},
         2,
         1},
        {"the latest by time, not by the order given",
         {passedBoard(QStringLiteral("KV1"), at(10, 5), QStringLiteral("R1.pdf")),
          failedBoard(QStringLiteral("KV1"), at(10, 0), QStringLiteral("Sem resposta"))},
         {{"KV1", BoardOutcome::passed, 2, "R1.pdf"}},
         1,
         0},
        {"of equal times, the one given last",
         {passedBoard(QStringLiteral("KV1"), at(10, 0), QStringLiteral("R1.pdf")),
          failedBoard(QStringLiteral("KV1"), at(10, 0), QStringLiteral("Sem resposta"))},
         {{"KV1", BoardOutcome::failed, 2, ""}},
         0,
         1},
        {"boards without a serial number are never joined",
         {failedBoard({}, at(10, 0), QStringLiteral("Sem resposta")),
          failedBoard({}, at(10, 1), QStringLiteral("Sem resposta"))},
         {{"", BoardOutcome::failed, 1, ""}, {"", BoardOutcome::failed, 1, ""}},
         0,
         2},
        {"connections add up",
         {[] {
              // A result may already stand for several connections. Its 2 and the later result's 1
              // make 3, so the summary has to add the counts, not count the results.
              BoardResult r = passedBoard(QStringLiteral("KV1"), at(10, 0), {});
              r.connections = 2;
              return r;
          }(),
          passedBoard(QStringLiteral("KV1"), at(10, 4), QStringLiteral("R1.pdf"))},
         {{"KV1", BoardOutcome::passed, 3, "R1.pdf"}},
         1,
         0},
    };
    for (const auto& s : sessions) {
        SCOPED_TRACE(s.name);
        const ShiftSummary summary = summarizeShift(s.results, kContext);
        // This has to stop the test on a mismatch, because the loop below uses the expected row
        // count to index the summary's boards.
        ASSERT_EQ(summary.boards.size(), s.rows.size());
        for (qsizetype i = 0; i < s.rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(summary.boards.at(i).serialNumber, QString::fromUtf8(s.rows.at(i).serial));
            EXPECT_EQ(summary.boards.at(i).outcome, s.rows.at(i).outcome);
            EXPECT_EQ(summary.boards.at(i).connections, s.rows.at(i).connections);
            // A failed board's report is a null QString and the expected one is empty but not
            // null; operator== treats the two as equal.
            EXPECT_EQ(summary.boards.at(i).reportFileName, QString::fromUtf8(s.rows.at(i).report));
        }
        EXPECT_EQ(summary.passed, s.passed);
        EXPECT_EQ(summary.failed, s.failed);
        EXPECT_EQ(summary.context.profileSha256, kContext.profileSha256);
        EXPECT_EQ(summary.context.station, kContext.station);
    }
}

// The row kept is the latest result whole: its time, failure, operator and order with it.
TEST(ShiftSummaryTest, ARowIsTheLatestResultWhole) {
    // Operator and order are changed as well, so a row that mixed fields of the two results would
    // not match.
    BoardResult later =
        failedBoard(QStringLiteral("KV1"), at(11, 0), QStringLiteral("Sem resposta"));
    later.operatorName = QStringLiteral("Bruno");
    later.workOrder = QStringLiteral("OS-18");
    const ShiftSummary summary = summarizeShift(
        {passedBoard(QStringLiteral("KV1"), at(10, 0), QStringLiteral("R1.pdf")), later}, kContext);
    ASSERT_EQ(summary.boards.size(), 1);
    BoardResult expected = later;
    // The count is the one field not taken from the latest result: 1 from each of the two results.
    // The comparison below covers the whole struct.
    expected.connections = 2;
    EXPECT_EQ(summary.boards.first(), expected);
}

TEST(ShiftSummaryTest, WritesTheCsvInThePersonsTimeWithTheTotals) {
    // A comma and double quotes in one cell: the cell must be put in quotes and each inner quote
    // doubled.
    BoardResult failed = failedBoard(QStringLiteral("KV2"), at(10, 1),
                                     QStringLiteral("Offset não conferido, lido \"1.3\""));
    // A cell starting with "=" gets an apostrophe in front, so that a spreadsheet shows it as text
    // and does not calculate it. Its own quotes then need the CSV quoting too.
    failed.operatorName = QStringLiteral("=HYPERLINK(\"x\")");
    // A leading "-" gets the apostrophe as well, but with no comma or quote inside, the cell stays
    // unquoted.
    failed.workOrder = QStringLiteral("-OS-17");
    const ShiftSummary summary = summarizeShift(
        {failedBoard(QStringLiteral("KV1"), at(9, 58), QStringLiteral("Sem resposta")), failed,
         passedBoard(QStringLiteral("KV1"), at(10, 0),
                     QStringLiteral("Relatorio_KV1_20260302-070000.pdf"))},
        kContext);
    // The 10:00 UTC result appears as 07:00 at UTC-03:00. KV1 comes first although its latest
    // result is given last, since 10:00 is before KV2's 10:01, and its two results show as 2
    // connections. Lines end in CRLF, an empty line separates the boards from the totals, and the
    // last line has no line end.
    const QByteArray expected =
        "Número de série,Hora,Resultado,O que falhou,Operador,Ordem de serviço,Relatório,"
        "Conexões\r\n"
        "KV1,2026-03-02 07:00:00 UTC-03:00,Aprovada,,Ana,OS-17,"
        "Relatorio_KV1_20260302-070000.pdf,2\r\n"
        "KV2,2026-03-02 07:01:00 UTC-03:00,Reprovada,\"Offset não conferido, lido \"\"1.3\"\"\","
        "\"'=HYPERLINK(\"\"x\"\")\",'-OS-17,,1\r\n"
        "\r\n"
        "Aprovadas,1\r\n"
        "Reprovadas,1\r\n"
        "Perfil,linha-a.json\r\n"
        "SHA-256 do perfil,aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n"
        "Estação,BANCADA-1\r\n"
        "Ferramenta,qlx4200-toolkit 1.4.0";
    EXPECT_EQ(shiftSummaryCsv(summary, QTimeZone("America/Sao_Paulo")), expected);

    // Without a zone given, this computer's.
    const ScopedTimeZone zone("Asia/Kolkata");
    // 10:00 UTC plus 5:30 is 15:30. The zone object must still be alive during this call, as the
    // summary holds only points in time and the conversion happens here.
    EXPECT_TRUE(shiftSummaryCsv(summary).contains("KV1,2026-03-02 15:30:00 UTC+05:30,Aprovada"));
}

TEST(ShiftSummaryTest, AnEmptySessionStillHasItsHeaderAndTotals) {
    // With no boards there is no time to convert, so the zone has no effect on this text.
    const QByteArray csv = shiftSummaryCsv(summarizeShift({}, kContext), QTimeZone::utc());
    EXPECT_TRUE(csv.startsWith("Número de série,Hora,Resultado,"));
    // The header's line end is followed directly by the empty line, so no blank board row is
    // written for an empty session.
    EXPECT_TRUE(csv.contains("Conexões\r\n\r\nAprovadas,0\r\nReprovadas,0\r\nPerfil,"));
}

}  // namespace
}  // namespace qlx
