// qlx4200-cli and the history: every write is in it, `history` shows it, and a shared server
// receives two benches' writes once each, also after it was down.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "as_found_profile.h"
#include "cli_fixture.h"
#include "exit_codes.h"
#include "history.h"
#include "throwaway_postgres.h"
#include "unplug_after_frame.h"

namespace qlx::cli {
namespace {

class CliHistoryTest : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        useBench(benchA);
    }
    void useBench(const QTemporaryDir& bench) {
        history.databasePath = bench.filePath(QStringLiteral("historico.sqlite"));
        history.settingsPath = bench.filePath(QStringLiteral("qlx4200-toolkit.conf"));
        history.retry = std::chrono::milliseconds(50);
    }
    int write(const QStringList& options) {
        resetDeviceState();
        return run(QStringList{QStringLiteral("write")} + options);
    }
    QJsonArray entries(const QStringList& options = {}) {
        EXPECT_EQ(run(QStringList{QStringLiteral("history"), QStringLiteral("--json")} + options),
                  kSuccess)
            << err.toStdString();
        return QJsonDocument::fromJson(out.toUtf8())
            .object()
            .value(QStringLiteral("entries"))
            .toArray();
    }

    QTemporaryDir benchA;
    QTemporaryDir benchB;
};

TEST_F(CliHistoryTest, EveryFieldAWriteSendsIsInTheHistoryWithTheBoardAndWhatItHeld) {
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("2.5"), QStringLiteral("--name"),
                     QStringLiteral("Forno")}),
              kSuccess)
        << err.toStdString();
    ASSERT_EQ(write({QStringLiteral("--rate"), QStringLiteral("3")}), kSuccess);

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
    EXPECT_EQ(offset.value(QStringLiteral("sent")).toObject().value(QStringLiteral("wire")),
              QStringLiteral("40200000"));
    EXPECT_TRUE(offset.value(QStringLiteral("acknowledged")).toBool());
    // Every write is verified by reading the configuration back.
    EXPECT_EQ(offset.value(QStringLiteral("readBack")).toObject().value(QStringLiteral("wire")),
              QStringLiteral("40200000"));
    EXPECT_TRUE(offset.value(QStringLiteral("verified")).toBool());
    EXPECT_EQ(offset.value(QStringLiteral("profileName")).toString(), QString());
    EXPECT_NE(offset.value(QStringLiteral("uuid")),
              all.at(2).toObject().value(QStringLiteral("uuid")));
    EXPECT_EQ(offset.value(QStringLiteral("writeUuid")),
              all.at(2).toObject().value(QStringLiteral("writeUuid")));

    EXPECT_EQ(entries({QStringLiteral("--serial"), QStringLiteral("outra")}).size(), 0);
    EXPECT_EQ(entries({QStringLiteral("--since"), QStringLiteral("2000-01-01")}).size(), 3);
    EXPECT_EQ(entries({QStringLiteral("--since"), QStringLiteral("2999-01-01")}).size(), 0);

    ASSERT_EQ(run({QStringLiteral("history")}), kSuccess);
    ASSERT_EQ(outLines().size(), 3);
    EXPECT_TRUE(outLines().at(1).contains(QStringLiteral("Offset: 0.0 -> 2.5: conferido na placa")))
        << outLines().at(1).toStdString();
    ASSERT_EQ(run({QStringLiteral("history"), QStringLiteral("--csv")}), kSuccess);
    EXPECT_EQ(outLines().size(), 4);
    EXPECT_TRUE(outLines().at(0).startsWith(QStringLiteral("Hora (UTC),Número de série")));
}

// write --profile: each field sent is named with the profile's file and SHA-256, verified by
// the read back; the board's configuration before and after is kept as found and as left.
TEST_F(CliHistoryTest, AProfilesWriteIsKeptWithItsFileNameAndSha256) {
    ASSERT_EQ(run({QStringLiteral("read"), QStringLiteral("--json")}), kSuccess);
    QJsonObject profile = QJsonDocument::fromJson(out.toUtf8()).object();
    profile.insert(QStringLiteral("rangeMax"), 80.0);
    const QByteArray document = QJsonDocument(profile).toJson();
    const QString path = benchA.filePath(QStringLiteral("estufa.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    ASSERT_EQ(write({QStringLiteral("--profile"), path}), kSuccess) << err.toStdString();

    const QJsonArray all = entries();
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
    history::History kept({history.databasePath, QString(), {}, {}});
    QString problem;
    const QList<history::StoredWrite> writes = kept.writes({}, &problem);
    ASSERT_EQ(writes.size(), 1) << problem.toStdString();
    const std::size_t rangeMax = fieldIndex(BoardField::rangeMax);
    EXPECT_EQ(writes.first().record.asFound.at(rangeMax).shown, QStringLiteral("100.0"));
    EXPECT_EQ(writes.first().record.asLeft.at(rangeMax).shown, QStringLiteral("80.0"));
    EXPECT_EQ(writes.first().record.asLeft.at(fieldIndex(BoardField::name)),
              writes.first().record.asFound.at(fieldIndex(BoardField::name)));
}

TEST_F(CliHistoryTest, AWriteGoesAheadAndSaysSoWhenTheHistoryCannotKeepIt) {
    QFile file(history.databasePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x7f'));
    file.close();
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("4")}), kSuccess);
    EXPECT_TRUE(writesTo(*board).join(QLatin1Char(' ')).contains(QStringLiteral("40800000")));
    EXPECT_TRUE(err.contains(QStringLiteral("corrompido"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("NÃO está no histórico")));
}

// The limit reached in the middle of a write stops it between two commands, as Ctrl+C does:
// the fields that went out are told and kept, the rest is not sent.
TEST_F(CliHistoryTest, AWriteCutByTheTimeLimitKeepsWhatWentOut) {
    board->goAwayAfter(11 + 1);  // the read, then the offset's write; silent from the minimum on
    const QString limit = QString::number(1.5 * kTestReplyTimeoutMs / 1000.0);
    EXPECT_EQ(write({"--offset", "2", "--min", "-5", "--name", "Linha 4", "--timeout", limit}),
              kLinkFailure);
    EXPECT_EQ(outLines(),
              (QStringList{
                  "/dev/ttyACM0: Offset: 0.0 -> 2.0: confirmado; não lido de volta (tempo "
                  "esgotado)",
                  "/dev/ttyACM0: Faixa mínima: 0.0 -> -5.0: sem confirmação: não lido de volta "
                  "(tempo esgotado)",
                  "/dev/ttyACM0: Nome: \"QLX Demo\" -> \"Linha 4\": não enviado (tempo "
                  "esgotado)",
              }));
    EXPECT_TRUE(err.endsWith(
        QStringLiteral(
            "/dev/ttyACM0: tempo esgotado durante a gravação; 1 de 3 campos não foram enviados\n"
            "qlx4200-cli: tempo esgotado: o comando não terminou em %1 s (--timeout)\n")
            .arg(limit)))
        << err.toStdString();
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
    EXPECT_FALSE(minimum.value(QStringLiteral("notSent")).toBool());
    EXPECT_EQ(name.value(QStringLiteral("field")).toString(), QStringLiteral("name"));
    EXPECT_TRUE(name.value(QStringLiteral("notSent")).toBool());
}

// The board unplugged while the second of three writes waits for its answer: that field may be
// on the board, the third never left, and the history says so wherever it is shown.
TEST_F(CliHistoryTest, AFieldThatNeverLeftIsKeptAsNotSent) {
    backend = std::make_shared<UnplugAfterFrame>(makeInProcessBackend(board), board, "(EC0A00000)");
    EXPECT_EQ(write({"--offset", "2", "--min", "-5", "--name", "Linha 4"}), kLinkFailure);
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
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: a placa foi desconectada durante a "
                                  "gravação; 1 de 3 campos não foram enviados\n"));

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
    EXPECT_TRUE(outLines().at(3).contains(QStringLiteral(",não,não enviado,")))
        << outLines().at(3).toStdString();
}

// An offset written as 1.25 on a sensor shown with one decimal: the history keeps the board's
// digits as left and, for the next write, as found; restoring what was found writes them back.
TEST_F(CliHistoryTest, TheHistoryKeepsTheBoardsDigitsAndARestoreWritesThemBack) {
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("1.25")}), kSuccess)
        << err.toStdString();
    ASSERT_EQ(write({QStringLiteral("--offset"), QStringLiteral("2")}), kSuccess);
    QString problem;
    QList<history::StoredWrite> writes;
    {
        history::History kept({history.databasePath, QString(), {}, {}});
        writes = kept.writes({}, &problem);
    }
    ASSERT_EQ(writes.size(), 2) << problem.toStdString();
    const std::size_t offset = fieldIndex(BoardField::offset);
    const history::ValueTexts held{QStringLiteral("3FA00000"), QStringLiteral("1.3")};
    EXPECT_EQ(writes.at(1).record.asLeft.at(offset), held);
    EXPECT_EQ(writes.at(1).record.fields.first().readBack->wire, QStringLiteral("3FA00000"));
    EXPECT_EQ(writes.at(0).record.asFound.at(offset), held);
    EXPECT_EQ(writes.at(0).record.fields.first().before, held);

    // "Restaurar como encontrado" for the second write, as the document "Salvar perfil…" keeps.
    const std::optional<ConfigProfile> restore = history::asFoundProfile(writes.at(0));
    ASSERT_TRUE(restore.has_value());
    ProfileInformation information;
    information.identity = restore->identity;
    const QString path = benchA.filePath(QStringLiteral("como-encontrado.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(profileJson(restore->values, information)).toJson());
    file.close();
    board->clearReceivedFrames();
    ASSERT_EQ(write({QStringLiteral("--profile"), path}), kSuccess) << err.toStdString();
    EXPECT_EQ(writesTo(*board), QStringList{"(D3FA00000)"});
    EXPECT_EQ(board->config().offset, 1.25F);
}

TEST_F(CliHistoryTest, BadHistoryInputIsNamedInPortuguese) {
    struct Case {
        QStringList arguments;
        int code;
        const char* message;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("17/12/2026")},
         kInvalidArguments,
         "--since precisa de uma data no formato AAAA-MM-DD"},
        {{QStringLiteral("history"), QStringLiteral("--json"), QStringLiteral("--csv")},
         kInvalidArguments,
         "--json e --csv não podem ser usados juntos"},
        {{QStringLiteral("history"), QStringLiteral("--history"),
          QStringLiteral("postgresql://ana:segredo@db/hist")},
         kSuccess,
         "a senha não pode ir no endereço"},
        {{QStringLiteral("history"), QStringLiteral("--history"), QStringLiteral("ftp://db/hist")},
         kSuccess,
         "esquema \"ftp\" desconhecido"},
        {{QStringLiteral("report")}, kInvalidArguments, "report precisa de --pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run(c.arguments), c.code);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("segredo")));
    }
}

TEST_F(CliHistoryTest, TwoBenchesShareOneServerAndWritesWaitWhileItIsDown) {
    QLX_START_POSTGRES(server);
    const QStringList shared{QStringLiteral("--history"), server->url()};
    ASSERT_EQ(write(QStringList{QStringLiteral("--offset"), QStringLiteral("1")} + shared),
              kSuccess);
    useBench(benchB);
    ASSERT_EQ(write(QStringList{QStringLiteral("--offset"), QStringLiteral("2")} + shared),
              kSuccess);
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM history_entries")).toStdString(),
              "2");

    ASSERT_TRUE(server->stop());
    ASSERT_EQ(write(QStringList{QStringLiteral("--offset"), QStringLiteral("3"),
                                QStringLiteral("--rate"), QStringLiteral("2")} +
                    shared),
              kSuccess);
    EXPECT_TRUE(err.contains(QStringLiteral("histórico: 2 entradas esperam o servidor")))
        << err.toStdString();
    ASSERT_EQ(run(QStringList{QStringLiteral("history")} + shared), kSuccess);
    EXPECT_TRUE(err.contains(QStringLiteral("2 entradas esperam o servidor")));
    EXPECT_TRUE(out.contains(QStringLiteral("[aguarda o servidor]")));

    ASSERT_TRUE(server->startServer());
    // The next run that reaches the server sends what waited.
    ASSERT_EQ(run(QStringList{QStringLiteral("history")} + shared), kSuccess);
    ASSERT_EQ(run(QStringList{QStringLiteral("history")} + shared), kSuccess);
    EXPECT_TRUE(err.contains(QStringLiteral("0 entradas esperam o servidor"))) << err.toStdString();
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                         "history_entries"))
                  .toStdString(),
              "4|4");
    EXPECT_EQ(server
                  ->query(QStringLiteral("SELECT COUNT(DISTINCT station || os_user), "
                                         "COUNT(*) FROM history_writes"))
                  .toStdString(),
              "1|3");
}

}  // namespace
}  // namespace qlx::cli

#ifdef QLX_CLI_PROGRAM
namespace qlx::cli {
namespace {

// Runs the real program with the data and settings folders of `home`; returns its exit code.
int runProgram(const QTemporaryDir& home, const QStringList& arguments, QString* output) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("QLX4200_HISTORY"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(QLX_CLI_PROGRAM), arguments);
    cli.waitForFinished(30000);
    *output = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

QString runTool(const QString& tool, const QStringList& arguments, bool* found) {
    QProcess process;
    process.start(tool, arguments);
    *found = process.waitForStarted() && process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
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
    const QString pdf = home.filePath(QStringLiteral("placa.pdf"));
    ASSERT_EQ(runProgram(home,
                         {QStringLiteral("--sim"), QStringLiteral("-q"), QStringLiteral("report"),
                          QStringLiteral("--pdf"), pdf},
                         &output),
              kSuccess)
        << output.toStdString();

    bool found = false;
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}, &found);
    if (!found) {
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            FAIL() << "CI=true and no pdfinfo (poppler-utils)";
        }
        GTEST_SKIP() << "no pdfinfo (poppler-utils)";
    }
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption)
            .match(info)
            .hasMatch())
        << info.toStdString();
    const QString text = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &found);
    EXPECT_TRUE(text.contains(QStringLiteral("KV420012345678")));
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
        const QRegularExpression line(
            QStringLiteral("^%1\\s+%2\\s+%3")
                .arg(pattern(row.label), pattern(row.asFound), pattern(row.asLeft)),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
    }
}

}  // namespace
}  // namespace qlx::cli
#endif
