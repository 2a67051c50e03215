// The configuration page's profile buttons against a simulated board: a profile opened goes
// through the checks of typed values and is saved like them; the board's values saved as one.
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>

#include "board_config_page.h"
#include "profile_sources.h"
#include "ui_pages_fixture.h"

namespace qlx::ui {
namespace {

using namespace std::chrono_literals;

// Drives the configuration page's profile buttons from the click to the simulated board, with a
// JSON file in a temporary folder between them. The file chooser is replaced by one that answers
// at once with path_, so a test picks the file by setting path_. Each test first calls
// saveEdited(), which saves the board's values through the page and changes the JSON, and then
// opens the result. Opening fills the fields; a click on the save button sends them to the board.
class ProfileButtonsTest : public testing_support::ConnectedBoardTest {
  protected:
    // The base SetUp() has to run first: it makes link_, which the page is built on, and reads the
    // board's values into the device state.
    void SetUp() override {
        ConnectedBoardTest::SetUp();
        page_ = std::make_unique<MenuParteIndicacao>(*link_);
        page_->setSendDelay(0ms);
        // The callback runs inside the click, so the file has been dealt with by the time click()
        // returns. The flag records whether the page last asked for a file to write or one to
        // read.
        page_->setProfilePathChooser(
            [this](QWidget*, bool forSaving, std::function<void(const QString&)> onChosen) {
                askedForSaving_ = forSaving;
                onChosen(path_);
            });
        page_->resize(1024, 500);
        page_->show();
    }

    // The button must exist under this name. A click on a disabled button has no effect, which the
    // bench mode checks rely on.
    void click(const char* button) {
        QTest::mouseClick(page_->findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }
    QString text(const char* name) const {
        return page_->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QString fieldText(const char* name) const {
        return page_->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    QPushButton* saveButton() const {
        return page_->findChild<QPushButton*>(QStringLiteral("saveButton"));
    }

    // The board's values saved through the button, edited, written back to the file.
    void saveEdited(const std::function<void(QJsonObject&)>& edit) {
        // The file is there as soon as the click returns, because the chooser answers at once.
        click("saveProfileButton");
        EXPECT_TRUE(askedForSaving_);
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        edit(json);
        // The old content is dropped, since a shorter document would otherwise leave the end of
        // the old one behind it. The file is closed, and so written out, when the helper returns,
        // before a test opens it through the page.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(json).toJson());
    }

    QTemporaryDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    QString path_ = dir_.filePath(QStringLiteral("perfil.json"));
    bool askedForSaving_ = false;
    // Declared last, so the page is destroyed first, while the link it was given still exists in
    // the base class.
    std::unique_ptr<MenuParteIndicacao> page_;
};

TEST_F(ProfileButtonsTest, AnOpenedProfileFillsTheFieldsAndASaveSendsOnlyWhatDiffers) {
    saveEdited([](QJsonObject& json) {
        EXPECT_EQ(json.value(QStringLiteral("format")), QStringLiteral("qlx4200-profile"));
        EXPECT_EQ(json.value(QStringLiteral("serialNumber")), QStringLiteral("KV420012345678"));
        json.insert(QStringLiteral("offset"), 2.25);
        json.insert(QStringLiteral("updateRate"), 9);
        json.insert(QStringLiteral("name"), QStringLiteral("Outro"));
    });
    EXPECT_TRUE(text("profileText").startsWith(QStringLiteral("Perfil salvo em ")));

    click("openProfileButton");
    EXPECT_FALSE(askedForSaving_);
    EXPECT_EQ(fieldText("offsetField"), QStringLiteral("2.25"));
    EXPECT_EQ(fieldText("updateRateField"), QStringLiteral("9"));
    EXPECT_EQ(fieldText("nameField"), QStringLiteral("QLX Demo"));  // the board keeps its name
    // "Salvar" means that some field differs from the board, "Configurado" that none does.
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Salvar"));

    QTest::mouseClick(saveButton(), Qt::LeftButton);
    processEventsUntil([this] { return !page_->envioEmAndamento(); });
    // The whole sequence is compared, in order. The fixture cleared the frames after connecting,
    // so a frame sent merely by opening the profile would show up here too.
    EXPECT_EQ(sentLetters(), QByteArray("DGabdefchg"));
    EXPECT_EQ(text("verification"),
              QStringLiteral("A placa tem o que foi enviado (conferido lendo de volta)"));
    // 2.25 has an exact binary form, so comparing floats for equality holds.
    EXPECT_EQ(board_->config().offset, 2.25F);
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Configurado"));

    // Asked for, the profile's name comes too.
    page_->findChild<QCheckBox*>(QStringLiteral("useProfileName"))->setChecked(true);
    // The opened profile is still held by the page: ticking the box brings its name without
    // opening the file again. That name differs from the board's, so there is something to save
    // once more.
    EXPECT_EQ(fieldText("nameField"), QStringLiteral("Outro"));
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Salvar"));
}

TEST_F(ProfileButtonsTest, ABadProfileLoadsNothing) {
    saveEdited([](QJsonObject& json) {
        // Only the range is out of bounds; the offset of 3 is valid. It must stay out of its field
        // all the same, because one bad value refuses the whole profile.
        json.insert(QStringLiteral("rangeMax"), 5000);
        json.insert(QStringLiteral("offset"), 3);
    });
    click("openProfileButton");
    EXPECT_TRUE(text("profileRefusal").contains(QStringLiteral("recusado, nada foi carregado")));
    EXPECT_TRUE(text("profileRefusal").contains(QStringLiteral("\"rangeMax\": 5000.0 fora")));
    EXPECT_EQ(fieldText("offsetField"), QStringLiteral("0.0"));
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Configurado"));
    EXPECT_FALSE(page_->findChild<QPushButton*>(QStringLiteral("benchModeButton"))->isEnabled());
}

// A pipe would freeze the window and its polling, a link to a device end the program: each is
// refused at once, as the command line refuses it, and the values of the profile opened before
// stay. Bench mode is off until a profile is accepted again: it would apply the one before.
TEST_F(ProfileButtonsTest, AFileThatIsNoProfileToReadIsRefusedAndLoadsNothing) {
    saveEdited([](QJsonObject& json) { json.insert(QStringLiteral("offset"), 2.25); });
    const QString accepted = path_;
    QFile saved(path_);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // These bytes are used twice: to make the refused sources, and at the end as what the
    // profile's hash must match.
    const QByteArray document = saved.readAll();
    click("openProfileButton");
    ASSERT_EQ(fieldText("offsetField"), QStringLiteral("2.25"));
    for (const RefusedProfileSource& source : refusedProfileSources(QDir(dir_.path()), document)) {
        SCOPED_TRACE(source.what);
        // Points the chooser at the next source. The refusal names just the file, without its
        // folder, and then the problem.
        path_ = source.path;
        click("openProfileButton");
        EXPECT_TRUE(text("profileRefusal")
                        .startsWith(QStringLiteral("Perfil %1 recusado, nada foi carregado: ")
                                        .arg(QFileInfo(source.path).fileName()) +
                                    source.problem))
            << text("profileRefusal").toStdString();
    }
    // The offset of the profile accepted earlier is still in its field after all the refusals.
    EXPECT_EQ(fieldText("offsetField"), QStringLiteral("2.25"));
    std::optional<ConfigProfile> asked;
    // Stays empty until the signal is sent, so it tells whether bench mode was asked for and with
    // which profile.
    QObject::connect(page_.get(), &MenuParteIndicacao::benchModeRequested,
                     [&asked](const ConfigProfile& profile, bool) { asked = profile; });
    EXPECT_FALSE(page_->findChild<QPushButton*>(QStringLiteral("benchModeButton"))->isEnabled());
    click("benchModeButton");
    EXPECT_FALSE(asked);
    // Opening the accepted file again turns the bench mode button back on.
    path_ = accepted;
    click("openProfileButton");
    click("benchModeButton");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->origin.fileName, QStringLiteral("perfil.json"));
    // The hash is taken over the file's bytes as they stand, so a mere change of spacing in the
    // JSON would alter it.
    EXPECT_EQ(asked->origin.sha256,
              QString::fromLatin1(
                  QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex()));
}

TEST_F(ProfileButtonsTest, BenchModeIsAskedForWithTheOpenedProfile) {
    saveEdited([](QJsonObject& json) { json.insert(QStringLiteral("updateRate"), 4); });
    click("openProfileButton");
    std::optional<ConfigProfile> asked;
    QObject::connect(page_.get(), &MenuParteIndicacao::benchModeRequested,
                     [&asked](const ConfigProfile& profile, bool) { asked = profile; });
    // No save comes before this click: bench mode gets the values of the opened profile, not those
    // on the board. The 4 written as "updateRate" arrives as the samplingTime field.
    click("benchModeButton");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->values.get<integer>(BoardField::samplingTime), 4);
}

}  // namespace
}  // namespace qlx::ui
