// `history --checks` through the real program: the measurement checks kept on this computer as
// text, CSV and JSON.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <initializer_list>

#include "cli_program.h"
#include "exit_codes.h"
#include "history.h"
#include "measurement_check_json.h"
#include "person_time.h"
#include "sample_check.h"
#include "scoped_time_zone.h"

namespace qlx::cli {
namespace {

// `history --checks` through the real program: one line per check in the person's time, a CSV
// with its header row, and the checks' JSON as they were stored, newest first; --serial filters.
TEST(CliHistoryChecksTest, HistoryChecksListsEachCheckAsTextCsvAndJson) {
    // The expected lines are built with personTime in this process and compared with what the
    // started program prints, so both have to work in the same zone. The zone is therefore set
    // before anything is formatted.
    const ScopedTimeZone saoPaulo("America/Sao_Paulo");
    QTemporaryDir home;
    const QDateTime morning(QDate(2026, 3, 2), QTime(9, 30, 15), Qt::UTC);
    // The third argument makes this a failing check: the listing below expects it as Reprovada
    // with 0 of 3 points, while the two other checks pass with 3/3.
    MeasurementCheck asFound = sampleCheck(QStringLiteral("KV420012345678"), morning, true);
    // One value that needs both treatments of a CSV cell: it starts with "=", which a spreadsheet
    // would run, and it holds a comma and quotes, which must be quoted.
    asFound.reference.description = QStringLiteral("=Calibrador, \"de processo\"");
    const MeasurementCheck asLeft = sampleAsLeft(asFound, QStringLiteral("w-1"));
    const MeasurementCheck other = sampleCheck(QStringLiteral("SN2"), morning.addDays(-1));
    {
        // The inner scope closes this connection before the program opens the same file from its
        // own process.
        history::History history(
            {home.filePath(QStringLiteral("data/qlx4200-toolkit/historico.sqlite")),
             QString(),
             {},
             {}});
        // Recorded with the oldest first, so the newest-first listing can't come from simply
        // keeping the order of insertion. The list holds pointers because an initializer_list
        // would copy each check.
        for (const MeasurementCheck* check :
             std::initializer_list<const MeasurementCheck*>{&other, &asFound, &asLeft}) {
            ASSERT_TRUE(history.recordCheck(*check).kept);
        }
    }
    QString output;
    ASSERT_EQ(
        runProgram(home,
                   {QStringLiteral("-q"), QStringLiteral("history"), QStringLiteral("--checks")},
                   &output),
        kSuccess)
        << output.toStdString();
    // The five markers are filled by one call of arg, so a percent sign inside a value wouldn't be
    // taken for another marker. Reference, operator and work order are the same in all three
    // samples and stand as plain text.
    const QString line = QStringLiteral(
        "%1  %2  %3  %4  %5 pontos aprovados  referência CAL-0042  operador: ana  OS: OS-2026-17");
    EXPECT_EQ(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({line.arg(personTime(asLeft.started), QStringLiteral("KV420012345678"),
                                    QStringLiteral("Como deixada"), QStringLiteral("Aprovada"),
                                    QStringLiteral("3/3")),
                           line.arg(personTime(asFound.started), QStringLiteral("KV420012345678"),
                                    QStringLiteral("Como encontrada"), QStringLiteral("Reprovada"),
                                    QStringLiteral("0/3")),
                           line.arg(personTime(other.started), QStringLiteral("SN2"),
                                    QStringLiteral("Como encontrada"), QStringLiteral("Aprovada"),
                                    QStringLiteral("3/3"))}));
    // Both sides above use personTime, so a wrong zone would go unnoticed there. This literal pins
    // it: 09:30 UTC less three hours is 06:30, and stopping at "06:3" leaves room for the as-left
    // check, listed first, to start a few minutes later.
    EXPECT_TRUE(output.startsWith(QStringLiteral("2026-03-02 06:3"))) << output.toStdString();

    ASSERT_EQ(runProgram(home,
                         {QStringLiteral("-q"), QStringLiteral("history"),
                          QStringLiteral("--checks"), QStringLiteral("--csv"),
                          QStringLiteral("--serial"), QStringLiteral("KV420012345678")},
                         &output),
              kSuccess)
        << output.toStdString();
    // Empty parts are kept here, so the size is four: the header, the two checks of the filtered
    // board and the empty piece after the last line feed.
    const QStringList rows = output.split(QLatin1Char('\n'));
    ASSERT_EQ(rows.size(), 4) << output.toStdString();
    EXPECT_EQ(rows.at(0),
              QStringLiteral("Início (UTC),Fim (UTC),Número de série,Etapa,Resultado,Pontos "
                             "aprovados,Pontos,Referência,Identificador da referência,Operador,"
                             "Estação,Versão,UUID da verificação,Placa simulada,Ordem de serviço,"
                             "Usuário"));
    // Row 2 is the older, as-found check. Its times stay in UTC despite the zone set above, and
    // its description gets a leading apostrophe, doubled quotes and quotes around the whole cell.
    EXPECT_EQ(rows.at(2),
              QStringLiteral("2026-03-02T09:30:15Z,2026-03-02T09:31:50Z,KV420012345678,Como "
                             "encontrada,Reprovada,0,3,\"'=Calibrador, \"\"de processo\"\"\","
                             "CAL-0042,ana,bancada-1,1.2.3,%1,não,OS-2026-17,bancada")
                  .arg(asFound.uuid));
    EXPECT_EQ(rows.at(3), QString());

    ASSERT_EQ(runProgram(home,
                         {QStringLiteral("-q"), QStringLiteral("history"),
                          QStringLiteral("--checks"), QStringLiteral("--json")},
                         &output),
              kSuccess)
        << output.toStdString();
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(output.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << output.toStdString();
    // Without --serial all three checks are back. QJsonArray compares element by element, so the
    // order counts as well as the content.
    EXPECT_EQ(json.array(), QJsonArray({checkJson(asLeft), checkJson(asFound), checkJson(other)}));

    ASSERT_EQ(
        runProgram(home,
                   {QStringLiteral("-q"), QStringLiteral("history"), QStringLiteral("--checks"),
                    QStringLiteral("--serial"), QStringLiteral("outra")},
                   &output),
        kSuccess);
    // A filter that matches nothing is a success with a sentence, not an error or an empty output.
    EXPECT_EQ(output, QStringLiteral("nenhuma verificação no histórico\n"));
}

}  // namespace
}  // namespace qlx::cli
