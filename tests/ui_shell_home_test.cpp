// The home page's frame: app bar, sizes that follow the window, bottom navigation.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "default_app_bar.h"
#include "live_value_panel.h"
#include "shared_styles.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// The name is written straight into the device state and read back from the bar with no event
// processing between, so the bar has to update within `set()` itself.
TEST_F(ShellTest, AppBarFollowsTheFriendlyName) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    auto* bar = home->findChild<DefaultAppBar*>();
    ASSERT_NE(bar, nullptr);
    // Only this first comparison trims, so padding round the initial name is tolerated; the name
    // set below must be shown exactly.
    EXPECT_EQ(bar->shownName().trimmed(), QStringLiteral("QLX Demo"));
    deviceState().nomeAmigavelPLACA.set(QStringLiteral("Caldeira 2"));
    EXPECT_EQ(bar->shownName(), QStringLiteral("Caldeira 2"));
}

// Only a demonstration says so; a real board's bar shows nothing extra.
TEST(AppBar, SaysDemonstrationOnlyInDemoMode) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        // The property is set before the bar is built because the label is looked for right after
        // construction.
        qApp->setProperty(kDemoModeProperty, demo);
        const DefaultAppBar bar(true);
        const auto* label = bar.findChild<QLabel*>(QStringLiteral("appBarDemo"));
        EXPECT_EQ(label != nullptr, demo);
        if (label != nullptr) {
            EXPECT_EQ(label->text(), QStringLiteral("Demonstração"));
        }
    }
    // An invalid QVariant removes a dynamic property, so tests that run later in this process do
    // not inherit demo mode.
    qApp->setProperty(kDemoModeProperty, QVariant());
}

// "Demonstração" is a word, not a control: no frame drawn round it, no focus to take.
TEST(AppBar, DemonstrationIsAFlatWordWithoutAButtonsFrame) {
    qApp->setProperty(kDemoModeProperty, true);
    DefaultAppBar bar(true);
    bar.resize(800, 60);
    bar.show();
    auto* label = bar.findChild<QLabel*>(QStringLiteral("appBarDemo"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    const QImage image = label->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QColor frame = label->palette().color(QPalette::Highlight);
    // Counts the pixels of the top row that have exactly the highlight colour. The limit is a
    // quarter of the width, rounded down: for a label 100 pixels wide, 24 matches pass and 25
    // fail.
    int framed = 0;
    for (int x = 0; x < image.width(); ++x) {
        framed += QColor(image.pixel(x, 0)) == frame ? 1 : 0;
    }
    EXPECT_LT(framed, image.width() / 4) << "the top edge is drawn as a frame";
    qApp->setProperty(kDemoModeProperty, QVariant());
}

TEST_F(ShellTest, SizesFollowTheWindow) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    // At 1024x768 the panel is 307 wide (307.2 cut), the menu 53 high (53.76 cut) and the timer
    // function 686 by 384. At 1600x1000 they are 400, 70 and 1170 by 500.
    for (const QSize size : {QSize(1024, 768), QSize(1600, 1000)}) {
        app->window()->resize(size);
        QCoreApplication::processEvents();
        const double h = size.height();
        EXPECT_EQ(home->liveValuePanel()->width(), static_cast<int>(0.4 * h)) << size.width();
        EXPECT_EQ(home->topMenu()->height(), static_cast<int>(0.07 * h));
        // The cut to an integer comes after the whole subtraction: 1024 - 307.2 - 30 = 686.8 gives
        // 686, whereas subtracting the already cut 307 would give 687.
        EXPECT_EQ(home->timerFunction()->width(), static_cast<int>(size.width() - 0.4 * h - 30));
        EXPECT_EQ(home->timerFunction()->height(), static_cast<int>(0.5 * h));
    }
}

TEST_F(ShellTest, BottomNavigationSwitchesPagesAndKeepsThemAlive) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    BottomNavigation* navigation = home->bottomNavigation();
    const QStringList labels{QStringLiteral("Indicação"), QStringLiteral("Dispositivo"),
                             QStringLiteral("Informações")};
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(navigation->item(i)->text(), labels[i]);
    }
    // Kept from before any click, so that the last check can tell the same page object from one
    // rebuilt at the same index.
    QWidget* configuration = home->pages()->widget(0);

    // The repeated 2 clicks the item that is already selected, which must stay checked and keep
    // its page; the final 0 returns to the starting page.
    for (const int index : {1, 2, 2, 0}) {
        navigation->item(index)->click();
        EXPECT_EQ(home->pages()->currentIndex(), index);
        EXPECT_EQ(deviceState().indiceMenuSelecionado, index);
        EXPECT_TRUE(navigation->item(index)->isChecked());
    }
    EXPECT_EQ(home->pages()->count(), 3);
    EXPECT_EQ(home->pages()->widget(0), configuration);
}

// Tab reaches only controls, and each shows that it has the keyboard: drawn otherwise with the
// focus than without it.
TEST_F(ShellTest, EveryTabStopIsAControlThatShowsItsFocus) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    QWidget* window = app->window();
    window->activateWindow();
    // Keyboard focus belongs to the active window, so the walk cannot start until activation has
    // gone through.
    processEventsUntil([window] { return window->isActiveWindow(); });
    ASSERT_TRUE(window->isActiveWindow());

    QWidget* first = home->topMenu()->chartKindMenu();
    first->setFocus(Qt::TabFocusReason);
    QStringList stops;
    QWidget* stop = first;
    do {
        // A stop with no object name is listed by its class name, so several stops can share one
        // entry.
        const QString name = stop->objectName().isEmpty()
                                 ? QString::fromLatin1(stop->metaObject()->className())
                                 : stop->objectName();
        stops << name;
        const bool isControl = qobject_cast<QAbstractButton*>(stop) != nullptr ||
                               qobject_cast<QComboBox*>(stop) != nullptr ||
                               qobject_cast<QLineEdit*>(stop) != nullptr;
        EXPECT_TRUE(isControl) << "a Tab stop that is no control: " << name.toStdString();
        const QImage focused = stop->grab().toImage();
        window->setFocus();  // the window itself takes no Tab stop; only the ring goes
        const QImage unfocused = stop->grab().toImage();
        EXPECT_NE(focused, unfocused) << "no focus shown on " << name.toStdString();
        // The focus was taken away for the second picture; it must be back on this stop before the
        // key is sent, or Tab would not move on from here.
        stop->setFocus(Qt::TabFocusReason);
        QTest::keyClick(stop, Qt::Key_Tab);
        stop = QApplication::focusWidget();
    } while (stop != nullptr && stop != first && stops.size() < 40);
    EXPECT_EQ(stop, first) << "Tab does not come round: " << stops.join(' ').toStdString();
    // The order counts as well as the names: adding, removing or moving a Tab stop means changing
    // this list.
    EXPECT_EQ(stops,
              (QStringList{"chartKindMenu",     "chartPauseButton", "chartOptionsMenu",
                           "recordButton",      "inputTypeMenu",    "rangeMinField",
                           "nameField",         "outputTypeMenu",   "rangeMaxField",
                           "updateRateField",   "offsetField",      "errorSignalMenu",
                           "reasonField",       "saveButton",       "openProfileButton",
                           "saveProfileButton", "useProfileName",   "QToolButton",
                           "QToolButton",       "QToolButton",      "appBarChangeOperator"}));
}

}  // namespace
}  // namespace qlx::ui::shell_testing
