// The configuration page against a simulated board: fields, menus, save button.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <chrono>
#include <utility>

#include "board_config_page.h"
#include "choice_menu.h"
#include "field_validation.h"
#include "shared_styles.h"
#include "ui_pages_fixture.h"

namespace qlx::ui {
namespace {

using namespace std::chrono_literals;

// The verifying read after every save: the configuration's reading commands in the read's order.
const QByteArray kReadBack = "abdefchg";

// Drives the configuration page with mouse, keyboard, clipboard and direct calls, then checks what
// the page shows, what deviceState() holds and which command letters reached the simulated board.
// The fixture opens the page on the inherited link_ with no send delay; tests edit through
// retype() or pick() and press the save button. A transfer runs from the event loop, so a test has
// to pump events until envioEmAndamento() is false before it looks at the result. Traffic of a
// successful save is the letters of the differing fields followed by kReadBack. Faults are set on
// the board before the save they affect, and earlier frames are cleared before a later save is
// judged.
class ConfigPageTest : public testing_support::ConnectedBoardTest {
  protected:
    void SetUp() override {
        // The base goes first because the page is built on the link_ it provides.
        ConnectedBoardTest::SetUp();
        page_ = std::make_unique<MenuParteIndicacao>(*link_);
        // With no delay a save needs no waiting time, yet it still starts from the event loop:
        // right after a click no frame has reached the board.
        page_->setSendDelay(0ms);
        // The height matters to the menu list test, which expects a list 0.4 of it high: 0.4 * 500
        // = 200.
        page_->resize(1024, 500);
        // The page has to be shown: isVisible() on its labels and popups is false under a hidden
        // window, and windowHandle() has no window to return before that.
        page_->show();
    }

    // A wrong name is reported with the name itself, but the null pointer is still returned, since
    // a fatal ASSERT can't be used in a function that returns a value.
    QLineEdit* field(const char* name) const {
        auto* found = page_->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton* saveButton() const {
        return page_->findChild<QPushButton*>(QStringLiteral("saveButton"));
    }
    QString hint(const char* name) const {
        return page_->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // Reads the button's property instead of its pixels, so the result can be compared exactly
    // with buttonColour().
    QColor buttonShade() const { return saveButton()->property("colour").value<QColor>(); }
    ChoiceMenu* menu(const char* name) const {
        auto* found = page_->findChild<ChoiceMenu*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Opens the menu's list, scrolls to the item at `index` and clicks it.
    static void pick(ChoiceMenu* menu, int index) {
        menu->showPopup();
        QAbstractItemView* list = menu->view();
        // Rows are the choices' indexes, so `index` means the same here as in currentIndex() and
        // in the name lists.
        const QModelIndex item = list->model()->index(index, 0);
        // An item outside the visible part has a rectangle outside the viewport, and a click there
        // would miss it. With items 48 high, item 6 starts 288 pixels down, past the end of a list
        // 200 high.
        list->scrollTo(item);
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    }

    // Presses the button and pumps events until the transfer is over. When the page declines to
    // send, envioEmAndamento() is already false and the wait ends at once, so tests also use this
    // to show that a press sends nothing.
    void save() {
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        processEventsUntil([this] { return !page_->envioEmAndamento(); });
    }

    // The colour of the field's underline as drawn at rest.
    static QColor underline(QLineEdit* field) {
        // Takes the middle pixel of the bottom row. Position and size both come from the grabbed
        // image, which may have more pixels than the widget has units on a scaled screen.
        const QImage image = field->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() - 1);
    }

    // As a member of the derived fixture the page is destroyed before the members of the base,
    // among them what it was built on.
    std::unique_ptr<MenuParteIndicacao> page_;
};

TEST_F(ConfigPageTest, StartsFromTheEditedValuesWithNothingToSend) {
    EXPECT_EQ(field("offsetField")->text(), "0.0");
    EXPECT_EQ(field("rangeMinField")->text(), "0.0");
    EXPECT_EQ(field("rangeMaxField")->text(), "100.0");
    EXPECT_EQ(field("updateRateField")->text(), "1");
    // The board's own name, not the USB product string: nothing differs before an edit.
    EXPECT_EQ(field("nameField")->text(), "QLX Demo");
    // The hints carry the limits of the sensor in use, type K here, and not the range typed in the
    // fields.
    EXPECT_EQ(hint("rangeMinHint"), "[-210.0]");
    EXPECT_EQ(hint("rangeMaxHint"), "[1373.0]");
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));
    // The enumerator's value is the index into the list of names; the tests rely on this wherever
    // they cast a sensor to int.
    EXPECT_EQ(page_->findChild<ChoiceMenu*>("inputTypeMenu")->currentText(),
              listaNomesDeSensores().at(static_cast<int>(ListaIndicesDeEntrada::tipoK)));
}

// One text typed into one field and its outcome. `valid` decides the underline and `label` the
// button, and they are separate: \"0\" as offset is valid, yet the button stays at \"Configurado\"
// because the board already has 0.
struct FieldEdit {
    const char* field;
    const char* text;
    bool valid;
    const char* label;
};

// GoogleTest finds this by argument type and prints the case as field and text instead of raw
// bytes.
void PrintTo(const FieldEdit& edit, std::ostream* out) {
    *out << edit.field << " \"" << edit.text << '"';
}

class ConfigFieldEditTest : public ConfigPageTest,
                            public ::testing::WithParamInterface<FieldEdit> {};

TEST_P(ConfigFieldEditTest, DrivesFlagUnderlineAndButton) {
    const FieldEdit& edit = GetParam();
    deviceState().falhaNoEnvio = true;  // any edit leaves the failed state
    QLineEdit* target = field(edit.field);
    retype(target, QString::fromUtf8(edit.text));

    // Invalid texts stay in the field as typed; they are marked by the underline, not removed.
    EXPECT_EQ(target->text(), QString::fromUtf8(edit.text));
    EXPECT_FALSE(deviceState().falhaNoEnvio);
    EXPECT_EQ(underline(target), defaultEnabledBorder(edit.valid));
    EXPECT_EQ(saveButton()->text(), QString::fromLatin1(edit.label));
    // The button's shade follows from its label: orange for \"Salvar\", green otherwise. An
    // invalid text therefore leaves it green.
    EXPECT_EQ(buttonShade(),
              buttonColour(QString::fromLatin1(edit.label) == "Salvar" ? ButtonColour::orangeAccent
                                                                       : ButtonColour::green));
}

// The texts sit on the edges of each rule. Type K's lower limit is included, so -210 passes and
// -210.5 fails. A minimum of 100 fails because it equals the maximum of 100.0, and a maximum of 0
// fails against the minimum of 0.0. The update rate takes 1 to 60, so 0, 00 and 61 fail, while 1
// is valid but equals the board's value and leaves nothing to send.
INSTANTIATE_TEST_SUITE_P(EachField, ConfigFieldEditTest,
                         ::testing::Values(FieldEdit{"offsetField", "12,5", true, "Salvar"},
                                           FieldEdit{"offsetField", "-", false, "Configurado"},
                                           FieldEdit{"offsetField", "0", true, "Configurado"},
                                           FieldEdit{"rangeMinField", "-210", true, "Salvar"},
                                           FieldEdit{"rangeMinField", "-210.5", false,
                                                     "Configurado"},
                                           FieldEdit{"rangeMinField", "100", false, "Configurado"},
                                           FieldEdit{"rangeMaxField", "1373", true, "Salvar"},
                                           FieldEdit{"rangeMaxField", "0", false, "Configurado"},
                                           FieldEdit{"updateRateField", "60", true, "Salvar"},
                                           FieldEdit{"updateRateField", "0", false, "Configurado"},
                                           FieldEdit{"updateRateField", "00", false, "Configurado"},
                                           FieldEdit{"updateRateField", "61", false, "Configurado"},
                                           FieldEdit{"updateRateField", "1", true, "Configurado"},
                                           FieldEdit{"nameField", "Caldeira 2", true, "Salvar"}));

TEST_F(ConfigPageTest, CommaDecimalIsStoredAsTheNumber) {
    retype(field("offsetField"), "12,5");
    // The comma counts as the decimal separator when the text is turned into a number: \"12,5\" is
    // stored as 12.5.
    EXPECT_DOUBLE_EQ(deviceState().offsetEditado, 12.5);
    EXPECT_TRUE(deviceState().offsetValido);
}

TEST_F(ConfigPageTest, MasksDropWhatTheyDoNotTake) {
    // The letters a and e are dropped, which leaves 12.5+-99999, and the text stops after seven
    // characters, so one 9 remains. The mask only filters characters: what is left need not be a
    // number.
    retype(field("offsetField"), "1a2.5e+-99999");
    EXPECT_EQ(field("offsetField")->text(), "12.5+-9");
    // Dropping x and the minus leaves 457, and the field holds two digits, so 45 remains. That is
    // within 1 to 60 and is stored.
    retype(field("updateRateField"), "x4-57");
    EXPECT_EQ(field("updateRateField")->text(), "45");
    EXPECT_EQ(deviceState().tempoDeAmostragemEditado, 45);
}

TEST_F(ConfigPageTest, NameFieldDropsFrameCharactersAndWhatTheWireCannotCarry) {
    // The parentheses and the euro sign go, the accented letters stay. The spaces on both sides of
    // the euro sign are kept, hence two in a row in the expected text.
    retype(field("nameField"), QString::fromUtf8("(Forno) € 3 ação"));
    EXPECT_EQ(field("nameField")->text(), QString::fromUtf8("Forno  3 ação"));
    EXPECT_EQ(deviceState().nomeAmigavelEditado, QString::fromUtf8("Forno  3 ação"));
    // Thirty characters are cut to the 25 the name may have.
    retype(field("nameField"), QString(30, QLatin1Char('n')));
    EXPECT_EQ(field("nameField")->text(), QString(25, QLatin1Char('n')));
}

TEST_F(ConfigPageTest, PasteThatTheFilterWouldChangeIsRefusedMarkedAndTold) {
    QLineEdit* rangeMinimum = field("rangeMinField");
    // Text and number are kept from before the paste, to show that a refusal touches neither.
    const QString before = rangeMinimum->text();
    const double editedBefore = deviceState().faixaMinimaEditada;
    auto* refusal = page_->findChild<QLabel*>(QStringLiteral("pasteRefusal"));
    ASSERT_NE(refusal, nullptr);

    rangeMinimum->selectAll();
    // Dropping this character would leave 50, a different number that is also in range. The paste
    // is refused whole so that the sign can't get lost unnoticed.
    QApplication::clipboard()->setText(QString::fromUtf8("\u221250"));  // typographic minus
    rangeMinimum->paste();
    processEventsUntil([refusal] { return refusal->isVisible(); });
    EXPECT_EQ(rangeMinimum->text(), before);
    EXPECT_EQ(deviceState().faixaMinimaEditada, editedBefore);
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_TRUE(refusal->text().startsWith(QStringLiteral("Faixa Mínima: Colagem recusada")));
    // The message quotes the character that caused the refusal.
    EXPECT_TRUE(refusal->text().contains(QChar(0x2212)));
    // The field is marked although its text and stored value are still the valid ones from before:
    // the mark tells of the refused paste.
    EXPECT_FALSE(rangeMinimum->property("underlineValid").toBool());
    EXPECT_EQ(saveButton()->text(), "Configurado");

    // The next edit that goes in clears the mark.
    rangeMinimum->selectAll();
    // The same number with the plain hyphen passes the filter and is accepted, since -50 lies
    // between -210 and the maximum of 100.
    QApplication::clipboard()->setText(QStringLiteral("-50"));
    rangeMinimum->paste();
    processEventsUntil([refusal] { return !refusal->isVisible(); });
    EXPECT_EQ(rangeMinimum->text(), "-50");
    EXPECT_FALSE(refusal->isVisible());
}

// Whether the whole of the field's text fits inside the field's frame and text margins.
bool showsWholeText(const QLineEdit* field) {
    // Pixels added to the text's own width for what the field's frame and margins take up on both
    // sides together.
    constexpr int kFrameAndTextMargins = 8;
    return field->fontMetrics().horizontalAdvance(field->text()) + kFrameAndTextMargins <=
           field->width();
}

// A range set for one sensor is carried over to the next (within its limits), so the longest
// texts come from a range typed for millivolts followed by another sensor.
TEST_F(ConfigPageTest, RangeFieldsShowTheirWholeValueForEverySensor) {
    ChoiceMenu* inputs = menu("inputTypeMenu");
    for (int index = 0; index < inputs->count(); ++index) {
        // Each round goes back to millivolts and types the range anew, because the previous
        // round's sensor may have changed the texts to suit its own limits.
        pick(inputs, inputs->findText(QStringLiteral("mV")));
        // The minimum comes first: -5 as maximum is valid only once the minimum lies below it, and
        // on the first round the minimum is still 0.0.
        retype(field("rangeMinField"), "-10");
        retype(field("rangeMaxField"), "-5");
        pick(inputs, index);
        for (const char* name : {"rangeMinField", "rangeMaxField"}) {
            // A plain EXPECT with the field, its text and the sensor in the message lets the loop
            // go on and report each sensor whose value is cut off.
            EXPECT_TRUE(showsWholeText(field(name)))
                << name << " shows part of " << field(name)->text().toStdString() << " for "
                << inputs->itemText(index).toStdString();
        }
    }
    // The offset is checked once, outside the loop, with a long negative text; whether the number
    // is allowed doesn't matter for the width.
    retype(field("offsetField"), "-9999.99");
    EXPECT_TRUE(showsWholeText(field("offsetField")));
}

TEST_F(ConfigPageTest, ChoosingAnInputTypeReplacesRangeTextsAndHints) {
    // Starting from an invalid maximum shows that the change of sensor also replaces a text that
    // was marked, and with it the flag and the underline.
    retype(field("rangeMaxField"), "5000");  // invalid for type K
    ASSERT_FALSE(deviceState().faixaMaximaValida);

    ChoiceMenu* input = menu("inputTypeMenu");
    const int mv = static_cast<int>(ListaIndicesDeEntrada::mv);
    pick(input, mv);

    EXPECT_FALSE(input->popup()->isVisible());
    EXPECT_EQ(deviceState().tipoDeEntradaEditado, mv);
    EXPECT_EQ(input->currentText(), listaNomesDeSensores().at(mv));
    EXPECT_EQ(hint("rangeMinHint"), "[-10.0]");
    EXPECT_EQ(hint("rangeMaxHint"), "[75.0]");
    // 0 fits the new span, 100 does not and becomes the upper limit.
    EXPECT_EQ(field("rangeMinField")->text(), "0.0");
    EXPECT_EQ(field("rangeMaxField")->text(), "75.0");
    EXPECT_EQ(underline(field("rangeMaxField")), defaultEnabledBorder(true));
    // The input type now differs from the board's and no field is invalid any longer, so there is
    // something to send.
    EXPECT_EQ(saveButton()->text(), "Salvar");
}

TEST_F(ConfigPageTest, MenuListsHoldEveryChoiceInItemsOf48AndKeepTheirSize) {
    // One menu with the names it has to offer. `fixedSize` is false for the error signal menu,
    // whose list size isn't checked.
    struct Case {
        const char* menu;
        const QStringList& names;
        bool fixedSize;
    };
    const Case cases[] = {{"inputTypeMenu", listaNomesDeSensores(), true},
                          {"outputTypeMenu", listaNomesDeSaidas(), true},
                          {"errorSignalMenu", listaNomesDeSinalDeErro(), false}};
    for (const Case& c : cases) {
        ChoiceMenu* choices = menu(c.menu);
        choices->showPopup();
        // Fatal, because item rectangles and the popup's size say something only while the list is
        // open.
        ASSERT_TRUE(choices->popup()->isVisible()) << c.menu;
        // Fatal as well: the loop below indexes the names by the menu's count, and at() must not
        // run past their end.
        ASSERT_EQ(choices->count(), c.names.size()) << c.menu;
        QAbstractItemView* list = choices->view();
        for (int i = 0; i < choices->count(); ++i) {
            EXPECT_EQ(choices->itemText(i), c.names.at(i));
            EXPECT_EQ(list->visualRect(list->model()->index(i, 0)).height(), 48);
        }
        // The page was made 500 high in SetUp(), so the list is expected to be 250 wide and 200
        // high. A change to the page size there has to be matched here.
        if (c.fixedSize) {
            // 0.4 of the window's height, whatever the number of choices; the rest scrolls.
            EXPECT_EQ(choices->popup()->size(), QSize(250, static_cast<int>(0.4 * 500))) << c.menu;
        }
        EXPECT_TRUE(choices->toolTip().isEmpty());
        // Closed before the next round, so that two lists are not open at the same time.
        choices->hidePopup();
    }
}

// How a user leaves an open list without choosing.
enum class Dismissal { escape, clickOutside };

// A menu paired with one way of leaving its list; the cases below cover each of the three menus
// with both ways.
struct MenuDismissal {
    const char* menu;
    Dismissal how;
};

void PrintTo(const MenuDismissal& c, std::ostream* out) {
    *out << c.menu << (c.how == Dismissal::escape ? " by Escape" : " by a click outside");
}

class ConfigMenuDismissalTest : public ConfigPageTest,
                                public ::testing::WithParamInterface<MenuDismissal> {};

TEST_P(ConfigMenuDismissalTest, ClosesTheListAndChangesNothing) {
    const MenuDismissal& c = GetParam();
    ChoiceMenu* choices = menu(c.menu);
    // The index is compared with its value before the list opened, as the highlight is about to
    // move away from it.
    const int before = choices->currentIndex();
    choices->showPopup();
    ASSERT_TRUE(choices->popup()->isVisible());
    // Moving through the list only highlights.
    QTest::keyClick(choices->view(), Qt::Key_Down);
    // Keys go to the list's view, which handles them while it is open, not to the closed box.
    if (c.how == Dismissal::escape) {
        QTest::keyClick(choices->view(), Qt::Key_Escape);
    } else {
        // Through the window, as the window system delivers it, so the open list sees it.
        QLineEdit* outside = field("nameField");
        // The page is a top-level widget, so a position mapped to it is also a position in its
        // window.
        QTest::mouseClick(page_->windowHandle(), Qt::LeftButton, {},
                          outside->mapTo(page_.get(), outside->rect().center()));
    }
    processEventsUntil([choices] { return !choices->popup()->isVisible(); });

    EXPECT_FALSE(choices->popup()->isVisible());
    EXPECT_EQ(choices->currentIndex(), before);
    EXPECT_EQ(saveButton()->text(), "Configurado");
    // A later click elsewhere reaches its target, not the list.
    retype(field("offsetField"), "3");
    EXPECT_EQ(field("offsetField")->text(), "3");
    save();
    // Exactly one write before the read-back, the offset's. Had the dismissed list changed its
    // menu's choice, the letter for that field would be sent too.
    EXPECT_EQ(sentLetters(), QByteArray(1, letterOf(ComandosUART::defineOffset)) + kReadBack);
}

INSTANTIATE_TEST_SUITE_P(EachMenu, ConfigMenuDismissalTest,
                         ::testing::Values(MenuDismissal{"inputTypeMenu", Dismissal::escape},
                                           MenuDismissal{"inputTypeMenu", Dismissal::clickOutside},
                                           MenuDismissal{"outputTypeMenu", Dismissal::escape},
                                           MenuDismissal{"outputTypeMenu", Dismissal::clickOutside},
                                           MenuDismissal{"errorSignalMenu", Dismissal::escape},
                                           MenuDismissal{"errorSignalMenu",
                                                         Dismissal::clickOutside}));

TEST_F(ConfigPageTest, ArrowsAndEnterChooseInTheOpenListOnly) {
    ChoiceMenu* output = menu("outputTypeMenu");
    // The box itself gets the focus, as the first key press is meant for the closed menu.
    output->setFocus();
    // On the closed box neither the arrows nor the wheel step through the choices.
    QTest::keyClick(output, Qt::Key_Down);
    // Down on the closed box opens the list and leaves the choice at 0.
    EXPECT_TRUE(output->popup()->isVisible());
    EXPECT_EQ(deviceState().tipoDeSaidaEditado, 0);
    output->hidePopup();
    // A wheel turn of -120 is one notch downwards, enough to move an ordinary combo box to its
    // next item.
    QWheelEvent wheel(QPointF(5, 5), output->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers the event before it returns, so the index can be checked straight away.
    QCoreApplication::sendEvent(output, &wheel);
    EXPECT_EQ(output->currentIndex(), 0);
    EXPECT_EQ(deviceState().tipoDeSaidaEditado, 0);

    output->showPopup();
    // Two presses move the highlight from row 0 to row 2. The stored choice stays 0 until Return
    // takes the highlighted row.
    QTest::keyClick(output->view(), Qt::Key_Down);
    QTest::keyClick(output->view(), Qt::Key_Down);
    EXPECT_EQ(deviceState().tipoDeSaidaEditado, 0);
    QTest::keyClick(output->view(), Qt::Key_Return);
    EXPECT_FALSE(output->popup()->isVisible());
    EXPECT_EQ(deviceState().tipoDeSaidaEditado, 2);
    EXPECT_EQ(output->currentText(), listaNomesDeSaidas().at(2));
    EXPECT_EQ(saveButton()->text(), "Salvar");
}

TEST_F(ConfigPageTest, SaveSendsOnlyTheDifferingFieldsAndEndsConfigured) {
    retype(field("offsetField"), "1,5");
    // The error signal is changed by a direct call, the offset by typing: both count as
    // differences to be sent.
    page_->atualizaVariavelSinalErro(1);
    ASSERT_EQ(saveButton()->text(), "Salvar");

    // Clicked directly and not through save(), which would pump events to the end and miss the
    // label shown while sending.
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(saveButton()->text(), "Enviando Configs.");
    EXPECT_TRUE(board_->receivedFrames().isEmpty());  // the label is drawn before the transfer
    processEventsUntil([this] { return !page_->envioEmAndamento(); });

    // The writes come first, the offset before the error signal, and the verifying read follows
    // them. The empty byte array starts the expression so that the letters are appended; two chars
    // joined by + would be added as numbers.
    EXPECT_EQ(sentLetters(), QByteArray() + letterOf(ComandosUART::defineOffset) +
                                 letterOf(ComandosUART::defineTipoDeSinalDeErro) + kReadBack);
    EXPECT_EQ(page_->findChild<QLabel*>("verification")->text(),
              "A placa tem o que foi enviado (conferido lendo de volta)");
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));
    // Once the save is confirmed, the offset held for the board is the one that was sent, so a
    // comparison with the edited value finds no difference.
    EXPECT_DOUBLE_EQ(deviceState().offsetPLACA, 1.5);
}

TEST_F(ConfigPageTest, EnterInAFieldSavesAndDoesNothingWhenNothingDiffers) {
    QTest::keyClick(field("nameField"), Qt::Key_Return);
    // A save would begin only from the event loop. Without this call the check for received frames
    // could pass just because nothing had run yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page_->envioEmAndamento());
    EXPECT_TRUE(board_->receivedFrames().isEmpty());

    retype(field("offsetField"), "1,5");
    // Enter does what a click on the button does: the sending label appears at once and the
    // transfer follows.
    QTest::keyClick(field("offsetField"), Qt::Key_Return);
    EXPECT_EQ(saveButton()->text(), "Enviando Configs.");
    processEventsUntil([this] { return !page_->envioEmAndamento(); });
    EXPECT_EQ(sentLetters(), QByteArray() + letterOf(ComandosUART::defineOffset) + kReadBack);
    EXPECT_EQ(saveButton()->text(), "Configurado");
}

// Tab goes through the controls as the page is read: row by row across its three columns.
TEST_F(ConfigPageTest, TabFollowsTheRowsOfThePage) {
    QStringList order;
    // Starts at the first control in reading order and takes ten steps, one for each name expected
    // below.
    QWidget* current = menu("inputTypeMenu");
    for (int step = 0; step < 10; ++step) {
        order << current->objectName();
        // The focus chain also holds widgets that Tab doesn't stop at, such as labels, and hidden
        // ones; they are passed over. The chain is a ring, so the search comes back to a usable
        // control at the latest after one round.
        do {
            current = current->nextInFocusChain();
        } while (!(current->focusPolicy() & Qt::TabFocus) || !current->isVisibleTo(page_.get()));
    }
    EXPECT_EQ(order, (QStringList{"inputTypeMenu", "rangeMinField", "nameField", "outputTypeMenu",
                                  "rangeMaxField", "updateRateField", "offsetField",
                                  "errorSignalMenu", "reasonField", "saveButton"}));
}

TEST_F(ConfigPageTest, RefusedFieldShowsErrorAndIsTheOnlyOneResent) {
    const char offsetLetter = letterOf(ComandosUART::defineOffset);
    // The count of 1 limits the fault to the first write of the offset; the second save below gets
    // it through.
    board_->setFault(offsetLetter, Fault::refuse, 1);
    retype(field("offsetField"), "2");
    retype(field("nameField"), "Linha 4");
    save();
    EXPECT_EQ(saveButton()->text(), "Erro. Tente Novamente");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::red));
    // The refusal of the offset doesn't hold up the name, which is stored in the same save.
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), "Linha 4");
    // The page says which field the board did not take, and marks it (and it alone).
    const auto* trouble = page_->findChild<QLabel*>("saveTrouble");
    ASSERT_NE(trouble, nullptr);
    EXPECT_TRUE(trouble->isVisibleTo(page_.get()));
    EXPECT_EQ(trouble->text().toStdString(),
              "Não gravado na placa: Offset (mantém o valor anterior)");
    EXPECT_FALSE(field("offsetField")->property("underlineValid").toBool());
    EXPECT_TRUE(field("nameField")->property("underlineValid").toBool());

    board_->clearReceivedFrames();
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(saveButton()->text(), "Enviando Configs.");
    // The red from the failed save stays during the new attempt; only the label changes until the
    // result is known.
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::red));
    processEventsUntil([this] { return !page_->envioEmAndamento(); });
    // The name now matches the board's, so the offset is the only difference left to send.
    EXPECT_EQ(sentLetters(), QByteArray(1, offsetLetter) + kReadBack);
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_FALSE(trouble->isVisibleTo(page_.get()));
    EXPECT_TRUE(field("offsetField")->property("underlineValid").toBool());
}

// What a save left of each field, as the page words it; an edit of a marked field unmarks it.
TEST_F(ConfigPageTest, FieldsASaveDidNotGetOntoTheBoardAreNamedWithTheReason) {
    const char offset = letterOf(ComandosUART::defineOffset);
    const char rate = letterOf(ComandosUART::defineTempoDeAmostragem);
    const char name = letterOf(ComandosUART::defineNomeDaPlaca);
    board_->setFault(offset, Fault::refuse);
    board_->setFault(name, Fault::wrongEcho);  // stored: the read-back finds the new value
    // The rate loses the reply to its write, and its reading command gets no answer either.
    // Neither the acknowledgement nor the read-back can settle it, which is why it is reported as
    // unconfirmed and not as keeping its old value.
    board_->setFault(rate, Fault::lostReply);
    board_->setFault(letterOf(ComandosUART::requisitaTempoDeAmostragem), Fault::silent);
    retype(field("offsetField"), "2");
    retype(field("updateRateField"), "3");
    retype(field("nameField"), "Linha 4");
    {
        // The guard lives for this block only and is gone before the checks.
        const QuietConsole quiet;
        save();
    }
    const auto* trouble = page_->findChild<QLabel*>("saveTrouble");
    // Offset and rate are named with different reasons. The name is absent: its reply was wrong,
    // but the read-back found the new value.
    EXPECT_EQ(trouble->text().toStdString(),
              "Não gravado na placa: Offset (mantém o valor anterior); Taxa de atualização (sem "
              "confirmação)");
    EXPECT_FALSE(field("updateRateField")->property("underlineValid").toBool());
    EXPECT_TRUE(field("nameField")->property("underlineValid").toBool());

    // Only the edited field leaves the message and loses its mark; the rate is still unconfirmed
    // and stays named.
    retype(field("offsetField"), "3");
    EXPECT_EQ(trouble->text().toStdString(),
              "Não gravado na placa: Taxa de atualização (sem confirmação)");
    EXPECT_TRUE(field("offsetField")->property("underlineValid").toBool());
}

// The board stores the offset but its acknowledgement comes with another letter: the read-back
// after the save shows the new offset, which becomes the board's value.
TEST_F(ConfigPageTest, ALostAcknowledgementIsSettledByTheReadBack) {
    const char offsetLetter = letterOf(ComandosUART::defineOffset);
    board_->setFault(offsetLetter, Fault::wrongEcho);
    retype(field("offsetField"), "2");
    save();
    // The board did store the value, so the wrong reply alone must not count as a failed save.
    EXPECT_EQ(board_->config().offset, 2.0F);
    // The offset is written once: the read-back settles the matter without a second attempt.
    EXPECT_EQ(sentLetters(), QByteArray(1, offsetLetter) + kReadBack);
    EXPECT_DOUBLE_EQ(deviceState().offsetPLACA, 2.0);
    EXPECT_FALSE(deviceState().falhaNoEnvio);
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));

    // Nothing differs any more, so a press sends nothing.
    board_->clearReceivedFrames();
    save();
    EXPECT_TRUE(board_->receivedFrames().isEmpty());
}

// The board acknowledges the update rate but keeps its old one: only the verifying read shows it.
TEST_F(ConfigPageTest, AnAcknowledgedValueTheBoardDidNotKeepIsMarked) {
    board_->setFault(letterOf(ComandosUART::defineTempoDeAmostragem), Fault::keepsOldValue);
    retype(field("updateRateField"), "7");
    // Saved along with the rate to show that the read-back is judged field by field: the offset
    // matches, the rate doesn't.
    retype(field("offsetField"), "2.25");
    save();
    EXPECT_EQ(page_->findChild<QLabel*>("saveTrouble")->text().toStdString(),
              "Não gravado na placa: Taxa de atualização (mantém o valor anterior)");
    EXPECT_EQ(page_->findChild<QLabel*>("verification")->text(),
              "Conferido lendo de volta: a placa não tem o que foi enviado");
    EXPECT_EQ(saveButton()->text(), "Erro. Tente Novamente");
    // What was read back wins over the acknowledgement, so the rate held for the board goes back
    // to 1 and still differs from the 7 on the page.
    EXPECT_EQ(deviceState().tempoDeAmostragemPLACA, 1);
    // The offset, sent with more decimals than the sensor shows, matched by its 8 digits.
    EXPECT_DOUBLE_EQ(deviceState().offsetPLACA, 2.25);
    EXPECT_TRUE(field("offsetField")->property("underlineValid").toBool());
}

// A verifying read that fails compares nothing and replaces nothing: the acknowledged values
// stand, no value read in between takes their place. What the board holds is not known then, and
// the page never says it is configured: it offers to read the board again.
TEST_F(ConfigPageTest, AFailedVerifyingReadLeavesTheBoardNotKnownUntilReadAgain) {
    board_->goAwayAfter(1);  // the offset's write, then silence
    retype(field("offsetField"), "2");
    {
        const QuietConsole quiet;
        save();
    }
    // The write was acknowledged before the silence, so the board's offset counts as 2.0 even
    // though the read-back failed.
    EXPECT_DOUBLE_EQ(deviceState().offsetPLACA, 2.0);
    EXPECT_EQ(deviceState().tipoDeEntradaPLACA, enumIndex(ListaIndicesDeEntrada::tipoK));
    const auto* trouble = page_->findChild<QLabel*>("saveTrouble");
    const auto* verification = page_->findChild<QLabel*>("verification");
    auto* readAgain = page_->findChild<QPushButton*>("readBoardAgainButton");
    ASSERT_NE(readAgain, nullptr);
    EXPECT_EQ(trouble->text().toStdString(), "Não conferido na placa: Offset");
    EXPECT_EQ(verification->text().toStdString(), "Não conferido: a leitura de volta falhou");
    EXPECT_TRUE(page_->boardUnknown());
    EXPECT_EQ(saveButton()->text().toStdString(), "Não conferido");
    // Only green is ruled out, as it would say that the board is configured.
    EXPECT_NE(buttonShade(), buttonColour(ButtonColour::green));
    EXPECT_TRUE(readAgain->isVisibleTo(page_.get()));

    // An edit leaves the board no better known.
    retype(field("nameField"), "Linha 9");
    EXPECT_TRUE(verification->isVisibleTo(page_.get()));
    EXPECT_TRUE(readAgain->isVisibleTo(page_.get()));

    // A read that fails again says so and keeps the offer.
    {
        const QuietConsole quiet;
        QTest::mouseClick(readAgain, Qt::LeftButton);
        // Reading again has its own progress flag, readingBoard(), so waiting on
        // envioEmAndamento() would not do here.
        processEventsUntil([this] { return !page_->readingBoard(); });
    }
    EXPECT_TRUE(page_->boardUnknown());
    EXPECT_EQ(verification->text().toStdString(),
              "Não conferido: a leitura da placa falhou de novo");
    EXPECT_TRUE(readAgain->isVisibleTo(page_.get()));

    // The board answers, holding another offset than the one acknowledged.
    board_->comeBack();
    // Changes only the offset in a copy of the board's configuration and puts it back. The value 3
    // differs both from the 2 on the page and from the 2 acknowledged earlier, so it can only come
    // from a new read.
    BoardConfig held = board_->config();
    held.offset = 3.0F;
    board_->setConfig(held);
    // Clears what the failed attempts left, so that the check of the letters sees this read alone.
    board_->clearReceivedFrames();
    QTest::mouseClick(readAgain, Qt::LeftButton);
    processEventsUntil([this] { return !page_->readingBoard(); });
    // Only the beginning is compared, so further commands after the configuration's read are
    // allowed.
    EXPECT_TRUE(sentLetters().startsWith(kReadBack)) << sentLetters().toStdString();
    EXPECT_FALSE(page_->boardUnknown());
    EXPECT_FALSE(readAgain->isVisibleTo(page_.get()));
    EXPECT_FALSE(trouble->isVisibleTo(page_.get()));
    EXPECT_DOUBLE_EQ(deviceState().offsetPLACA, 3.0);
    // The page's edits stay, and what differs from the board is named.
    EXPECT_EQ(field("offsetField")->text(), "2");
    EXPECT_EQ(field("nameField")->text(), "Linha 9");
    // The offset is 2 on the page and 3 on the board, and the name typed meanwhile was never sent.
    // Reading compares and names both, but leaves the fields alone.
    EXPECT_EQ(verification->text().toStdString(), "Placa lida: difere da página em Offset, Nome");
    EXPECT_EQ(saveButton()->text(), "Salvar");

    // Saved and verified, the board is known and configured.
    board_->clearReceivedFrames();
    save();
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));
    EXPECT_EQ(verification->text(), "A placa tem o que foi enviado (conferido lendo de volta)");
}

TEST_F(ConfigPageTest, ReadingTheBoardAgainThatMatchesThePageSaysSo) {
    // The offset's write gets through and the read-back doesn't, so the board ends up holding the
    // page's value without the page knowing it.
    board_->goAwayAfter(1);
    retype(field("offsetField"), "2");
    {
        const QuietConsole quiet;
        save();
    }
    board_->comeBack();
    QTest::mouseClick(page_->findChild<QPushButton*>("readBoardAgainButton"), Qt::LeftButton);
    processEventsUntil([this] { return !page_->readingBoard(); });
    // Page and board both have 2, so the new read alone brings the page back to \"Configurado\",
    // with no second save.
    EXPECT_EQ(page_->findChild<QLabel*>("verification")->text().toStdString(),
              "Placa lida: tem o que a página mostra");
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));
}

// What a save leaves unsent, and why, under the fields; the button keeps its own rule.
struct UnsentCase {
    // A set of edits and the line expected under the fields. A null text leaves that field as it
    // is, and the texts in `line` are UTF-16 because they are turned into a QString with
    // fromUtf16().
    const char* what;
    int inputType;  // -1: left as it is
    const char* offset;
    const char* rangeMinimum;
    const char* updateRate;
    const char16_t* line;  // empty: no line
};

void PrintTo(const UnsentCase& c, std::ostream* out) { *out << c.what; }

class ConfigUnsentChangesTest : public ConfigPageTest,
                                public ::testing::WithParamInterface<UnsentCase> {};

TEST_P(ConfigUnsentChangesTest, NamesTheHeldBackChangesAndTheFieldsToCorrectWithTheirLimits) {
    const UnsentCase& c = GetParam();
    // The sensor is set before the texts, as it decides the limits and may itself replace the
    // range. A minimum of -20 is fine for type K but too low for millivolts.
    if (c.inputType >= 0) {
        page_->atualizaVariavelTipoEntrada(c.inputType);
    }
    for (const auto& [name, text] :
         {std::pair{"offsetField", c.offset}, std::pair{"rangeMinField", c.rangeMinimum},
          std::pair{"updateRateField", c.updateRate}}) {
        if (text != nullptr) {
            retype(field(name), QString::fromUtf8(text));
        }
    }
    const auto* line = page_->findChild<QLabel*>("unsentChanges");
    ASSERT_NE(line, nullptr);
    const QString expected = QString::fromUtf16(c.line);
    // The line is visible exactly when there is something to say; with valid edits only it is
    // hidden and empty.
    EXPECT_EQ(line->isVisibleTo(page_.get()), !expected.isEmpty());
    EXPECT_EQ(line->text().toStdString(), expected.toStdString());
    if (!expected.isEmpty()) {
        // Nothing goes out while a field is invalid, as the button's rule says.
        EXPECT_EQ(saveButton()->text(), "Configurado");
        save();
        EXPECT_TRUE(board_->receivedFrames().isEmpty());
    }
}

// The sensors as plain ints, so that a case can hold either one of them or -1.
constexpr int kPt100 = static_cast<int>(ListaIndicesDeEntrada::pt100);
constexpr int kMillivolts = static_cast<int>(ListaIndicesDeEntrada::mv);

// A valid change held back by an invalid field comes under \"Não enviado\", the invalid field
// itself under \"Corrija\". In the millivolts case the maximum is listed although nobody typed it:
// the new sensor lowers it from 100 to 75, which differs from the board. The second case has no
// valid change, so its line starts with \"Corrija\".
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigUnsentChangesTest,
    ::testing::Values(
        UnsentCase{"a sensor held back by the update rate", kPt100, nullptr, nullptr, "61",
                   u"Não enviado: Entrada. Corrija: Taxa de atualização (1 a 60 s)"},
        UnsentCase{"every invalid field with its limits", -1, "5000", "-300", "61",
                   u"Corrija: Offset: de \u22121000,0 a 1000,0 °C; Faixa mínima: de \u2212210,0 a "
                   u"1373,0 °C; Taxa de atualização (1 a 60 s)"},
        UnsentCase{"the chosen sensor's limits and unit", kMillivolts, nullptr, "-20", nullptr,
                   u"Não enviado: Entrada, Faixa máxima. Corrija: Faixa mínima: de \u221210,000 a "
                   u"75,000 mV"},
        UnsentCase{"valid edits only", kPt100, "5", nullptr, "7", u""}));

TEST_F(ConfigPageTest, TypedFieldsTellTheirLimitsForTheChosenSensor) {
    EXPECT_EQ(field("rangeMinField")->toolTip().toStdString(),
              "Faixa mínima: de \u2212210,0 a 1373,0 °C");
    EXPECT_EQ(field("offsetField")->toolTip().toStdString(), "Offset: de \u22121000,0 a 1000,0 °C");
    EXPECT_EQ(field("updateRateField")->toolTip().toStdString(), "Taxa de atualização: 1 a 60 s");
    // The tooltips follow the sensor without any edit to the field: unit, limits and decimals
    // change, from one decimal in °C to three in mV.
    page_->atualizaVariavelTipoEntrada(kMillivolts);
    EXPECT_EQ(field("rangeMaxField")->toolTip().toStdString(),
              "Faixa máxima: de \u221210,000 a 75,000 mV");
}

// The board holds what was sent: said until the page's values change, by an edit, a menu or a
// profile opened.
enum class PageChange { edit, menu, openedProfile };

class ConfigSuccessClearedTest : public ConfigPageTest,
                                 public ::testing::WithParamInterface<PageChange> {};

TEST_P(ConfigSuccessClearedTest, TheBoardHoldsWhatWasSentIsNoLongerSaid) {
    retype(field("offsetField"), "4");
    save();
    const auto* verification = page_->findChild<QLabel*>("verification");
    // Fatal, since the final check would mean nothing if the message had never been shown.
    ASSERT_TRUE(verification->isVisibleTo(page_.get()));
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("perfil.json"));
    switch (GetParam()) {
        case PageChange::edit:
            retype(field("offsetField"), "5");
            break;
        case PageChange::menu:
            page_->atualizaVariavelTipoSaida(3);
            break;
        case PageChange::openedProfile:
            // The profile opened is the one just saved, so its values equal the page's. Opening it
            // clears the message all the same.
            page_->saveProfile(path);
            page_->openProfile(path);
            break;
    }
    EXPECT_FALSE(verification->isVisibleTo(page_.get()));
}

INSTANTIATE_TEST_SUITE_P(Changes, ConfigSuccessClearedTest,
                         ::testing::Values(PageChange::edit, PageChange::menu,
                                           PageChange::openedProfile));

TEST_F(ConfigPageTest, InvalidRangeTextHoldsBackAValidChangeElsewhere) {
    retype(field("nameField"), "Outro nome");
    // A maximum of 0 equals the minimum of 0.0 and is invalid. One invalid field holds back the
    // whole save, including the new name that is valid by itself.
    retype(field("rangeMaxField"), "0");
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));
    save();
    EXPECT_TRUE(board_->receivedFrames().isEmpty());
}

TEST_F(ConfigPageTest, SecondPressWhileSendingDoesNotSendTwice) {
    // A delay keeps the first transfer under way while the second click arrives.
    page_->setSendDelay(30ms);
    retype(field("offsetField"), "3");
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    processEventsUntil([this] { return !page_->envioEmAndamento(); });
    // Waits twice the send delay after the first transfer, so that a second one queued by the
    // other click would have time to show up in the letters.
    QTest::qWait(60);
    EXPECT_EQ(sentLetters(), QByteArray(1, letterOf(ComandosUART::defineOffset)) + kReadBack);
}

TEST_F(ConfigPageTest, RecordingDisablesEveryControlAndKeepsTheText) {
    retype(field("offsetField"), "7");
    // Setting the value is all the test does; the page has to follow it by itself, as no call to
    // the page comes in between.
    deviceState().registroEmAndamento.set(true);

    const QList<QWidget*> controls = {field("offsetField"),     field("rangeMinField"),
                                      field("rangeMaxField"),   field("nameField"),
                                      field("updateRateField"), menu("inputTypeMenu"),
                                      menu("outputTypeMenu"),   menu("errorSignalMenu")};
    for (QWidget* control : controls) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    // The offset of 7 is still unsent and the label still offers to save, yet a press during a
    // recording sends nothing.
    save();
    EXPECT_TRUE(board_->receivedFrames().isEmpty());
    EXPECT_EQ(saveButton()->text(), "Salvar");

    deviceState().registroEmAndamento.set(false);
    for (QWidget* control : controls) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    // The unsent text has survived the recording and can still be saved.
    EXPECT_EQ(field("offsetField")->text(), "7");
}

TEST_F(ConfigPageTest, OutputAndErrorSignalChoicesShowOnTheirMenus) {
    ChoiceMenu* output = menu("outputTypeMenu");
    pick(output, 6);
    EXPECT_EQ(deviceState().tipoDeSaidaEditado, 6);
    EXPECT_EQ(output->currentText(), listaNomesDeSaidas().at(6));
    EXPECT_EQ(saveButton()->text(), "Salvar");
    // Going back to the board's own value removes the difference, so the button returns to
    // \"Configurado\" without a save. The direct call also has to update the menu's text.
    page_->atualizaVariavelTipoSaida(0);
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(output->currentText(), listaNomesDeSaidas().at(0));

    ChoiceMenu* errorSignal = menu("errorSignalMenu");
    pick(errorSignal, 1);
    // Checks both ends of the choice: the number stored for the next save and the name shown on
    // the closed menu.
    EXPECT_EQ(deviceState().sinalDeErroEditado, 1);
    EXPECT_EQ(errorSignal->currentText(), listaNomesDeSinalDeErro().at(1));
}

}  // namespace
}  // namespace qlx::ui
