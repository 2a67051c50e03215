// The information page and the warranty terms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include "default_app_bar.h"
#include "global_variables.h"
#include "info_and_warranty_page.h"
#include "maker_contact.h"
#include "navigator.h"
#include "page_flow.h"
#include "shared_styles.h"
#include "theme.h"
#include "warranty_text.h"

namespace qlx::ui {
namespace {

// Checks the information page, the warranty page it leads to, and the warranty text by itself. The
// page tests build real widgets, find their children by object name and compare text, geometry,
// focus and colours. The device state is reset before each of them, because the app bar shows the
// board's name from it. The WarrantyTextTest cases need neither a page nor this fixture: they
// write the text into a bare QTextDocument and walk through it.
class InfoPageTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }
};

TEST_F(InfoPageTest, ContactValuesAreSelectableTextWithABlankBefore) {
    MenuParteInformacoesGarantia page;
    const MakerContact& maker = makerContact();
    struct Case {
        const char* name;
        QString value;
    };
    for (const Case& c :
         {Case{"contactTelephone", maker.telephone}, Case{"contactEmail", maker.email},
          Case{"contactWeb", maker.webAddress}}) {
        const auto* label = page.findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_NE(label, nullptr) << c.name;
        // The label's text begins with a blank that is not part of the maker's value, so the two
        // differ by that one character.
        EXPECT_EQ(label->text(), " " + c.value);
        // Only this one flag is tested, so the label may allow other interactions too. Plain text
        // format keeps an address from being turned into a link.
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_FALSE(label->openExternalLinks());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(page.findChild<QLabel*>("credits")->text().contains("Qt Charts"));
}

// The items are laid from the top across 0.95 × W; the diagnostic log is named once known.
TEST_F(InfoPageTest, ItemsStartAtTheTopOfAColumnOfNinetyFivePercentAndNameTheLog) {
    QWidget window;
    window.resize(1024, 600);
    // The window owns the page and deletes it. No layout joins the two, which is why the page is
    // given the window's size by hand.
    auto* page = new MenuParteInformacoesGarantia(&window);
    page->resize(1024, 600);
    auto* log = page->findChild<QLabel*>(QStringLiteral("diagnosticLog"));
    ASSERT_NE(log, nullptr);
    window.show();
    QApplication::processEvents();
    // A child counts as visible only once its window is shown, so this check means something only
    // after window.show().
    EXPECT_FALSE(log->isVisible());

    const auto* logo = page->findChild<QLabel*>(QStringLiteral("fullLogo"));
    ASSERT_NE(logo, nullptr);
    // The logo's parent is the column that holds the items. 0.95 × 1024 is 972.8, and the cast
    // cuts it to 972.
    EXPECT_EQ(logo->parentWidget()->width(), static_cast<int>(0.95 * 1024));
    EXPECT_LE(logo->mapTo(page, QPoint(0, 0)).y(), 10);

    page->setDiagnosticLogPath(
        QStringLiteral("/home/t/.local/share/qlx4200-toolkit/diagnostico.log"));
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(log->text().endsWith(QStringLiteral("qlx4200-toolkit/diagnostico.log")));
    EXPECT_TRUE(log->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(InfoPageTest, WarrantyButtonPushesThePageAndBackPopsIt) {
    Navigator navigator;
    PageFlow flow(navigator);
    auto* home = new MenuParteInformacoesGarantia;
    // The flow is told of the page before the click, whose effect is then read from the
    // navigator's top page.
    flow.follow(home);
    navigator.push(home);
    QTest::mouseClick(home->findChild<QPushButton*>("warrantyButton"), Qt::LeftButton);
    // The cast gives null if the top page is still the first one, so the assertion below proves
    // both the push and the page's type.
    auto* warranty = qobject_cast<PaginaDeGarantia*>(navigator.top());
    ASSERT_NE(warranty, nullptr);
    // Set after the warranty page exists: its app bar has to follow the change, not just read the
    // name once when made.
    deviceState().nomeAmigavelPLACA.set(QStringLiteral("Forno 2"));
    EXPECT_EQ(warranty->findChild<DefaultAppBar*>()->shownName(), "Forno 2");

    QTest::mouseClick(warranty->findChild<QToolButton*>("backButton"), Qt::LeftButton);
    EXPECT_EQ(navigator.top(), home);
}

TEST_F(InfoPageTest, WarrantyPageOpensAtTheTopAndScrollsWhenTooLow) {
    PaginaDeGarantia page;
    page.resize(1024, 400);
    page.show();
    QCoreApplication::processEvents();
    auto* text = page.findChild<QTextBrowser*>("warrantyText");
    EXPECT_EQ(text->width(), static_cast<int>(0.95 * 1024));
    // A maximum above 0 means the text is taller than its view at this height, so there is
    // something to scroll.
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(text->verticalScrollBar()->value(), 0);

    // Page Down scrolls at once: the text has the keyboard.
    page.activateWindow();
    // A widget has focus only in the active window, and activation arrives as an event, so events
    // run before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(text->hasFocus());
    QTest::keyClick(text, Qt::Key_PageDown);
    EXPECT_GT(text->verticalScrollBar()->value(), 0);
}

TEST_F(InfoPageTest, LogoAndWarrantyTextFollowTheSystemBrightness) {
    MenuParteInformacoesGarantia info;
    PaginaDeGarantia warranty;
    auto* logo = info.findChild<QLabel*>("fullLogo");
    auto* text = warranty.findChild<QTextBrowser*>("warrantyText");
    // Reads the colour of the document's first piece of text afresh at each call, so it sees a
    // document rewritten by a theme change.
    const auto firstColour = [text] {
        return text->document()->begin().begin().fragment().charFormat().foreground().color();
    };
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette system = QApplication::palette();
    for (const bool dark : {true, false}) {
        // What a switch of the system theme delivers (without a running event loop Qt
        // does not pass the palette change on by itself).
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        ASSERT_EQ(isDarkMode(), dark);
        for (QWidget* page : {static_cast<QWidget*>(&info), static_cast<QWidget*>(&warranty)}) {
            QEvent themeChange(QEvent::ThemeChange);
            // sendEvent() returns after the page has handled the event, so the logo and the colour
            // can be checked right away.
            QCoreApplication::sendEvent(page, &themeChange);
        }
        EXPECT_EQ(logo->property("logoPath").toString().endsWith("_branco.png"), dark);
        EXPECT_EQ(firstColour(), dark ? QColor(Qt::white) : QColor(Qt::black));
    }
    QApplication::setPalette(system);
}

TEST(WarrantyTextTest, HoldsTitleHeadingsAndItemsInOrder) {
    QTextDocument document;
    writeWarrantyText(document, Qt::black);
    const QString text = document.toPlainText();
    const QString tabs(6, QLatin1Char('\t'));
    const QStringList pieces = {
        "Garantia\n\n",
        "Perda da Garantia:\n\n",
        tabs + "• Violação do Equipamento;\n",
        tabs + "• Violação ou adulteração do número de série;\n",
        tabs + "• Acidentes que possam danificar o equipamento internamente ou externamente;\n",
        tabs + "• Uso indevido;\n",
        tabs + "• Instalação fora das especificações contidas no manual;\n",
        tabs + "• Equipamentos submetidos a maus tratos;\n",
        tabs + "• Execução de reparos por pessoas não autorizadas.\n\n",
        "Aplicação dos Produtos:\n\n",
        "Fretes de Produtos dentro da Garantia:\n\n",
    };
    // The search for each piece starts where the last one ended, which proves the order:
    // "Garantia\n\n" is found at 0 and has 10 characters, so the next search starts at 10. A
    // missing piece fails but leaves the start where it was, so the pieces after it are still
    // checked.
    qsizetype from = 0;
    for (const QString& piece : pieces) {
        const qsizetype at = text.indexOf(piece, from);
        EXPECT_GE(at, from) << piece.toStdString();
        from = at < 0 ? from : at + piece.size();
    }
    EXPECT_TRUE(text.startsWith("Garantia\n\n" + tabs + "A Korvan garante"));
    EXPECT_TRUE(text.endsWith(".\n\n\n"));
    // count() includes overlapping matches, so a run of seven tabs would count as two.
    EXPECT_EQ(text.count(tabs), 7 + 7);  // seven paragraphs, seven items
}

TEST(WarrantyTextTest, JustifiedInTheGivenColourAndSizes) {
    QTextDocument document;
    writeWarrantyText(document, Qt::white);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The mask leaves out the vertical alignment bits, which would otherwise disturb the
        // comparison.
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            EXPECT_EQ(format.foreground().color(), QColor(Qt::white));
            // The word alone does not make a title: it must also stand in the first block.
            const bool title =
                fragment.fragment().text() == "Garantia" && block == document.begin();
            // The property reads as 0 when it is not set, so a size given in points would fail
            // here.
            EXPECT_EQ(format.intProperty(QTextFormat::FontPixelSize), title ? 26 : 20);
        }
    }
}

}  // namespace
}  // namespace qlx::ui
