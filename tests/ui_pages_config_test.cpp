// The configuration page against a simulated board: fields, menus, save button.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <chrono>

#include "board_config_page.h"
#include "choice_menu.h"
#include "field_validation.h"
#include "shared_styles.h"
#include "ui_pages_fixture.h"

namespace qlx::ui {
namespace {

using namespace std::chrono_literals;

class ConfigPageTest : public testing_support::ConnectedBoardTest {
  protected:
    void SetUp() override {
        ConnectedBoardTest::SetUp();
        page_ = std::make_unique<MenuParteIndicacao>(*link_);
        page_->setSendDelay(0ms);
        page_->resize(1024, 500);
        page_->show();
    }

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
    QColor buttonShade() const { return saveButton()->property("colour").value<QColor>(); }

    void save() {
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        processEventsUntil([this] { return !page_->envioEmAndamento(); });
    }

    // The colour of the field's underline as drawn at rest.
    static QColor underline(QLineEdit* field) {
        const QImage image = field->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() - 1);
    }

    std::unique_ptr<MenuParteIndicacao> page_;
};

TEST_F(ConfigPageTest, StartsFromTheEditedValuesWithNothingToSend) {
    EXPECT_EQ(field("offsetField")->text(), "0.0");
    EXPECT_EQ(field("rangeMinField")->text(), "0.0");
    EXPECT_EQ(field("rangeMaxField")->text(), "100.0");
    EXPECT_EQ(field("updateRateField")->text(), "1");
    // The board's own name, not the USB product string: nothing differs before an edit.
    EXPECT_EQ(field("nameField")->text(), "QLX Demo");
    EXPECT_EQ(hint("rangeMinHint"), "[-210.0]");
    EXPECT_EQ(hint("rangeMaxHint"), "[1373.0]");
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));
    EXPECT_EQ(page_->findChild<ChoiceMenu*>("inputTypeMenu")->text(),
              listaNomesDeSensores().at(static_cast<int>(ListaIndicesDeEntrada::tipoK)));
}

struct FieldEdit {
    const char* field;
    const char* text;
    bool valid;
    const char* label;
};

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

    EXPECT_EQ(target->text(), QString::fromUtf8(edit.text));
    EXPECT_FALSE(deviceState().falhaNoEnvio);
    EXPECT_EQ(underline(target), defaultEnabledBorder(edit.valid));
    EXPECT_EQ(saveButton()->text(), QString::fromLatin1(edit.label));
    EXPECT_EQ(buttonShade(),
              buttonColour(QString::fromLatin1(edit.label) == "Salvar" ? ButtonColour::orangeAccent
                                                                       : ButtonColour::green));
}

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
    EXPECT_DOUBLE_EQ(deviceState().offsetEditado, 12.5);
    EXPECT_TRUE(deviceState().offsetValido);
}

TEST_F(ConfigPageTest, MasksDropWhatTheyDoNotTake) {
    retype(field("offsetField"), "1a2.5e+-99999");
    EXPECT_EQ(field("offsetField")->text(), "12.5+-9");
    retype(field("updateRateField"), "x4-57");
    EXPECT_EQ(field("updateRateField")->text(), "45");
    EXPECT_EQ(deviceState().tempoDeAmostragemEditado, 45);
}

TEST_F(ConfigPageTest, NameFieldDropsFrameCharactersAndWhatTheWireCannotCarry) {
    retype(field("nameField"), QString::fromUtf8("(Forno) € 3 ação"));
    EXPECT_EQ(field("nameField")->text(), QString::fromUtf8("Forno  3 ação"));
    EXPECT_EQ(deviceState().nomeAmigavelEditado, QString::fromUtf8("Forno  3 ação"));
    retype(field("nameField"), QString(30, QLatin1Char('n')));
    EXPECT_EQ(field("nameField")->text(), QString(25, QLatin1Char('n')));
}

TEST_F(ConfigPageTest, ChoosingAnInputTypeReplacesRangeTextsAndHints) {
    retype(field("rangeMaxField"), "5000");  // invalid for type K
    ASSERT_FALSE(deviceState().faixaMaximaValida);

    auto* menu = page_->findChild<ChoiceMenu*>("inputTypeMenu");
    menu->openList();
    QListWidget* list = menu->list();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->size(), QSize(250, static_cast<int>(0.4 * page_->height())));
    const int mv = static_cast<int>(ListaIndicesDeEntrada::mv);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(mv)).center());

    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(deviceState().tipoDeEntradaEditado, mv);
    EXPECT_EQ(menu->text(), listaNomesDeSensores().at(mv));
    EXPECT_EQ(hint("rangeMinHint"), "[-10.0]");
    EXPECT_EQ(hint("rangeMaxHint"), "[75.0]");
    // 0 fits the new span, 100 does not and becomes the upper limit.
    EXPECT_EQ(field("rangeMinField")->text(), "0.0");
    EXPECT_EQ(field("rangeMaxField")->text(), "75.0");
    EXPECT_EQ(underline(field("rangeMaxField")), defaultEnabledBorder(true));
    EXPECT_EQ(saveButton()->text(), "Salvar");
}

TEST_F(ConfigPageTest, MenuListsHoldEveryChoiceInItemsOf48) {
    struct Case {
        const char* menu;
        const QStringList& names;
    };
    const Case cases[] = {{"inputTypeMenu", listaNomesDeSensores()},
                          {"outputTypeMenu", listaNomesDeSaidas()},
                          {"errorSignalMenu", listaNomesDeSinalDeErro()}};
    for (const Case& c : cases) {
        auto* menu = page_->findChild<ChoiceMenu*>(c.menu);
        menu->openList();
        QListWidget* list = menu->list();
        ASSERT_EQ(list->count(), c.names.size()) << c.menu;
        for (int i = 0; i < list->count(); ++i) {
            EXPECT_EQ(list->item(i)->text(), c.names.at(i));
            EXPECT_EQ(list->visualItemRect(list->item(i)).height(), 48);
        }
        EXPECT_TRUE(menu->toolTip().isEmpty());
        list->hide();
    }
}

TEST_F(ConfigPageTest, SaveSendsOnlyTheDifferingFieldsAndEndsConfigured) {
    retype(field("offsetField"), "1,5");
    page_->atualizaVariavelSinalErro(1);
    ASSERT_EQ(saveButton()->text(), "Salvar");

    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(saveButton()->text(), "Enviando Configs.");
    EXPECT_TRUE(board_->receivedFrames().isEmpty());  // the label is drawn before the transfer
    processEventsUntil([this] { return !page_->envioEmAndamento(); });

    EXPECT_EQ(sentLetters(), QByteArray() + letterOf(ComandosUART::defineOffset) +
                                 letterOf(ComandosUART::defineTipoDeSinalDeErro));
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));
    EXPECT_DOUBLE_EQ(deviceState().offsetPLACA, 1.5);
}

TEST_F(ConfigPageTest, RefusedFieldShowsErrorAndIsTheOnlyOneResent) {
    const char offsetLetter = letterOf(ComandosUART::defineOffset);
    board_->setFault(offsetLetter, Fault::refuse, 1);
    retype(field("offsetField"), "2");
    retype(field("nameField"), "Linha 4");
    save();
    EXPECT_EQ(saveButton()->text(), "Erro. Tente Novamente");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::red));
    EXPECT_EQ(deviceState().nomeAmigavelPLACA.value(), "Linha 4");

    board_->clearReceivedFrames();
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(saveButton()->text(), "Enviando Configs.");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::red));
    processEventsUntil([this] { return !page_->envioEmAndamento(); });
    EXPECT_EQ(sentLetters(), QByteArray(1, offsetLetter));
    EXPECT_EQ(saveButton()->text(), "Configurado");
}

TEST_F(ConfigPageTest, InvalidRangeTextHoldsBackAValidChangeElsewhere) {
    retype(field("nameField"), "Outro nome");
    retype(field("rangeMaxField"), "0");
    EXPECT_EQ(saveButton()->text(), "Configurado");
    EXPECT_EQ(buttonShade(), buttonColour(ButtonColour::green));
    save();
    EXPECT_TRUE(board_->receivedFrames().isEmpty());
}

TEST_F(ConfigPageTest, SecondPressWhileSendingDoesNotSendTwice) {
    page_->setSendDelay(30ms);
    retype(field("offsetField"), "3");
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    processEventsUntil([this] { return !page_->envioEmAndamento(); });
    QTest::qWait(60);
    EXPECT_EQ(sentLetters(), QByteArray(1, letterOf(ComandosUART::defineOffset)));
}

TEST_F(ConfigPageTest, RecordingDisablesEveryControlAndKeepsTheText) {
    retype(field("offsetField"), "7");
    deviceState().registroEmAndamento.set(true);

    const QList<QWidget*> controls = {field("offsetField"),
                                      field("rangeMinField"),
                                      field("rangeMaxField"),
                                      field("nameField"),
                                      field("updateRateField"),
                                      page_->findChild<ChoiceMenu*>("inputTypeMenu"),
                                      page_->findChild<ChoiceMenu*>("outputTypeMenu"),
                                      page_->findChild<ChoiceMenu*>("errorSignalMenu")};
    for (QWidget* control : controls) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    save();
    EXPECT_TRUE(board_->receivedFrames().isEmpty());
    EXPECT_EQ(saveButton()->text(), "Salvar");

    deviceState().registroEmAndamento.set(false);
    for (QWidget* control : controls) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_EQ(field("offsetField")->text(), "7");
}

TEST_F(ConfigPageTest, OutputAndErrorSignalChoicesShowOnTheirMenus) {
    auto* output = page_->findChild<ChoiceMenu*>("outputTypeMenu");
    output->openList();
    QTest::mouseClick(output->list()->viewport(), Qt::LeftButton, {},
                      output->list()->visualItemRect(output->list()->item(6)).center());
    EXPECT_EQ(deviceState().tipoDeSaidaEditado, 6);
    EXPECT_EQ(output->text(), listaNomesDeSaidas().at(6));
    EXPECT_EQ(saveButton()->text(), "Salvar");
    page_->atualizaVariavelTipoSaida(0);
    EXPECT_EQ(saveButton()->text(), "Configurado");
}

}  // namespace
}  // namespace qlx::ui
