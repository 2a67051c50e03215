// The connection-failure page: the size of its picture and the permission hint it gives.
#include <QPushButton>

#include "fitted_widgets.h"
#include "permission_hint.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// Checks the failure page's layout at several window sizes, then the advice given when a port may
// not be opened. The advice follows one path: deviceAccess reads a node's group and permission
// bits, permissionAdvice chooses between joining that group and installing a udev rule, and
// permissionHintText words the choice for the user. The table feeds hand-made access values to the
// last two steps, and the final test reads real nodes.
TEST_F(ShellTest, FailurePictureTakesSixTenthsOfTheHeightAndGivesWayOnlyWhenShort) {
    auto services = makeAppServices(config());
    PaginaDeFalhaNaConexao page(services);
    page.show();
    const auto* picture = page.findChild<FittedImage*>(QStringLiteral("malfunctionPicture"));
    ASSERT_NE(picture, nullptr);
    // Maps the button's lower edge into page coordinates, which works however deeply the button is
    // nested; an edge exactly on the page's border still fits.
    const auto pageFits = [&page] {
        const QPushButton* button = page.button();
        return button->mapTo(&page, QPoint(0, button->height())).y() <= page.height();
    };

    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        page.resize(size);
        QCoreApplication::processEvents();
        // The cast drops the fraction: a height of 768 gives 460.8 and so 460, and 1080 gives 648.
        EXPECT_EQ(picture->height(), static_cast<int>(0.6 * size.height())) << size.height();
        EXPECT_TRUE(pageFits()) << size.height();
    }

    // Too short for 0.6 of it: the picture shrinks just enough for the texts and the button.
    page.resize(1024, 420);
    QCoreApplication::processEvents();
    EXPECT_LT(picture->height(), static_cast<int>(0.6 * 420));
    EXPECT_GT(picture->height(), 0);
    EXPECT_TRUE(pageFits());
}

// An empty access stands for a port whose owner could not be read. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct AccessCase {
    const char* name;
    std::optional<DeviceAccess> access;
    PermissionAdvice advice;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AccessCase; otherwise a failing case may be printed as raw bytes.
void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.name; }

class PermissionAdviceTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(PermissionAdviceTest, JoinsOnlyAGroupThatHelpsAndIsNotRoot) {
    const AccessCase& c = GetParam();
    EXPECT_EQ(permissionAdvice(c.access), c.advice);

    const QString hint = permissionHintText(QStringLiteral("/dev/ttyACM0"), c.access);
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Sem permissão para abrir /dev/ttyACM0")));
    // Reading c.access is valid in this branch because no row without access expects joinGroup.
    if (c.advice == PermissionAdvice::joinGroup) {
        EXPECT_TRUE(hint.contains(QStringLiteral("sudo usermod -aG ") + c.access->groupName +
                                  QStringLiteral(" $USER")))
            << hint.toStdString();
    } else {
        EXPECT_FALSE(hint.contains(QStringLiteral("usermod"))) << hint.toStdString();
        EXPECT_TRUE(hint.contains(QStringLiteral("pacote qlx4200-toolkit")));
        EXPECT_TRUE(hint.contains(
            QStringLiteral("sudo install -m 644 packaging/70-qlx4200.rules /etc/udev/rules.d/ && "
                           "sudo udevadm control --reload-rules")))
            << hint.toStdString();
    }
}

// Joining is advised only for a named group with a non-zero id and both read and write access.
// Group 20 with both bits joins, but read-only gets the rule; id 0 named "wheel" shows that the id
// marks root, not the name.
INSTANTIATE_TEST_SUITE_P(
    DeviceOwners, PermissionAdviceTest,
    ::testing::Values(AccessCase{"dialout_rw", DeviceAccess{20, "dialout", true, true},
                                 PermissionAdvice::joinGroup},
                      AccessCase{"uucp_rw", DeviceAccess{14, "uucp", true, true},
                                 PermissionAdvice::joinGroup},
                      AccessCase{"root_group_no_access", DeviceAccess{0, "root", false, false},
                                 PermissionAdvice::installUdevRule},
                      AccessCase{"root_group_rw", DeviceAccess{0, "root", true, true},
                                 PermissionAdvice::installUdevRule},
                      AccessCase{"group_id_0_other_name", DeviceAccess{0, "wheel", true, true},
                                 PermissionAdvice::installUdevRule},
                      AccessCase{"dialout_no_access", DeviceAccess{20, "dialout", false, false},
                                 PermissionAdvice::installUdevRule},
                      AccessCase{"dialout_read_only", DeviceAccess{20, "dialout", true, false},
                                 PermissionAdvice::installUdevRule},
                      AccessCase{"group_without_name", DeviceAccess{1234, "", true, true},
                                 PermissionAdvice::installUdevRule},
                      AccessCase{"owner_unknown", std::nullopt, PermissionAdvice::installUdevRule}),
    [](const ::testing::TestParamInfo<AccessCase>& info) { return info.param.name; });

TEST(DeviceAccessTest, ReadsTheNodesGroupAndItsBits) {
    // /dev/null is root:root, readable and writable by all.
    const std::optional<DeviceAccess> null = deviceAccess(QStringLiteral("/dev/null"));
    ASSERT_TRUE(null.has_value());
    EXPECT_EQ(null->groupId, 0U);
    EXPECT_TRUE(null->groupCanRead && null->groupCanWrite);
    // The group bits alone would allow joining here; group id 0 is what turns the advice to the
    // rule.
    EXPECT_EQ(permissionAdvice(null), PermissionAdvice::installUdevRule);
    // A missing node yields no value, the same input as the owner_unknown row.
    EXPECT_FALSE(deviceAccess(QStringLiteral("/dev/qlx-no-such-port")).has_value());
}

}  // namespace
}  // namespace qlx::ui::shell_testing
