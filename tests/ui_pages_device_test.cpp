// The device page: identity and board values as read, and after a save.
#include <QLabel>
#include <QPushButton>

#include "board_config_page.h"
#include "device_page.h"
#include "elided_label.h"
#include "ui_pages_fixture.h"

namespace qlx::ui {
namespace {

class DevicePageTest : public testing_support::ConnectedBoardTest {
  protected:
    static QString value(const QWidget& page, const char* name) {
        const auto* label = page.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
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
    EXPECT_EQ(value(page, "offset"), "0.0");
    EXPECT_EQ(value(page, "rangeMin"), "0.0");
    EXPECT_EQ(value(page, "rangeMax"), "100.0");
    EXPECT_EQ(value(page, "errorSignal"), "Faixa mínima");
}

TEST_F(DevicePageTest, TheSensorAndRangeLinesTellTheSensorsLimits) {
    MenuParteDispositivo page(QStringLiteral("/dev/ttyACM0"));
    for (const char* name : {"inputType", "rangeMin", "rangeMax"}) {
        EXPECT_EQ(page.findChild<QLabel*>(QString::fromLatin1(name))->toolTip().toStdString(),
                  "Limites do sensor: de \u2212210,0 a 1373,0 °C")
            << name;
    }
}

TEST_F(DevicePageTest, VersionRuleAndErrorSignalText) {
    struct Case {
        const char* version;
        const char* shown;
    };
    for (const Case& c : {Case{"0A123", "A123"}, Case{"10203", "10203"}, Case{"00123", "0123"},
                          Case{"ERROR", "ERROR"}, Case{"", ""}}) {
        EXPECT_EQ(shownVersion(QString::fromLatin1(c.version)), QString::fromLatin1(c.shown));
    }
    deviceState().sinalDeErroPLACA = 1;
    deviceState().faixaMinimaPLACA = -210;
    deviceState().faixaMaximaPLACA = 1373;
    MenuParteDispositivo page(QStringLiteral("COM3"));
    EXPECT_EQ(value(page, "errorSignal"), "Faixa máxima");
    EXPECT_EQ(value(page, "rangeMin"), "-210.0");
    EXPECT_EQ(value(page, "rangeMax"), "1373.0");
}

TEST_F(DevicePageTest, NameFollowsAtOnceOtherValuesOnRefreshAfterASave) {
    MenuParteDispositivo device(QStringLiteral("/dev/ttyACM0"));
    MenuParteIndicacao config(*link_);
    config.setSendDelay(std::chrono::milliseconds(0));
    retype(config.findChild<QLineEdit*>("nameField"), "Secador");
    retype(config.findChild<QLineEdit*>("offsetField"), "-1.25");
    QTest::mouseClick(config.findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    processEventsUntil([&config] { return !config.envioEmAndamento(); });

    EXPECT_EQ(value(device, "deviceName"), "Secador");
    EXPECT_EQ(value(device, "offset"), "0.0");
    device.refresh();
    EXPECT_EQ(value(device, "offset"), "-1.25");
}

TEST_F(DevicePageTest, LongPortNameIsElided) {
    MenuParteDispositivo page(QStringLiteral("/dev/serial/by-id/usb-KORVAN_QLX4200_0123456789"));
    page.resize(500, 300);
    page.show();
    auto* port = page.findChild<ElidedLabel*>("devicePort");
    port->resize(80, port->height());
    EXPECT_TRUE(port->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(port->text().startsWith('['));
}

}  // namespace
}  // namespace qlx::ui
