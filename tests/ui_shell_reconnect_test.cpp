// A configuration page built after a reconnection starts clean from the values just read.
#include <QLabel>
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

    // No error left from before: the button says `label` in its colour for it, no field is red.
    void expectClean(MenuParteIndicacao* page, const QString& label) {
        EXPECT_EQ(saveButton(page)->text(), label);
        EXPECT_EQ(
            saveButton(page)->property("colour").value<QColor>(),
            buttonColour(label == QStringLiteral("Configurado") ? ButtonColour::green
                                                                : ButtonColour::orangeAccent));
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

    // The same board: the refused offset is still waiting to be sent, without the old error.
    loseAndReconnect();
    page = configPage();
    ASSERT_NE(page, nullptr);
    expectClean(page, QStringLiteral("Salvar"));
    EXPECT_EQ(field(page, "offsetField")->text(), QStringLiteral("2.0"));
    EXPECT_DOUBLE_EQ(deviceState().offsetPLACA, 0.0);

    // Texts that fail their checks leave red underlines, which a reconnection clears too.
    retype(field(page, "rangeMaxField"), "0");
    retype(field(page, "updateRateField"), "0");
    ASSERT_EQ(underline(field(page, "updateRateField")), defaultEnabledBorder(false));

    loseAndReconnect();
    page = configPage();
    ASSERT_NE(page, nullptr);
    expectClean(page, QStringLiteral("Salvar"));
    EXPECT_EQ(field(page, "rangeMaxField")->text(), QStringLiteral("100.0"));  // the board's value
}

// Edits not yet on the board survive a lost link for the same board (by serial number), and are
// sent by the next save; another board drops them and the page says so.
TEST_F(ReconnectTest, UnsentEditsStayForTheSameBoardAndGoWithAnother) {
    start();
    MenuParteIndicacao* page = configPage();
    ASSERT_NE(page, nullptr);
    retype(field(page, "offsetField"), "1,5");
    retype(field(page, "nameField"), "Forno 9");

    loseAndReconnect();
    page = configPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(field(page, "offsetField")->text(), QStringLiteral("1.5"));
    EXPECT_EQ(field(page, "nameField")->text(), QStringLiteral("Forno 9"));
    EXPECT_EQ(saveButton(page)->text(), QStringLiteral("Salvar"));
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("configNotice"))->isVisible());
    board->clearReceivedFrames();
    QTest::mouseClick(saveButton(page), Qt::LeftButton);
    processEventsUntil([page] { return !page->envioEmAndamento(); });
    EXPECT_EQ(saveButton(page)->text(), QStringLiteral("Configurado"));
    EXPECT_DOUBLE_EQ(deviceState().offsetPLACA, 1.5);
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), QStringLiteral("Forno 9"));

    // Another board (another serial number) comes in its place.
    retype(field(page, "offsetField"), "3");
    BoardConfig other = board->config();
    other.serialNumber = "KV420099999999";
    board->setConfig(other);
    loseAndReconnect();
    page = configPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(field(page, "offsetField")->text(), QStringLiteral("1.5"));  // that board's own
    EXPECT_EQ(saveButton(page)->text(), QStringLiteral("Configurado"));
    const auto* notice = page->findChild<QLabel*>(QStringLiteral("configNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("descartadas")));
}

}  // namespace
}  // namespace qlx::ui::shell_testing
