// Bench mode's documents: a report per board written into the chosen folder with no dialog,
// never over another file, a board whose report could not be written counted as not done, and
// the shift summary (PDF and CSV) whose rows are the history's.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "bench_band.h"
#include "bench_mode.h"
#include "config_profile.h"
#include "held_tiny_disk.h"
#include "history.h"
#include "proposed_file_name.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

const QByteArray kOldReport = "o relatório de antes";

// A file that cannot be opened gives empty bytes, so a check on its first bytes fails instead of
// needing a separate test for existence.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files in `folder`, the hidden ones too (a temporary file left behind), without the file
// that fills a tiny disk.
QStringList filesIn(const QString& folder) {
    // Sorted by name, which the tests rely on: the serials ascend, so the report at index i
    // belongs to the board plugged in at position i.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

class BenchReportsTest : public ShellTest {
  protected:
    // The default simulated board's configuration with a 5 s update rate.
    static ConfigProfile profile() {
        ConfigProfile result;
        FieldValues& values = result.values;
        values[BoardField::input] = enumIndex(ListaIndicesDeEntrada::tipoK);
        values[BoardField::output] = enumIndex(ListaIndicesDeSaida::ma4_20);
        values[BoardField::offset] = 0.0;
        values[BoardField::rangeMinimum] = 0.0;
        values[BoardField::rangeMaximum] = 100.0;
        values[BoardField::errorSignal] = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
        values[BoardField::name] = QStringLiteral("Perfil");
        // The field that a board with the keepsOldValue fault is expected to fail on: the summary
        // names it as "Taxa de atualização".
        values[BoardField::samplingTime] = integer{5};
        // The file name and checksum come back in the summary's rows and on its page, so these
        // values and the expected texts must change together.
        result.origin = {QStringLiteral("bancada.json"), QStringLiteral("5ha256")};
        return result;
    }

    // The application in bench mode with no board in the socket, the question answered and
    // `folder` chosen with "Salvar relatório de cada placa em…" (none: no folder).
    void startBenchWithFolder(const QString& folder) {
        // With the socket empty at the start, the turns that the tests count come from plugIn.
        setBoard(BoardCondition::absent);
        portScanMs = 2;
        AppConfig appConfig = config();
        // Answers at once, inside the button's own key press, so the folder is already set when
        // the key event returns. The counter shows how often the application asked.
        appConfig.chooseFolder = [this, folder](QWidget* /*parent*/,
                                                std::function<void(const QString&)> onChosen) {
            ++foldersAsked;
            onChosen(folder);
        };
        // Keeps the callback instead of calling it, so a test can look at the application while
        // the dialog is still open and answer later.
        appConfig.chooseSummaryPath = [this](QWidget* /*parent*/, const SaveDialog& dialog,
                                             std::function<void(const QString&)> onChosen) {
            summaryDialogs.push_back(dialog);
            pendingSummaries.push_back(std::move(onChosen));
        };
        app = std::make_unique<MyApp>(appConfig);
        app->pageFlow().startBench(profile(), false);
        const QuietConsole quiet;
        app->show();
        // Waits for the question by its title, so that the answer below goes to the bench mode
        // question and not to another one.
        ASSERT_TRUE(processEventsUntil([this] {
            return !listQuestions.empty() &&
                   listQuestions.back().question.title == QStringLiteral("Modo bancada");
        }));
        listQuestions.back().answer(0);
        // An empty folder means the button is never pressed and bench mode runs without one.
        if (!folder.isEmpty()) {
            auto* button = band()->findChild<QPushButton*>(QStringLiteral("reportFolderButton"));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("Salvar relatório de cada placa em…"));
            EXPECT_TRUE((button->focusPolicy() & Qt::TabFocus) != 0);
            button->setFocus();
            // Pressed with the space bar rather than clicked, which together with the focus policy
            // shows that the button can be used from the keyboard.
            QTest::keyClick(button, Qt::Key_Space);
            EXPECT_EQ(app->pageFlow().benchMode()->reportFolder(), folder);
        }
    }

    // Plugs in a board with `serial` and waits for its turn to end.
    void plugIn(const QByteArray& serial) {
        const QuietConsole quiet;
        // Read before the board is touched; read later, the count could already include the new
        // turn and the wait would never end in success.
        const int before = app->pageFlow().benchMode()->turnsDone();
        board->setPluggedIn(false);
        BoardConfig next;
        // The rest of the configuration is fresh, so values written to the previous board do not
        // carry over to this one.
        next.serialNumber = serial;
        board->setConfig(next);
        board->setPluggedIn(true);
        // Waits for exactly one more turn; a board handled twice between two looks would not pass.
        ASSERT_TRUE(processEventsUntil(
            [this, before] { return app->pageFlow().benchMode()->turnsDone() == before + 1; }));
    }

    void pressSummary() {
        auto* button = band()->findChild<QPushButton*>(QStringLiteral("shiftSummaryButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Resumo do turno…"));
        const QuietConsole quiet;
        button->click();
    }

    // Looked up at each call, so a test needs a started application with its band before using
    // this or countText.
    [[nodiscard]] BenchBand* band() const { return app->window()->findChild<BenchBand*>(); }
    [[nodiscard]] QString countText() const {
        return band()->findChild<QLabel*>(QStringLiteral("benchCount"))->text();
    }

    [[nodiscard]] QList<history::StoredWrite> keptWrites() const {
        // Opens the history file by its path, apart from the application's own object, so what is
        // compared is what was really stored.
        history::History history({historyPath(), QString(), {}, {}});
        QString problem;
        QList<history::StoredWrite> kept = history.writes({}, &problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return kept;
    }

    QTemporaryDir reports;
    int foldersAsked = 0;
    std::vector<SaveDialog> summaryDialogs;
    // Filled in step with summaryDialogs: the callback at an index answers the dialog at the same
    // index.
    std::vector<std::function<void(const QString&)>> pendingSummaries;
};

// Three boards, the second keeping an old value: three reports with no dialog, and a summary
// whose rows are the history's boards and verdicts.
TEST_F(BenchReportsTest, EachBoardsReportAndTheSummaryGoIntoTheFolder) {
    startBenchWithFolder(reports.path());
    EXPECT_EQ(foldersAsked, 1);
    const QList<QByteArray> serials{"KV420000000001", "KV420000000002", "KV420000000003"};
    for (const QByteArray& serial : serials) {
        if (serial == serials.at(1)) {
            // Only the second board gets the fault. It is cleared for the third, which would
            // otherwise fail as well and break the count of two verified.
            board->setFault('G', Fault::keepsOldValue);
        } else {
            board->clearFaults();
        }
        plugIn(serial);
        // Expected for the faulty board too: a failed verification still gets its report.
        EXPECT_TRUE(band()->resultText().contains(QStringLiteral("Relatório: Relatorio_") +
                                                  QString::fromLatin1(serial)))
            << band()->resultText().toStdString();
    }
    EXPECT_EQ(countText(), QStringLiteral("3 placas (3 conexões)\n2 verificadas"));
    pressSummary();
    EXPECT_TRUE(summaryDialogs.empty()) << "no dialog with a folder chosen";
    EXPECT_TRUE(band()->resultText().startsWith(QStringLiteral("Resumo do turno gravado em")))
        << band()->resultText().toStdString();

    // Listed after the summary is written, so the same list holds the three reports and the
    // summary's two files.
    const QStringList files = filesIn(reports.path());
    const QStringList reportFiles = files.filter(QStringLiteral("Relatorio_"));
    ASSERT_EQ(reportFiles.size(), 3) << files.join(' ').toStdString();
    for (qsizetype i = 0; i < serials.size(); ++i) {
        EXPECT_TRUE(reportFiles.at(i).startsWith(
            QStringLiteral("Relatorio_") + QString::fromLatin1(serials.at(i)) + QLatin1Char('_')));
        EXPECT_TRUE(fileBytes(QDir(reports.path()).filePath(reportFiles.at(i))).startsWith("%PDF"));
    }
    // The stamp in the name is eight digits, a hyphen and six digits; anchoring both ends keeps
    // numbered copies or leftovers from matching.
    const QStringList summaryPdf =
        files.filter(QRegularExpression(QStringLiteral("^Resumo_turno_\\d{8}-\\d{6}\\.pdf$")));
    const QStringList summaryCsv =
        files.filter(QRegularExpression(QStringLiteral("^Resumo_turno_\\d{8}-\\d{6}\\.csv$")));
    ASSERT_EQ(summaryPdf.size(), 1) << files.join(' ').toStdString();
    ASSERT_EQ(summaryCsv.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(fileBytes(QDir(reports.path()).filePath(summaryPdf.first())).startsWith("%PDF"));

    // The summary's rows: the history's boards, each with its write's verdict and its report.
    const QStringList rows =
        QString::fromUtf8(fileBytes(QDir(reports.path()).filePath(summaryCsv.first())))
            .split(QStringLiteral("\r\n"));
    const QList<history::StoredWrite> kept = keptWrites();
    ASSERT_EQ(kept.size(), 3);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // The history gives the newest write first, so the index is turned round: with three
        // writes, i = 0 reads position 2, the first board.
        const history::WriteRecord& write = kept.at(kept.size() - 1 - i).record;  // oldest first
        // Row 0 is the header, hence i + 1.
        const QStringList cells = rows.at(i + 1).split(QLatin1Char(','));
        // The report's name is read from cell 6, so fewer than seven cells must stop the test
        // here.
        ASSERT_GE(cells.size(), 7) << rows.at(i + 1).toStdString();
        EXPECT_EQ(cells.at(0), write.board.serialNumber);
        // The expected verdict is worked out from the stored fields, where one unverified field is
        // enough to reject the board, and not from the band's text.
        const bool verified = std::all_of(write.fields.cbegin(), write.fields.cend(),
                                          [](const history::FieldWrite& f) { return f.verified; });
        EXPECT_EQ(cells.at(2), verified ? QStringLiteral("Aprovada") : QStringLiteral("Reprovada"));
        EXPECT_EQ(cells.at(6), reportFiles.at(i));
    }
    // Row 2 is the second board, the one that kept its old value, and it has to name the field at
    // fault.
    EXPECT_TRUE(rows.at(2).contains(QStringLiteral("Taxa de atualização")))
        << rows.at(2).toStdString();
    // Compares complete lines, so a total with extra cells or another number does not match.
    EXPECT_TRUE(rows.contains(QStringLiteral("Aprovadas,2")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Reprovadas,1")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Perfil,bancada.json")));
    EXPECT_TRUE(rows.contains(QStringLiteral("SHA-256 do perfil,5ha256")));

    // The summary's page, read back with poppler's pdftotext.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QDir(reports.path()).filePath(summaryPdf.first()),
                     QStringLiteral("-")});
    // Without the tool the page cannot be read. On CI that is a failure, so the check cannot drop
    // out unnoticed; elsewhere the test is skipped, after the checks above have run.
    if (!pdftotext.waitForStarted() || !pdftotext.waitForFinished(30000)) {
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            FAIL() << "CI=true and no pdftotext (poppler-utils)";
        }
        GTEST_SKIP() << "no pdftotext (poppler-utils)";
    }
    // The layout option pads columns with spaces and breaks lines; folding all white space into
    // single spaces lets the phrases below be found.
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    for (const QByteArray& serial : serials) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(serial))) << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("3 placas · 2 aprovadas · 1 reprovada")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SHA-256 do perfil: 5ha256"))) << text.toStdString();
}

// A report whose name is taken is written beside it under "(2)"; the other file stays as it was.
TEST_F(BenchReportsTest, AReportNeverReplacesAnotherFile) {
    startBenchWithFolder(reports.path());
    // The report's name depends on the time it is written, which the test cannot fix. It therefore
    // occupies the names of the next 30 seconds, and the turn has to end within them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList taken;
    // Every name the next seconds can give the board's report.
    for (int second = 0; second < 30; ++second) {
        // Uses the application's own naming function, so the occupied names follow any change to
        // the pattern.
        const QString name = reportFileName(QStringLiteral("KV420000000009"), now.addSecs(second),
                                            QTimeZone::systemTimeZone());
        QFile file(QDir(reports.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldReport);
        taken.append(name);
    }
    plugIn("KV420000000009");
    const QStringList files = filesIn(reports.path());
    // Exactly one file more than before: the new report, with no temporary file beside it.
    ASSERT_EQ(files.size(), taken.size() + 1) << files.join(' ').toStdString();
    for (const QString& name : taken) {
        EXPECT_EQ(fileBytes(QDir(reports.path()).filePath(name)), kOldReport) << name.toStdString();
    }
    const QStringList numbered = files.filter(QStringLiteral(" (2).pdf"));
    ASSERT_EQ(numbered.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(fileBytes(QDir(reports.path()).filePath(numbered.first())).startsWith("%PDF"));
    // Having to use a numbered name does not count as a failure.
    EXPECT_EQ(band()->shade(), BenchBand::Shade::verified);
}

// A full disk: the board is configured and verified but not done, the band says why in red, and
// nothing on the disk is replaced or left behind.
TEST_F(BenchReportsTest, AReportThatCannotBeWrittenLeavesTheBoardNotDone) {
    // The callback puts an older report on the disk, which the checks at the end expect to find
    // unchanged. Should it fail to open, the listing of the folder shows it.
    const HeldTinyDisk disk(TinyDiskState::full, [](const std::string& folder) {
        FILE* old = std::fopen((folder + "/Relatorio_antigo.pdf").c_str(), "w");
        if (old != nullptr) {
            std::fwrite(kOldReport.constData(), 1, kOldReport.size(), old);
            std::fclose(old);
        }
    });
    // Comes before the first use of the folder, which is of no use unless the disk is in the
    // wanted state.
    QLX_REQUIRE_TINY_DISK(disk.status());
    startBenchWithFolder(disk.folder());
    plugIn("KV420000000004");
    EXPECT_EQ(band()->shade(), BenchBand::Shade::failed);
    EXPECT_EQ(band()->resultText(),
              QStringLiteral("KV420000000004: configurada e verificada\nRelatório não gravado: "
                             "não há espaço livre no disco — placa não concluída"));
    // The board still counts as one board and one connection, but not as verified, although its
    // values were read back correctly.
    EXPECT_EQ(countText(), QStringLiteral("1 placa (1 conexão)\n0 verificadas"));
    // The complete listing is compared, hidden files included, so a half-written report or a
    // temporary file would fail here.
    EXPECT_EQ(filesIn(disk.folder()), QStringList{QStringLiteral("Relatorio_antigo.pdf")});
    EXPECT_EQ(fileBytes(disk.path(QStringLiteral("Relatorio_antigo.pdf"))), kOldReport);
    const QList<BoardResult>& results = app->pageFlow().benchMode()->results();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().outcome, BoardOutcome::failed);
    // The result keeps the reason without the serial number or the closing words that the band
    // adds.
    EXPECT_EQ(results.first().failure,
              QStringLiteral("relatório não gravado: não há espaço livre no disco"));
    // No name is recorded for a report that does not exist, so nothing can point to it.
    EXPECT_TRUE(results.first().reportFileName.isEmpty());
}

// With no folder, leaving bench mode asks through one save dialog where its summary goes; the
// CSV goes beside the PDF.
TEST_F(BenchReportsTest, WithNoFolderTheSummaryIsSavedThroughOneDialog) {
    startBenchWithFolder(QString());
    plugIn("KV420000000005");
    EXPECT_EQ(band()->resultText(), QStringLiteral("KV420000000005: configurada e verificada"));
    // With no folder chosen, the finished turn must not have written anything yet.
    EXPECT_TRUE(filesIn(reports.path()).isEmpty());

    auto* leave = band()->findChild<QPushButton*>(QStringLiteral("leaveBenchButton"));
    leave->click();
    ASSERT_EQ(summaryDialogs.size(), 1U);
    EXPECT_TRUE(summaryDialogs.front().proposedName.startsWith(QStringLiteral("Resumo_turno_")));
    EXPECT_EQ(summaryDialogs.front().extension, QStringLiteral("pdf"));
    // Bench mode is gone while the dialog is still waiting, so the callback has to work without
    // the bench mode object.
    EXPECT_EQ(app->pageFlow().benchMode(), nullptr) << "left at once";
    {
        const QuietConsole quiet;
        // The chosen path has no extension: "turno" becomes turno.pdf, with turno.csv beside it.
        pendingSummaries.front()(QDir(reports.path()).filePath(QStringLiteral("turno")));
    }
    EXPECT_EQ(filesIn(reports.path()),
              (QStringList{QStringLiteral("turno.csv"), QStringLiteral("turno.pdf")}));
    // The header is spelled out as UTF-8 bytes and must be the very start of the file, so a byte
    // order mark in front would fail this.
    EXPECT_TRUE(fileBytes(QDir(reports.path()).filePath(QStringLiteral("turno.csv")))
                    .startsWith("N\xc3\xbamero de s\xc3\xa9rie"));
}

// Closing the window in bench mode saves the summary into the folder first.
TEST_F(BenchReportsTest, ClosingTheWindowInBenchModeSavesTheSummary) {
    startBenchWithFolder(reports.path());
    plugIn("KV420000000006");
    {
        const QuietConsole quiet;
        // The files are looked for as soon as close() returns, without running the event loop, so
        // the summary has to be written during the close itself.
        app->window()->close();
    }
    // One PDF and one CSV; the board's own report is in the same folder and is left out by the
    // pattern.
    EXPECT_EQ(filesIn(reports.path())
                  .filter(QRegularExpression(QStringLiteral("^Resumo_turno_.*\\.(pdf|csv)$")))
                  .size(),
              2)
        << filesIn(reports.path()).join(' ').toStdString();
    EXPECT_EQ(app->pageFlow().benchMode(), nullptr);
}

}  // namespace
}  // namespace qlx::ui::shell_testing
