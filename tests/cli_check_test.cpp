// qlx4200-cli check against a simulated board whose live value is the input applied plus a
// measuring error plus its configured offset, as a real board's is.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

#include "check_options.h"
#include "cli_fixture.h"
#include "exit_codes.h"
#include "history.h"
#include "measurement_check_json.h"
#include "pdf_text.h"

namespace qlx::cli {

namespace {

QStringList checkLine(const QStringList& options) {
    return QStringList{QStringLiteral("check")} + options;
}

class CliCheckTest : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        // The value each point asks for, read from the line that asks for it (on standard
        // output, or standard error with --json), is what the calibrator applies.
        onTick = [this](int /*tick*/) {
            static const QRegularExpression asked(QStringLiteral("aplique (-?[0-9.]+) "));
            QRegularExpressionMatchIterator matches = asked.globalMatch(out + err);
            double applied = 0.0;
            while (matches.hasNext()) {
                applied = matches.next().captured(1).toDouble();
            }
            board->setLiveValue(applied + measuringError + board->config().offset);
        };
    }

    // A file of applied values, one line each ("" for the value asked for).
    QString appliedFile(const QStringList& lines) {
        const QString path = folder.filePath(QStringLiteral("aplicados.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return path;
    }

    [[nodiscard]] QStringList offsetWrites() const {
        QStringList writes;
        for (const QString& frame : writesTo(*board)) {
            if (frame.startsWith(QLatin1String("(D"))) {
                writes.append(frame);
            }
        }
        return writes;
    }

    double measuringError = 0.0;
    QTemporaryDir folder;
};

const QStringList kFivePointsAsAsked{"", "", "", "", ""};

}  // namespace

// A board reading 0.8 °C high fails as found at every point; the correction goes out as
// write --offset would send it, is read back, and the same plan passes as left.
TEST_F(CliCheckTest, AnOffsetErrorFailsAsFoundIsCorrectedAndPassesAsLeft) {
    measuringError = 0.8;
    const QString applied = appliedFile(kFivePointsAsAsked + kFivePointsAsAsked);
    const QString pdf = folder.filePath(QStringLiteral("certificado.pdf"));
    ASSERT_EQ(run(checkLine({"--samples", "3", "--applied-from", applied, "--correct",
                             "--certificate", pdf})),
              kSuccess)
        << err.toStdString() << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(
        "Ponto 3 de 5: referência 50 °C, indicação 50.8 °C, erro +0.8, tolerância ±0.5 °C: "
        "Reprovado")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral(
        "/dev/ttyACM0: Como encontrada: Reprovada \\(verificação [0-9a-f-]{36}\\)"))));
    EXPECT_TRUE(out.contains(QStringLiteral("/dev/ttyACM0: correção de offset: 0 -> -0.8\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("/dev/ttyACM0: Offset: 0.0 -> -0.8: confirmado\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(
        QStringLiteral("/dev/ttyACM0: Como deixada: Aprovada \\(verificação [0-9a-f-]{36}\\)"))));
    EXPECT_EQ(offsetWrites().size(), 1);
    EXPECT_FLOAT_EQ(board->config().offset, -0.8F);

    QLX_PDF_TEXT(page, pdf);
    const QString text =
        QString(page).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const char* expected :
         {"Certificado de verificação", "KV420012345678", "Como encontrada: Reprovada",
          "Como deixada: Aprovada", "Correção: offset 0.0 °C → -0.8 °C"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    }
}

// --operator and --work-order name the check and go on its certificate; without them, the
// variables.
TEST_F(CliCheckTest, TheCheckAndItsCertificateNameTheOperatorAndTheWorkOrder) {
    const struct {
        const char* name;
        QStringList options;
        const char* operatorVariable;
        const char* shown;  // on the certificate
    } cases[] = {
        {"options",
         {"--operator", "Ana Souza", "--work-order", "4711"},
         "",
         "Operador: Ana Souza Ordem de serviço: 4711"},
        {"variable", {"--work-order", "4712"}, "Bruno", "Operador: Bruno Ordem de serviço: 4712"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        environmentOperator = QString::fromUtf8(c.operatorVariable);
        const QString pdf = folder.filePath(QStringLiteral("certificado-%1.pdf").arg(c.name));
        ASSERT_EQ(run(checkLine(QStringList{"--samples", "3", "--applied-from",
                                            appliedFile(kFivePointsAsAsked), "--certificate", pdf,
                                            "--json"} +
                                c.options)),
                  kSuccess)
            << err.toStdString();
        const QJsonArray checks = QJsonDocument::fromJson(out.toUtf8()).array();
        ASSERT_EQ(checks.size(), 1) << out.toStdString();
        const QString expectedOperator = c.options.contains(QStringLiteral("--operator"))
                                             ? QStringLiteral("Ana Souza")
                                             : QStringLiteral("Bruno");
        EXPECT_EQ(checks.at(0).toObject().value(QStringLiteral("operator")).toString(),
                  expectedOperator);
        EXPECT_EQ(checks.at(0).toObject().value(QStringLiteral("workOrder")).toString(),
                  c.options.contains(QStringLiteral("--work-order"))
                      ? c.options.at(c.options.indexOf(QStringLiteral("--work-order")) + 1)
                      : QString());
        QLX_PDF_TEXT(page, pdf);
        const QString text =
            QString(page).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
    }
}

// --json: the two checks as stored, linked by uuid and the offsets, alone on standard output;
// the points and the write's lines go to standard error.
TEST_F(CliCheckTest, JsonPrintsBothChecksAsStored) {
    measuringError = -0.6;
    const QString applied = appliedFile(kFivePointsAsAsked + kFivePointsAsAsked);
    ASSERT_EQ(run(checkLine({"--samples", "2", "--applied-from", applied, "--correct", "--json"})),
              kSuccess)
        << err.toStdString();
    QJsonParseError parsed{};
    const QJsonArray checks = QJsonDocument::fromJson(out.toUtf8(), &parsed).array();
    ASSERT_EQ(parsed.error, QJsonParseError::NoError) << out.toStdString();
    ASSERT_EQ(checks.size(), 2);
    QString problem;
    const std::optional<MeasurementCheck> found = checkFromJson(checks.at(0).toObject(), problem);
    const std::optional<MeasurementCheck> left = checkFromJson(checks.at(1).toObject(), problem);
    ASSERT_TRUE(found && left) << problem.toStdString();
    EXPECT_EQ(found->stage, CheckStage::asFound);
    EXPECT_FALSE(checkPassed(*found));
    EXPECT_EQ(left->stage, CheckStage::asLeft);
    EXPECT_TRUE(checkPassed(*left));
    EXPECT_EQ(left->asFoundCheckUuid, found->uuid);
    EXPECT_EQ(left->offsetBefore, 0.0);
    ASSERT_TRUE(left->offsetAfter.has_value());
    EXPECT_EQ(*left->offsetAfter, 0.6);
    EXPECT_EQ(found->serialNumber, QStringLiteral("KV420012345678"));
    EXPECT_EQ(found->points.size(), 5);
    EXPECT_TRUE(err.contains(QStringLiteral("Offset: 0.0 -> 0.6: confirmado")));
}

// At the terminal: Enter takes the value asked for, a typed value is the reference, and the
// question is answered there.
TEST_F(CliCheckTest, InteractiveChecksAskEachValueAndTheCorrection) {
    measuringError = 0.8;
    input = QStringList{"", "25,1", "", "", "", "s"} + kFivePointsAsAsked;
    ASSERT_EQ(run(checkLine({"--samples", "2"})), kSuccess) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Valor aplicado (Enter: 0 °C):\n")));
    // 25 was asked, 25.1 applied: the board reads 25.9, 0.8 above what was applied.
    EXPECT_TRUE(out.contains(QStringLiteral(
        "Ponto 2 de 5: referência 25.1 °C, indicação 25.8 °C, erro +0.7, tolerância ±0.5 °C")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Corrigir offset e verificar como deixada? [s/N]\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("Como deixada: Aprovada")));
    EXPECT_TRUE(input.isEmpty());
}

// The checks and the correction's write are in the history, the write naming the as-found check;
// report then names the board's latest check, on standard output and on its page.
TEST_F(CliCheckTest, TheChecksAndTheCorrectionAreKeptAndTheReportNamesTheLatest) {
    history.databasePath = folder.filePath(QStringLiteral("historico.sqlite"));
    measuringError = 0.8;
    const QString applied = appliedFile(kFivePointsAsAsked + kFivePointsAsAsked);
    ASSERT_EQ(run(checkLine({"--samples", "2", "--applied-from", applied, "--correct", "--json"})),
              kSuccess)
        << err.toStdString();
    const QJsonArray checks = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(checks.size(), 2);
    const QString foundUuid = checks.at(0).toObject().value(QStringLiteral("uuid")).toString();
    const QString leftUuid = checks.at(1).toObject().value(QStringLiteral("uuid")).toString();
    {
        history::HistoryOptions options;
        options.databasePath = history.databasePath;
        history::History kept(options);
        QString problem;
        const QList<history::StoredWrite> writes = kept.writes({}, &problem);
        ASSERT_EQ(writes.size(), 1) << problem.toStdString();
        EXPECT_EQ(writes.first().record.checkUuid, foundUuid);
        const std::optional<MeasurementCheck> latest =
            kept.latestCheck(QStringLiteral("KV420012345678"), &problem);
        ASSERT_TRUE(latest.has_value()) << problem.toStdString();
        EXPECT_EQ(latest->uuid, leftUuid);
        EXPECT_EQ(latest->asFoundCheckUuid, foundUuid);
        EXPECT_EQ(latest->correctionWriteUuid, writes.first().uuid);
    }
    const QString pdf = folder.filePath(QStringLiteral("placa.pdf"));
    ASSERT_EQ(run({QStringLiteral("report"), QStringLiteral("--pdf"), pdf}), kSuccess)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(
        QStringLiteral("/dev/ttyACM0: última verificação: [0-9-]+ [0-9:]+ UTC[+-][0-9:]+, Como "
                       "deixada, Aprovada, verificação ") +
        leftUuid + QLatin1Char('\n'))))
        << out.toStdString();
    QLX_PDF_TEXT(page, pdf);
    const QString text =
        QString(page).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    EXPECT_TRUE(text.contains(QStringLiteral("Última verificação de medição: ")));
    EXPECT_TRUE(text.contains(leftUuid)) << text.toStdString();
}

// Without --correct and without a terminal to ask, a failed check stays failed: nothing written.
TEST_F(CliCheckTest, AFailedCheckWithoutCorrectWritesNothing) {
    measuringError = 0.8;
    ASSERT_EQ(run(checkLine({"--samples", "2", "--applied-from", appliedFile(kFivePointsAsAsked)})),
              kCheckFailed);
    EXPECT_TRUE(offsetWrites().isEmpty());
    EXPECT_FALSE(out.contains(QStringLiteral("Como deixada")));
}

// The user's command runs before each point with the value and the unit put into its own
// words; standard input is left alone.
TEST_F(CliCheckTest, ApplyCommandRunsBeforeEachPoint) {
    const QString log = folder.filePath(QStringLiteral("calibrador.log"));
    const QString script = folder.filePath(QStringLiteral("calibrador.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> '%1'\n").arg(log).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(run(checkLine({"--samples", "2", "--points", "0,50,100%", "--apply-command",
                             script + QStringLiteral(" \"fonte {valor}\" {unidade}")})),
              kSuccess)
        << err.toStdString();
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("fonte 0|°C\nfonte 50|°C\nfonte 100|°C\n"));
    EXPECT_FALSE(out.contains(QStringLiteral("Valor aplicado")));

    // A command that fails stops the check before its point is measured.
    ASSERT_EQ(run(checkLine({"--samples", "2", "--apply-command", "false {valor}"})), kLinkFailure);
    EXPECT_TRUE(
        err.contains(QStringLiteral("--apply-command: false terminou com o código 1 ao "
                                    "aplicar 0 °C; a verificação parou")))
        << err.toStdString();
}

// A calibrator command that does not return is ended with the check by a stop (Ctrl+C, or a
// signal sent to the program alone), instead of holding it for ever.
TEST_F(CliCheckTest, AStopEndsAnApplyCommandThatDoesNotReturn) {
    QTemporaryDir folder;
    const QString pidFile = folder.filePath(QStringLiteral("calibrador.pid"));
    const QString script = folder.filePath(QStringLiteral("calibrador.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 600\n").arg(pidFile).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    interrupted = true;  // the stop is there as the command starts
    ASSERT_EQ(run(checkLine({"--samples", "2", "--apply-command", script})), kInterrupted)
        << err.toStdString();
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const auto sleeping = static_cast<pid_t>(pid.readAll().trimmed().toInt());
    ASSERT_GT(sleeping, 0);
    EXPECT_NE(::kill(sleeping, 0), 0) << "the calibrator command is still running";
}

// The template is split into words first: a value or unit is never parsed as shell text.
TEST(CheckOptionsTest, TheApplyCommandIsSplitBeforeTheValueGoesIn) {
    const struct {
        const char* commandTemplate;
        double value;
        const char* unit;
        QStringList arguments;
    } cases[] = {
        {"calib --set {valor} {unidade}", 25.0, "°C", {"calib", "--set", "25", "°C"}},
        {"calib \"{valor} {unidade}\"", -12.5, "°C", {"calib", "-12.5 °C"}},
        {"calib {valor};rm x", 0.0, "mV", {"calib", "0;rm", "x"}},
        {"calib {unidade}", 1.0, "{valor} $(id)", {"calib", "{valor} $(id)"}},
        {"   ", 1.0, "°C", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandTemplate);
        EXPECT_EQ(applyCommandArguments(QString::fromUtf8(c.commandTemplate), c.value,
                                        QString::fromUtf8(c.unit)),
                  c.arguments);
    }
}

// Plans and arguments that cannot be run: exit 2, one line saying why, nothing measured or sent.
TEST_F(CliCheckTest, InvalidPlansAreRefusedBeforeAnythingIsMeasured) {
    const QString yesterday =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const struct {
        QStringList options;
        const char* problem;
    } cases[] = {
        {{"--points", "0,abc"}, "--points precisa de números separados por vírgula"},
        {{"--points", "0,5000"}, "nada foi medido"},
        {{"--tolerance", "-0.5"}, "--tolerance precisa de"},
        {{"--tolerance", "0.2,0.5"}, "--tolerance precisa de"},
        {{"--tolerance", "0"}, "nada foi medido"},
        {{"--samples", "0"}, "--samples precisa de um número inteiro"},
        {{"--stability-limit", "x"}, "--stability-limit precisa de"},
        {{"--reference-due", "2026-02-30"}, "--reference-due precisa de uma data"},
        {{"--reference-due", yesterday}, "use --reference-expired-ok"},
        {{"--applied-from", "/nao/existe.txt"}, "--applied-from /nao/existe.txt"},
        {{"--apply-command", "  "}, "--apply-command precisa de um comando"},
        {{"--certificate", "/nao/existe/c.pdf"}, "o certificado não pode ser gravado"},
        {{"--correct", "--as-left", "--frequency", "2"}, "opção desconhecida --frequency"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        board = std::make_shared<SimulatedBoard>();
        backend = makeInProcessBackend(board);
        EXPECT_EQ(run(checkLine(c.options)), kInvalidArguments);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.problem))) << err.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("Ponto 1")));
        EXPECT_TRUE(writesTo(*board).isEmpty());
    }
}

// An expired reference used knowingly, a point that never settles, and the certificate saying
// both.
TEST_F(CliCheckTest, AnUnstablePointFailsAndTheCertificateSaysTheReferenceWasExpired) {
    onTick = [this](int tick) { board->setLiveValue(tick % 2 == 0 ? 0.0 : 3.0); };
    const QString pdf = folder.filePath(QStringLiteral("certificado.pdf"));
    const QString lastYear =
        QDate::currentDate().addYears(-1).toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_EQ(run(checkLine({"--points", "0", "--samples", "2", "--stability-limit", "5",
                             "--reference", "Calibrador Fluke 724", "--reference-id", "CAL-7",
                             "--reference-due", lastYear, "--reference-expired-ok",
                             "--applied-from", appliedFile({""}), "--certificate", pdf})),
              kCheckFailed)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(": Instável\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("/dev/ttyACM0: certificado gravado em ") + pdf));
    EXPECT_TRUE(QFile::exists(pdf));
}

// The board gone in the middle of a check: exit 1, the link's reason, nothing recorded.
TEST_F(CliCheckTest, ABoardThatStopsAnsweringEndsTheCheckWithOne) {
    onTick = [this](int tick) {
        board->setLiveValue(0.0);
        if (tick == 3) {
            board->setPluggedIn(false);
        }
    };
    EXPECT_EQ(run(checkLine({"--samples", "2", "--applied-from", appliedFile(kFivePointsAsAsked)})),
              kLinkFailure);
    EXPECT_TRUE(err.contains(QStringLiteral("/dev/ttyACM0: a placa foi desconectada")))
        << err.toStdString();
}

}  // namespace qlx::cli
