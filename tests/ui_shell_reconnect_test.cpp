// A configuration page built after a reconnection starts clean from the values just read.
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <chrono>

#include "board_config_page.h"
#include "shared_styles.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

using namespace std::chrono_literals;

class ReconnectTest : public ShellTest {
  protected:
    MenuParteIndicacao* configPage() const {
        auto* home = shown<HomePage>();
        EXPECT_NE(home, nullptr);
        auto* page =
            home != nullptr ? qobject_cast<MenuParteIndicacao*>(home->pages()->widget(0)) : nullptr;
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            page->setSendDelay(0ms);
        }
        return page;
    }
    static QPushButton* saveButton(MenuParteIndicacao* page) {
        return page->findChild<QPushButton*>(QStringLiteral("saveButton"));
    }
    static QLineEdit* field(MenuParteIndicacao* page, const char* name) {
        return page->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void retype(QLineEdit* target, const char* text) {
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, QString::fromLatin1(text));
    }
    // The colour of the field's underline as drawn at rest.
    static QColor underline(QLineEdit* target) {
        const QImage image = target->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() - 1);
    }

    // The board stops answering while polling, answers again, and "Reconectar" is pressed.
    void loseAndReconnect() {
        board->goAwayAfter(0);
        ASSERT_EQ(tick(), TickOutcome::connectionLost);
        board->comeBack();
        auto* failure = shown<PaginaDeFalhaNaConexao>();
        ASSERT_NE(failure, nullptr);
        press(failure);
        ASSERT_NE(shown<HomePage>(), nullptr);
    }

    void expectClean(MenuParteIndicacao* page) {
        EXPECT_EQ(saveButton(page)->text(), QStringLiteral("Configurado"));
        EXPECT_EQ(saveButton(page)->property("colour").value<QColor>(),
                  buttonColour(ButtonColour::green));
        for (const char* name :
             {"offsetField", "rangeMinField", "rangeMaxField", "updateRateField"}) {
            EXPECT_EQ(underline(field(page, name)), defaultEnabledBorder(true)) << name;
        }
    }
};

TEST_F(ReconnectTest, NewConfigurationPageShowsNoStaleErrorOrRedUnderline) {
    start();
    MenuParteIndicacao* page = configPage();
    ASSERT_NE(page, nullptr);

    // A save whose offset the board refuses leaves the button red.
    board->setFault(commandEntry(ComandosUART::defineOffset)->letter, Fault::refuse, 1);
    retype(field(page, "offsetField"), "2");
    {
        const QuietConsole quiet;
        QTest::mouseClick(saveButton(page), Qt::LeftButton);
        processEventsUntil([page] { return !page->envioEmAndamento(); });
    }
    ASSERT_EQ(saveButton(page)->text(), QStringLiteral("Erro. Tente Novamente"));

    loseAndReconnect();
    page = configPage();
    ASSERT_NE(page, nullptr);
    expectClean(page);
    EXPECT_EQ(field(page, "offsetField")->text(), QStringLiteral("0.0"));  // the board's value

    // Texts that fail their checks leave red underlines, which a reconnection clears too.
    retype(field(page, "rangeMaxField"), "0");
    retype(field(page, "updateRateField"), "0");
    ASSERT_EQ(underline(field(page, "updateRateField")), defaultEnabledBorder(false));

    loseAndReconnect();
    page = configPage();
    ASSERT_NE(page, nullptr);
    expectClean(page);
}

}  // namespace
}  // namespace qlx::ui::shell_testing
