// Stopping a recording: the question for a path and the file written there.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "question_box.h"
#include "save_record.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ShellTest, StoppingWritesTheRecordedTableToTheChosenPathEvenAfterANewStart) {
    BoardConfig named;
    named.name = "Forno, \"A\"";
    board->setConfig(named);
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    QPushButton* record = home->topMenu()->recordButton();

    record->click();
    board->setLiveValue(50.0);
    tick();
    board->setLiveValue(101.0);
    tick();
    const CsvTable recorded = deviceState().tabelaCSV;
    ASSERT_EQ(recorded.size(), 3);
    record->click();
    ASSERT_EQ(pendingSaves.size(), 1U);
    EXPECT_EQ(record->text(), QStringLiteral("Iniciar Registro"));

    // A new recording while the question is open must not change what gets saved.
    record->click();
    tick();
    EXPECT_EQ(deviceState().tabelaCSV.size(), 2);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    pendingSaves.front()(folder.filePath(QStringLiteral("dados")));
    const QByteArray expected =
        "Placa,Tempo,Indicacao,Retransmissao\r\n"
        "\"Forno, \"\"A\"\"\"," +
        recorded[1][1].toUtf8() +
        ",50.0,12.000\r\n"
        "\"Forno, \"\"A\"\"\"," +
        recorded[2][1].toUtf8() + ",101.0,20.160";
    EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("dados.csv"))), expected);
}

TEST_F(ShellTest, StoppingBeforeAnyTickSavesTheHeaderAlone) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    home->topMenu()->recordButton()->click();
    ASSERT_EQ(pendingSaves.size(), 1U);
    QTemporaryDir folder;
    pendingSaves.front()(folder.filePath(QStringLiteral("r.CSV")));
    EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("r.CSV.csv"))),
              QByteArray("Placa,Tempo,Indicacao,Retransmissao"));
}

TEST(ShellSaveTest, FailedWriteIsReportedAndLeavesTheOldFile) {
    QTemporaryDir folder;
    const CsvTable table{{"Placa", "Tempo", "Indicacao", "Retransmissao"}};
    bool written = true;
    const QStringList lines = consoleLinesOf([&] {
        written = writeChartRecord(folder.filePath(QStringLiteral("missing/dados.csv")), table);
    });
    EXPECT_FALSE(written);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Failed to save the record to ")))
        << lines[0].toStdString();

    // A write that succeeds replaces the file whole.
    const QString path = folder.filePath(QStringLiteral("old.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a much longer old content that must not survive");
    old.close();
    EXPECT_TRUE(writeChartRecord(path, table));
    EXPECT_EQ(fileBytes(path), QByteArray("Placa,Tempo,Indicacao,Retransmissao"));
}

TEST(ShellSaveTest, DialogAsksWithoutLockingTheWindow) {
    QWidget window;
    window.show();
    QStringList answers;
    fileDialogPathChooser(&window, [&](const QString& path) { answers.append(path); });
    QFileDialog* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(),
              QStringLiteral("Por favor, selecione ou crie um arquivo de saída:"));
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters().size(), 1);
    EXPECT_TRUE(dialog->nameFilters().constFirst().contains(QStringLiteral("*.csv")));
    EXPECT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(
        dialog->selectedFiles().constFirst().endsWith(QStringLiteral("Registro_Gráfico.csv")));

    // Cancelling answers once, with no path.
    dialog->reject();
    flushDeletions();
    EXPECT_EQ(answers, QStringList{QString()});

    QTemporaryDir folder;
    answers.clear();
    fileDialogPathChooser(&window, [&](const QString& path) { answers.append(path); });
    dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(folder.filePath(QStringLiteral("saida.csv")));
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(answers, QStringList{folder.filePath(QStringLiteral("saida.csv"))});
    flushDeletions();
}

TEST(ShellSaveTest, MessageBoxQuestionsAnswerWithTheButtonChosenAndEscapeWithTheSafeOne) {
    QWidget window;
    window.show();
    Question question;
    question.title = QStringLiteral("Descartar registro");
    question.text = QStringLiteral("O registro de 2 amostras não foi salvo.");
    question.buttons = {QStringLiteral("Descartar"), QStringLiteral("Voltar")};
    question.defaultButton = 1;
    question.escapeButton = 1;
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        QList<int> answers;
        messageBoxAsker(&window, question, [&](int button) { answers.append(button); });
        auto* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), question.title);
        EXPECT_EQ(box->text(), question.text);
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Voltar"));
        if (escape) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("Descartar")) {
                    button->click();
                }
            }
        }
        flushDeletions();
        EXPECT_EQ(answers, QList<int>{escape ? 1 : 0});
        EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
    }

    // The question before closing holds the window until it is answered.
    question.locksWindow = true;
    messageBoxAsker(&window, question, [](int /*button*/) {});
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->close();
    flushDeletions();
}

}  // namespace
}  // namespace qlx::ui::shell_testing
