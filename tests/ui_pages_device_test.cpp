// The device page: identity and board values as read, and after a save.
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "board_config_page.h"
#include "device_page.h"
#include "elided_label.h"
#include "ui_pages_fixture.h"

namespace qlx::ui {
namespace {

// Checks the device tab against the shared device state, which the fixture fills by reading a
// simulated board. The page shows the values it finds when it is made, so tests that need other
// values write them into the state first. After that the name follows a save by itself, while the
// offset waits for refresh(). Labels are looked up by object name, so renaming one in the page
// breaks these tests.
class DevicePageTest : public testing_support::ConnectedBoardTest {
  protected:
    // An ElidedLabel may hold a shortened text(), so its fullText() is returned instead. A missing
    // label fails the test but still yields an empty string, so the caller's comparison runs
    // without a null pointer.
    static QString value(const QWidget& page, const char* name) {
        const auto* label = page.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        if (const auto* elided = qobject_cast<const ElidedLabel*>(label)) {
            return elided->fullText();
        }
        return label != nullptr ? label->text() : QString();
    }
};

TEST_F(DevicePageTest, ShowsTheBoardAsRead) {
    MenuParteDispositivo page(QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(value(page, "deviceName"), "QLX Demo");
    EXPECT_EQ(page.findChild<ElidedLabel*>("devicePort")->fullText(), "[/dev/ttyACM0]");
    EXPECT_EQ(value(page, "hardwareVersion"), "1.00");
    EXPECT_EQ(value(page, "firmwareVersion"), "1.03");
    EXPECT_EQ(value(page, "serialNumber"), "KV420012345678");
    EXPECT_EQ(value(page, "inputType"),
              listaNomesDeSensores().at(static_cast<int>(ListaIndicesDeEntrada::tipoK)));
    EXPECT_EQ(value(page, "outputType"), listaNomesDeSaidas().at(0));
    EXPECT_EQ(value(page, "offset"), "0.0 °C");
    EXPECT_EQ(value(page, "rangeMin"), "0.0 °C");
    EXPECT_EQ(value(page, "rangeMax"), "100.0 °C");
    EXPECT_EQ(value(page, "errorSignal"), "Faixa mínima");
    EXPECT_EQ(value(page, "updateRate"), "1 segundo");
}

// At 1024 × 768 the tab is about as wide as the window: no text is cut without its tool tip,
// and no two texts run into each other.
TEST_F(DevicePageTest, AtTheSmallestWindowNoTextIsClippedOrCrowded) {
    // Set before the page is made, so that its labels are measured with these values. A 5 gives
    // the plural "5 segundos", where the board as read gives "1 segundo".
    deviceState().tipoDeEntradaPLACA = static_cast<integer>(ListaIndicesDeEntrada::pt100);
    deviceState().tempoDeAmostragemPLACA = 5;
    MenuParteDispositivo page(QStringLiteral("/dev/ttyACM0 (simulada)"));
    // The tab's width in a 1024-pixel window, less the window's frame and margins.
    constexpr int kTabWidth = 1000;
    EXPECT_LE(page.minimumSizeHint().width(), kTabWidth) << "the page cannot fit the window";
    page.resize(kTabWidth, 260);
    page.show();
    // Layout and show events must run first, or the sizes and positions measured below would not
    // be the final ones.
    QApplication::processEvents();
    EXPECT_EQ(value(page, "updateRate"), "5 segundos");
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    QList<QRect> placed;
    for (const QLabel* label : labels) {
        if (!label->isVisible() || label->text().trimmed().isEmpty()) {
            continue;
        }
        const QString name = label->objectName() + QLatin1Char(' ') + label->text();
        const auto* elided = qobject_cast<const ElidedLabel*>(label);
        // A shortened text is allowed only if the tool tip holds it in full. Any other text must
        // fit its label's width on one line, both measured in pixels.
        if (elided != nullptr && elided->text() != elided->fullText()) {
            EXPECT_TRUE(elided->toolTip().contains(elided->fullText())) << name.toStdString();
        } else {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << name.toStdString();
        }
        // Labels may have different parents, so each rectangle is brought into the page's
        // coordinates before it is compared. Rectangles that merely touch do not intersect: one
        // covering x 0 to 99 and one starting at 100 pass.
        const QRect at(label->mapTo(&page, QPoint(0, 0)), label->size());
        for (const QRect& other : placed) {
            EXPECT_FALSE(at.intersects(other)) << name.toStdString();
        }
        // Added only after the comparison, so a label is never checked against itself and each
        // pair is compared once.
        placed.append(at);
    }
}

TEST_F(DevicePageTest, TheSensorAndRangeLinesTellTheSensorsLimits) {
    MenuParteDispositivo page(QStringLiteral("/dev/ttyACM0"));
    for (const char* name : {"inputType", "rangeMin", "rangeMax"}) {
        const QString tip = page.findChild<QLabel*>(QString::fromLatin1(name))->toolTip();
        // These are the limits of the type K sensor the board was read with. The tip writes them
        // with U+2212 and a decimal comma, unlike the "-210.0 °C" of the labels.
        EXPECT_TRUE(tip.endsWith(QStringLiteral("\nLimites do sensor: de \u2212210,0 a 1373,0 °C")))
            << name << ": " << tip.toStdString();
    }
}

TEST_F(DevicePageTest, VersionRuleAndErrorSignalText) {
    struct Case {
        const char* version;
        const char* shown;
    };
    // Just one leading zero is dropped: "00123" becomes "0123", not "123". Texts that start
    // otherwise, and the empty one, stay as they are.
    for (const Case& c : {Case{"0A123", "A123"}, Case{"10203", "10203"}, Case{"00123", "0123"},
                          Case{"ERROR", "ERROR"}, Case{"", ""}}) {
        EXPECT_EQ(shownVersion(QString::fromLatin1(c.version)), QString::fromLatin1(c.shown));
    }
    deviceState().sinalDeErroPLACA = 1;
    deviceState().faixaMinimaPLACA = -210;
    deviceState().faixaMaximaPLACA = 1373;
    MenuParteDispositivo page(QStringLiteral("COM3"));
    EXPECT_EQ(value(page, "errorSignal"), "Faixa máxima");
    EXPECT_EQ(value(page, "rangeMin"), "-210.0 °C");
    EXPECT_EQ(value(page, "rangeMax"), "1373.0 °C");
}

TEST_F(DevicePageTest, NameFollowsAtOnceOtherValuesOnRefreshAfterASave) {
    MenuParteDispositivo device(QStringLiteral("/dev/ttyACM0"));
    MenuParteIndicacao config(*link_);
    config.setSendDelay(std::chrono::milliseconds(0));
    retype(config.findChild<QLineEdit*>("nameField"), "Secador");
    retype(config.findChild<QLineEdit*>("offsetField"), "-1.25");
    QTest::mouseClick(config.findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    // The click only starts the save. Events must run until it has ended, or the labels would be
    // read too early.
    processEventsUntil([&config] { return !config.envioEmAndamento(); });

    EXPECT_EQ(value(device, "deviceName"), "Secador");
    // The new offset is already saved, but this label keeps the old value until refresh().
    EXPECT_EQ(value(device, "offset"), "0.0 °C");
    device.refresh();
    EXPECT_EQ(value(device, "offset"), "-1.25 °C");
}

TEST_F(DevicePageTest, LongPortNameIsElided) {
    MenuParteDispositivo page(QStringLiteral("/dev/serial/by-id/usb-KORVAN_QLX4200_0123456789"));
    page.resize(500, 300);
    page.show();
    auto* port = page.findChild<ElidedLabel*>("devicePort");
    // The label itself is narrowed, and no events are processed before the checks, so they see the
    // text cut for 80 pixels.
    port->resize(80, port->height());
    // U+2026 is the "…" that replaces the cut end. The closing bracket goes with that end, while
    // the opening one stays.
    EXPECT_TRUE(port->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(port->text().startsWith('['));
}

}  // namespace
}  // namespace qlx::ui
