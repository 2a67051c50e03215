// Closing the window with edits not sent to the board asks first, naming them, and writes
// nothing unless "Salvar na placa" is chosen; a recording's question follows.
#include <QPushButton>

#include "board_config_page.h"
#include "device_config_state.h"
#include "history_texts.h"
#include "ui_shell_fixture.h"
#include "unsent_edits_close.h"

namespace qlx::ui::shell_testing {
namespace {

// Drives the close dialogue from the edited home page to the closed window. Tests call
// editedHome() first, then closeWindow(), which is refused while a question is open, and then
// answerList() to press one of its buttons. Questions about edits are collected in listQuestions
// and the recording's in questions, so a test can tell which was asked. The outcome is read from
// the window's visibility, the board's configuration and the frames it received.
class UnsentEditsCloseTest : public ShellTest {
  protected:
    // The home page with the offset edited to `offset` and not sent.
    HomePage* editedHome(double offset) {
        start();
        auto* home = shown<HomePage>();
        EXPECT_NE(home, nullptr);
        // EXPECT_NE does not leave the function, so a missing page must be skipped here; the
        // caller's own assertion then ends the test.
        if (home != nullptr) {
            home->configPage()->setSendDelay(std::chrono::milliseconds(0));
            // Taken before the edit, as the value the board must still hold after discarding.
            original = deviceState().offsetPLACA;
            state::setEditedValue(deviceState(), BoardField::offset, offset);
            home->configPage()->showEditedValues();
        }
        // Drops the frames of the start-up, so whatever is received later was sent after the edit.
        board->clearReceivedFrames();
        return home;
    }

    bool closeWindow() {
        const bool closed = app->window()->close();
        flushDeletions();
        return closed;
    }

    void answerList(const QString& text) {
        ASSERT_EQ(listQuestions.size(), 1U);
        // The list is emptied before the answer runs, so a question raised by a later close is
        // again the only one in it.
        const AskedList asked = std::exchange(listQuestions, {}).front();
        const auto button = asked.question.buttons.indexOf(text);
        // indexOf gives -1 for a text no button has, which must not reach the answer as an index.
        ASSERT_GE(button, 0) << text.toStdString();
        const QuietConsole quiet;
        asked.answer(static_cast<int>(button));
    }

    double original = 0;
};

TEST_F(UnsentEditsCloseTest, ClosingNamesTheEditsAndGoingBackOrDiscardingWritesNothing) {
    ASSERT_NE(editedHome(3.5), nullptr);
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(listQuestions.size(), 1U);
    // A reference into listQuestions: it is valid only until answerList() takes the list away.
    const ListQuestion& asked = listQuestions.front().question;
    EXPECT_EQ(asked.rows, (QList<QStringList>{{QStringLiteral("Offset"),
                                               history::shownText(BoardField::offset, original),
                                               QStringLiteral("3.5")}}));
    EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Salvar na placa"),
                                          QStringLiteral("Descartar"), QStringLiteral("Voltar")}));
    EXPECT_TRUE(questions.empty()) << "no recording, no other question";

    answerList(QStringLiteral("Voltar"));
    flushDeletions();
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_FALSE(closeWindow());
    answerList(QStringLiteral("Descartar"));
    // The window goes away through the event loop, not necessarily within the answer, hence the
    // wait.
    EXPECT_TRUE(processEventsUntil([this] { return !app->window()->isVisible(); }));
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_EQ(board->config().offset, static_cast<float>(original));
}

TEST_F(UnsentEditsCloseTest, SavingToTheBoardWritesVerifiesThenCloses) {
    HomePage* home = editedHome(3.5);
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(closeWindow());
    answerList(QStringLiteral("Salvar na placa"));
    EXPECT_TRUE(app->window()->isVisible()) << "closed before the save was verified";
    ASSERT_TRUE(processEventsUntil([this] { return !app->window()->isVisible(); }));
    // 3.5 has an exact binary form, so float and double compare equal without a tolerance.
    EXPECT_EQ(board->config().offset, 3.5F);
    EXPECT_EQ(deviceState().offsetPLACA, 3.5);
}

TEST_F(UnsentEditsCloseTest, TheEditsAreAskedAboutBeforeARecording) {
    HomePage* home = editedHome(3.5);
    ASSERT_NE(home, nullptr);
    home->topMenu()->recordButton()->click();
    tick();
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(listQuestions.size(), 1U);
    EXPECT_TRUE(questions.empty());
    answerList(QStringLiteral("Descartar"));
    // The recording's question comes only once the edits are settled, and the window stays open
    // behind it.
    ASSERT_TRUE(processEventsUntil([this] { return !questions.empty(); }));
    EXPECT_EQ(questions.back().question.title, QStringLiteral("Fechar o programa"));
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_TRUE(board->receivedFrames().isEmpty() ||
                !board->receivedFrames().first().startsWith("(D"));
}

}  // namespace
}  // namespace qlx::ui::shell_testing
