// "Verificar medição…" on the device tab, driven by the keyboard alone on a simulated board
// whose applied input follows the value to apply (as the demo board's does): the plan, each point
// recorded with Enter once the polled indication is stable, the table, the offset correction
// through the configuration's verified save and the check as left; an expired reference and an
// unstable point.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

#include "board_config_page.h"
#include "check_dialog.h"
#include "check_plan_form.h"
#include "check_point_view.h"
#include "check_result_view.h"
#include "default_app_bar.h"
#include "history_database.h"
#include "history_location.h"
#include "label_markup.h"
#include "stored_check.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

using namespace std::chrono_literals;

class CheckWindowTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The last plan is remembered in the settings file under the home folder. ctest runs
        // each test in a process of its own, several at once: each gets a home of its own, or
        // one test's plan would open in another.
        ASSERT_TRUE(home.isValid());
        previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        ASSERT_FALSE(QFile::exists(history::defaultSettingsPath()));
    }
    void TearDown() override {
        qputenv("HOME", previousHome);
        ShellTest::TearDown();
    }

    QTemporaryDir home;
    QByteArray previousHome;

    // The application on the simulated board, whose input the check's value to apply moves
    // (as the demo's does) and which reads `boardError` high plus the offset it holds.
    HomePage* startWithCalibrator() {
        board->setLiveValue(std::nullopt);
        MeasurementErrors errors;
        errors.offset = boardError;
        board->setMeasurementErrors(errors);
        AppConfig configured = config();
        configured.applyCheckInput = [this](double input) {
            applied.push_back(input);
            board->setAppliedInput(input);
        };
        app = std::make_unique<MyApp>(configured);
        {
            const QuietConsole quiet;
            app->show();
            processEventsUntil(
                [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
        }
        auto* home = shown<HomePage>();
        if (home != nullptr) {
            home->configPage()->setSendDelay(0ms);
        }
        return home;
    }

    // Alt+V on the device tab opens the check, which takes the keyboard.
    CheckDialog* openCheck(HomePage* home) {
        home->setStateMenu(1);
        QWidget* window = app->window();
        window->activateWindow();
        processEventsUntil([window] { return window->isActiveWindow(); });
        QTest::keyClick(window, Qt::Key_V, Qt::AltModifier);
        // The button's shortcut clicks it a moment later, as a pressed button is drawn.
        processEventsUntil([home] { return home->findChild<CheckDialog*>() != nullptr; });
        auto* dialog = home->findChild<CheckDialog*>();
        if (dialog == nullptr) {
            return nullptr;
        }
        dialog->setQuestionAsker([this](QWidget* /*parent*/, const Question& question,
                                        std::function<void(int)> answered) {
            questions.push_back({question, std::move(answered)});
        });
        dialog->activateWindow();
        processEventsUntil([dialog] { return dialog->isActiveWindow(); });
        return dialog;
    }

    // Waits until the check closed and went.
    static void closed(HomePage* home) {
        processEventsUntil([home] {
            flushDeletions();
            return home->findChild<CheckDialog*>() == nullptr;
        });
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static QString focusedName() {
        return focused() != nullptr ? focused()->objectName() : QStringLiteral("(none)");
    }
    static void key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), pressed, modifiers);
    }
    // Replaces the focused field's text, one key per character.
    static void retype(const QString& text) {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused(), Qt::Key_Backspace);
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(focused(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                              QString(character));
            QCoreApplication::sendEvent(focused(), &release);
        }
    }

    // Types a plan by keys from the points field: `points` in % of the range, ± `tolerance`,
    // `samples` per point, the reference due on `due`; Enter starts it.
    static void typePlan(const QString& points, const QString& tolerance, const QString& samples,
                         const QString& due) {
        ASSERT_EQ(focusedName(), QStringLiteral("checkPointsField"));
        retype(points);
        key(Qt::Key_Tab);  // the points' unit
        key(Qt::Key_Tab);  // the tolerance's kind
        key(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), QStringLiteral("checkTolerancePlus"));
        retype(tolerance);
        key(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), QStringLiteral("checkSamplesField"));
        retype(samples);
        key(Qt::Key_Tab);  // the stability's time limit
        key(Qt::Key_Tab);  // its band
        key(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), QStringLiteral("checkReferenceDescription"));
        retype(QStringLiteral("Calibrador <b>CA-71</b>"));
        key(Qt::Key_Tab);
        retype(QStringLiteral("CAL-0042"));
        key(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), QStringLiteral("checkReferenceDue"));
        retype(due);
        key(Qt::Key_Tab);
        retype(QStringLiteral("±0,05 °C"));
        key(Qt::Key_Return);
    }

    // Polls until the point at hand may be recorded (at most `polls` times).
    void pollUntilRecordable(CheckDialog* dialog, int polls = 10) {
        QPushButton* record = dialog->pointView()->recordButton();
        for (int i = 0; i < polls && !record->isEnabled(); ++i) {
            tick();
        }
    }

    // Each point of the run at hand: polled until it may be recorded, then Enter.
    void recordEveryPoint(CheckDialog* dialog, int points) {
        auto* pages = dialog->findChild<QStackedWidget*>();
        for (int point = 0; point < points; ++point) {
            ASSERT_EQ(pages->currentWidget(), dialog->pointView()) << "point " << point;
            pollUntilRecordable(dialog);
            ASSERT_TRUE(dialog->pointView()->recordButton()->isEnabled()) << "point " << point;
            key(Qt::Key_Return);
        }
    }

    static QStringList column(QTableWidget* table, int index) {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) {
            texts << (table->item(row, index) != nullptr ? table->item(row, index)->text()
                                                         : QString());
        }
        return texts;
    }

    static QString textOf(QWidget* parent, const char* name) {
        auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
        return label != nullptr ? label->text() : QStringLiteral("(no %1)").arg(name);
    }

    double boardError = 0.0;
    std::vector<double> applied;
};

// A board reading 0.8 high everywhere fails as found; the correction (-0.8) goes through the
// configuration's verified save, the same plan runs as left and passes, and the certificate
// holding both is saved. Enter does nothing before the point is stable, and the next check
// starts from the plan used.
TEST_F(CheckWindowTest, WholeCheckByKeyboardCorrectsAOneSidedErrorAndChecksAsLeft) {
    boardError = 0.8;
    HomePage* home = startWithCalibrator();
    ASSERT_NE(home, nullptr);
    CheckDialog* dialog = openCheck(home);
    ASSERT_NE(dialog, nullptr) << "Alt+V opened no check";
    typePlan(QStringLiteral("0, 50, 100"), QStringLiteral("0.5"), QStringLiteral("3"),
             QStringLiteral("2099-12-31"));
    auto* pages = dialog->findChild<QStackedWidget*>();
    ASSERT_EQ(pages->currentWidget(), dialog->pointView())
        << textOf(dialog->planForm(), "checkPlanProblem").toStdString();

    // The value to apply, in the indication's unit, and the simulated input moved to it.
    EXPECT_EQ(textOf(dialog->pointView(), "checkApplyValue"), QStringLiteral("0.0 °C"));
    EXPECT_EQ(applied, std::vector<double>{0.0});
    // One poll is not yet stable: Enter records nothing.
    tick();
    EXPECT_FALSE(dialog->pointView()->recordButton()->isEnabled());
    EXPECT_LT(dialog->pointView()->findChild<QProgressBar*>()->value(), 100);
    key(Qt::Key_Return);
    EXPECT_EQ(textOf(dialog->pointView(), "checkPointTitle"),
              QStringLiteral("Ponto 1 de 3 · Como encontrada"));
    EXPECT_EQ(textOf(dialog->pointView(), "checkLiveIndication"), QStringLiteral("0.8 °C"));

    recordEveryPoint(dialog, 3);
    ASSERT_EQ(pages->currentWidget(), dialog->resultView());
    EXPECT_EQ(applied, (std::vector<double>{0.0, 50.0, 100.0}));
    QTableWidget* table = dialog->resultView()->table();
    EXPECT_EQ(column(table, 0), (QStringList{"0.0", "50.0", "100.0"}));
    EXPECT_EQ(column(table, 2), (QStringList{"+0.8", "+0.8", "+0.8"}));
    EXPECT_EQ(column(table, 3), (QStringList{"±0.5", "±0.5", "±0.5"}));
    EXPECT_EQ(column(table, 4), (QStringList{"Reprovado", "Reprovado", "Reprovado"}));
    EXPECT_EQ(textOf(dialog->resultView(), "checkVerdict"),
              QStringLiteral("Verificação Reprovada"));
    ASSERT_TRUE(dialog->asFound().has_value());
    EXPECT_EQ(dialog->asFound()->reference.description, QStringLiteral("Calibrador <b>CA-71</b>"));

    // The correction, offered for errors of one sign, by the keyboard.
    QPushButton* correct = dialog->resultView()->correctionButton();
    ASSERT_TRUE(correct->isEnabled());
    ASSERT_EQ(focused(), correct);
    board->clearReceivedFrames();
    {
        const QuietConsole quiet;  // the save's console lines
        key(Qt::Key_Return);
        processEventsUntil([&] { return pages->currentWidget() == dialog->pointView(); });
    }
    ASSERT_EQ(pages->currentWidget(), dialog->pointView())
        << textOf(dialog->resultView(), "checkResultNotice").toStdString();
    EXPECT_FLOAT_EQ(board->config().offset, -0.8F);
    // Written as the configuration page writes: the offset, then every field read back.
    QByteArray letters;
    for (const QByteArray& frame : board->receivedFrames()) {
        letters.append(frame.size() > 1 ? frame.at(1) : '?');
    }
    EXPECT_TRUE(letters.startsWith("Dabdefchg")) << letters.toStdString();
    EXPECT_EQ(textOf(dialog->pointView(), "checkPointTitle"),
              QStringLiteral("Ponto 1 de 3 · Como deixada"));

    recordEveryPoint(dialog, 3);
    ASSERT_EQ(pages->currentWidget(), dialog->resultView());
    EXPECT_EQ(column(table, 2), (QStringList{"0.0", "0.0", "0.0"}));
    EXPECT_EQ(column(table, 4), (QStringList{"Aprovado", "Aprovado", "Aprovado"}));
    EXPECT_EQ(textOf(dialog->resultView(), "checkVerdict"),
              QStringLiteral("Verificação Aprovada (como encontrada: Reprovada)"));
    EXPECT_FALSE(correct->isEnabled());
    ASSERT_TRUE(dialog->asLeft().has_value());
    EXPECT_EQ(dialog->asLeft()->stage, CheckStage::asLeft);
    EXPECT_EQ(dialog->asLeft()->asFoundCheckUuid, dialog->asFound()->uuid);
    EXPECT_FALSE(dialog->asLeft()->correctionWriteUuid.isEmpty());
    EXPECT_EQ(dialog->asLeft()->offsetBefore, std::optional<double>(0.0));
    ASSERT_TRUE(dialog->asLeft()->offsetAfter.has_value());
    EXPECT_NEAR(*dialog->asLeft()->offsetAfter, -0.8, 1e-6);
    EXPECT_EQ(dialog->asLeft()->plan.points, dialog->asFound()->plan.points);
    // "Salvar certificado…", which has the keyboard, proposes the certificate's name and writes
    // both checks where the user chose.
    ASSERT_EQ(focused(), dialog->resultView()->certificateButton());
    key(Qt::Key_Return);
    ASSERT_EQ(pendingReports.size(), 1U);
    EXPECT_TRUE(proposedSaves.back().proposedName.startsWith("Certificado_KV420012345678_"))
        << proposedSaves.back().proposedName.toStdString();
    EXPECT_EQ(proposedSaves.back().extension, QStringLiteral("pdf"));
    const QString certificate = dataFolder.filePath(QStringLiteral("certificado"));
    pendingReports.back()(certificate);
    QFile written(certificate + QStringLiteral(".pdf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly))
        << textOf(dialog->resultView(), "checkResultNotice").toStdString();
    EXPECT_TRUE(written.read(5).startsWith("%PDF-"));
    EXPECT_EQ(textOf(dialog->resultView(), "checkResultNotice"),
              QStringLiteral("Certificado gravado em ") + written.fileName());

    // Both checks are in the history, and the correction's write names the check it came from.
    history::HistoryDatabase db;
    ASSERT_EQ(db.openLocal(historyPath()), QString());
    QString problem;
    const QList<history::StoredCheck> checks = db.checks({}, &problem);
    ASSERT_EQ(checks.size(), 2) << problem.toStdString();
    EXPECT_EQ(checks.at(0).check.uuid, dialog->asLeft()->uuid);
    EXPECT_EQ(checks.at(1).check.uuid, dialog->asFound()->uuid);
    EXPECT_EQ(checks.at(1).check.points.size(), 3);
    const QList<history::StoredWrite> writes = db.writes({}, &problem);
    ASSERT_EQ(writes.size(), 1) << problem.toStdString();
    EXPECT_EQ(writes.at(0).uuid, dialog->asLeft()->correctionWriteUuid);
    EXPECT_EQ(writes.at(0).record.checkUuid, dialog->asFound()->uuid);
    // What the board and the user gave is shown as text, never as markup.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_FALSE(showsMarkup(label)) << label->text().toStdString();
    }

    // Esc closes a finished check at once; the next one starts from the plan used.
    key(Qt::Key_Escape);
    closed(home);
    EXPECT_TRUE(questions.empty());
    dialog = openCheck(home);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("checkPointsField"))->text(),
              QStringLiteral("0, 50, 100"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("checkReferenceIdentifier"))->text(),
              QStringLiteral("CAL-0042"));
}

// A check names who is on duty for the session and the work order, as typed (nobody named:
// "não informado"), beside the computer's user.
TEST_F(CheckWindowTest, TheCheckNamesWhoIsOnDutyAndTheWorkOrder) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named" : "nobody named");
        HomePage* home = startWithCalibrator();
        ASSERT_NE(home, nullptr);
        if (named) {
            onDutyAnswer = OnDuty{QStringLiteral("Ana"), QStringLiteral("4711")};
            home->appBar()->changeOperatorButton()->click();
        }
        CheckDialog* dialog = openCheck(home);
        ASSERT_NE(dialog, nullptr);
        typePlan(QStringLiteral("0, 100"), QStringLiteral("0.5"), QStringLiteral("3"),
                 QStringLiteral("2099-12-31"));
        recordEveryPoint(dialog, 2);
        ASSERT_TRUE(dialog->asFound().has_value());
        history::WriteRecord stamp;
        history::stampWrite(stamp, QStringLiteral("qlx4200-toolkit"));
        EXPECT_EQ(dialog->asFound()->operatorName, named ? QStringLiteral("Ana") : QString());
        EXPECT_EQ(dialog->asFound()->workOrder, named ? QStringLiteral("4711") : QString());
        EXPECT_EQ(dialog->asFound()->user, stamp.user);
        history::HistoryDatabase db;
        ASSERT_EQ(db.openLocal(historyPath()), QString());
        QString problem;
        const QList<history::StoredCheck> checks = db.checks({}, &problem);
        ASSERT_FALSE(checks.isEmpty()) << problem.toStdString();
        EXPECT_EQ(checks.first().check.operatorName, dialog->asFound()->operatorName);
        EXPECT_EQ(checks.first().check.workOrder, dialog->asFound()->workOrder);
        key(Qt::Key_Escape);
        closed(home);
        app.reset();
        flushDeletions();
    }
}

// A reference past its due date is refused until the user ticks the confirmation; the check
// then says it used it expired. The point takes the output read on a meter.
TEST_F(CheckWindowTest, ExpiredReferenceIsRefusedWithoutConfirmation) {
    HomePage* home = startWithCalibrator();
    ASSERT_NE(home, nullptr);
    CheckDialog* dialog = openCheck(home);
    ASSERT_NE(dialog, nullptr);
    typePlan(QStringLiteral("50"), QStringLiteral("0.5"), QStringLiteral("1"),
             QStringLiteral("2020-01-31"));
    auto* pages = dialog->findChild<QStackedWidget*>();
    EXPECT_EQ(pages->currentWidget(), dialog->planForm());
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(textOf(dialog->planForm(), "checkPlanProblem").contains("31/01/2020"))
        << textOf(dialog->planForm(), "checkPlanProblem").toStdString();
    ASSERT_EQ(focusedName(), QStringLiteral("checkUseExpired"));
    // Enter again, unticked: still refused.
    key(Qt::Key_Return);
    EXPECT_EQ(pages->currentWidget(), dialog->planForm());

    key(Qt::Key_Space);
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("checkUseExpired"))->isChecked());
    key(Qt::Key_Return);
    ASSERT_EQ(pages->currentWidget(), dialog->pointView());
    // The output read on a meter, typed in the field that has the keyboard: text that is no
    // number keeps the point; a number goes into the table beside the ideal output.
    pollUntilRecordable(dialog);
    ASSERT_EQ(focusedName(), QStringLiteral("checkMeterField"));
    retype(QStringLiteral("doze"));
    key(Qt::Key_Return);
    EXPECT_EQ(pages->currentWidget(), dialog->pointView());
    EXPECT_FALSE(textOf(dialog->pointView(), "checkMeterProblem").isEmpty());
    retype(QStringLiteral("12,1"));
    key(Qt::Key_Return);
    ASSERT_EQ(pages->currentWidget(), dialog->resultView());
    QTableWidget* table = dialog->resultView()->table();
    ASSERT_EQ(table->columnCount(), 8);
    EXPECT_EQ(table->horizontalHeaderItem(5)->text(), QStringLiteral("Saída medida"));
    EXPECT_EQ(column(table, 4), QStringList{"12.000"});  // 50 % of 4 to 20 mA
    EXPECT_EQ(column(table, 5), QStringList{"12.100"});
    ASSERT_TRUE(dialog->asFound().has_value());
    EXPECT_EQ(dialog->asFound()->points.at(0).measuredOutput, std::optional<double>(12.1));
    EXPECT_TRUE(dialog->asFound()->reference.usedExpired);
    EXPECT_EQ(dialog->asFound()->reference.calibrationDue, QDate(2020, 1, 31));
}

// An indication that never settles within the time limit: "Registrar ponto" is enabled once
// the limit passed, and the point is "Instável", the check "Reprovada", never "Aprovado".
TEST_F(CheckWindowTest, UnstablePointIsShownInstavelNeverAprovado) {
    HomePage* home = startWithCalibrator();
    ASSERT_NE(home, nullptr);
    CheckDialog* dialog = openCheck(home);
    ASSERT_NE(dialog, nullptr);
    qint64 clockMs = QDateTime::currentMSecsSinceEpoch();
    dialog->setClock([&clockMs] { return clockMs; });
    typePlan(QStringLiteral("50"), QStringLiteral("0.5"), QStringLiteral("3"),
             QStringLiteral("2099-12-31"));
    auto* pages = dialog->findChild<QStackedWidget*>();
    ASSERT_EQ(pages->currentWidget(), dialog->pointView());
    // Within the tolerance on average, but wider than the stability band every time.
    const double swings[] = {49.7, 50.3};
    int polls = 0;
    while (!dialog->pointView()->recordButton()->isEnabled() && polls < 80) {
        board->setLiveValue(swings[polls % 2]);
        clockMs += 1000;
        tick();
        ++polls;
    }
    ASSERT_TRUE(dialog->pointView()->recordButton()->isEnabled());
    EXPECT_GE(polls, 60);  // the default limit of 60 s, one poll a second
    EXPECT_TRUE(textOf(dialog->pointView(), "checkPointStatus").startsWith("Instável"));
    key(Qt::Key_Return);
    ASSERT_EQ(pages->currentWidget(), dialog->resultView());
    QTableWidget* table = dialog->resultView()->table();
    EXPECT_EQ(column(table, 4), QStringList{"Instável"});
    EXPECT_EQ(textOf(dialog->resultView(), "checkVerdict"),
              QStringLiteral("Verificação Reprovada"));
}

// Esc with points recorded asks first: "Continuar" keeps the check where it was, "Descartar"
// ends it; with none recorded Esc ends it at once.
TEST_F(CheckWindowTest, EscapeAsksBeforeDiscardingRecordedPoints) {
    HomePage* home = startWithCalibrator();
    ASSERT_NE(home, nullptr);
    CheckDialog* dialog = openCheck(home);
    ASSERT_NE(dialog, nullptr);
    typePlan(QStringLiteral("0, 100"), QStringLiteral("0.5"), QStringLiteral("2"),
             QStringLiteral("2099-12-31"));
    auto* pages = dialog->findChild<QStackedWidget*>();
    recordEveryPoint(dialog, 1);
    ASSERT_EQ(pages->currentWidget(), dialog->pointView());
    key(Qt::Key_Escape);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions.at(0).question.title, QStringLiteral("Cancelar a verificação"));
    questions.at(0).answer(1);  // Continuar
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(textOf(dialog->pointView(), "checkPointTitle"),
              QStringLiteral("Ponto 2 de 2 · Como encontrada"));
    key(Qt::Key_Escape);
    ASSERT_EQ(questions.size(), 2U);
    questions.at(1).answer(0);  // Descartar
    closed(home);
    EXPECT_EQ(home->findChild<CheckDialog*>(), nullptr);

    dialog = openCheck(home);
    ASSERT_NE(dialog, nullptr);
    key(Qt::Key_Escape);
    closed(home);
    EXPECT_EQ(home->findChild<CheckDialog*>(), nullptr);
    EXPECT_EQ(questions.size(), 2U);
}

}  // namespace
}  // namespace qlx::ui::shell_testing
