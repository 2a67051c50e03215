// The window on a screen too small for it: its smallest size, and pages that stay reachable.
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include "home_page.h"
#include "menu_widgets.h"
#include "ui_shell_fixture.h"
#include "window_fit.h"

namespace qlx::ui::shell_testing {
namespace {

struct FitCase {
    const char* name;
    QRect available;
    QMargins frame;
    QSize minimum;
};

TEST(WindowFit, MinimumSizeIsCappedByTheScreensFreeAreaInsideTheFrame) {
    const FitCase cases[] = {
        {"a large screen keeps the laid-out size", {0, 0, 1920, 1080}, {1, 25, 1, 1}, {1024, 768}},
        {"exactly room for it", {0, 0, 1026, 794}, {1, 25, 1, 1}, {1024, 768}},
        {"a 1366 x 768 laptop: the title bar", {0, 0, 1366, 768}, {1, 25, 1, 1}, {1024, 742}},
        {"a panel above, frame on every side", {0, 32, 1024, 736}, {4, 22, 4, 4}, {1016, 710}},
        {"no frame known yet", {0, 0, 800, 600}, {}, {800, 600}},
        {"a second screen to the right", {1920, 0, 1280, 720}, {1, 25, 1, 1}, {1024, 694}},
        {"no room at all", {0, 0, 10, 20}, {8, 30, 8, 8}, {1, 1}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(fittedMinimumSize(kLaidOutWindowSize, c.available, c.frame), c.minimum) << c.name;
    }
}

// The offscreen platform's screen is narrower than the laid-out size (800 x 800); the same tests
// run again on a short screen (short_screen.json: 1366 x 700).
class SmallScreenTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        available_ = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_FALSE(available_.size().expandedTo(kLaidOutWindowSize) == available_.size())
            << "the screen holds the laid-out size";
    }

    // Whether all of `widget` lies inside the window's part of the screen and is not covered by
    // the edge of the scrolled area.
    [[nodiscard]] bool wholeInView(const QWidget* widget) const {
        const auto* scroller = app->window()->findChild<QScrollArea*>();
        const QRect inViewport(widget->mapTo(scroller->viewport(), QPoint(0, 0)), widget->size());
        return scroller->viewport()->rect().contains(inViewport);
    }

    QRect available_;
};

TEST_F(SmallScreenTest, WindowFitsTheScreenInsideItsFrame) {
    start();
    const QWidget* window = app->window();
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    EXPECT_EQ(window->minimumSize(), fittedMinimumSize(kLaidOutWindowSize, available_, frame));
    EXPECT_TRUE(available_.contains(outer)) << outer.width() << " x " << outer.height();
}

// Reached from the home page, which needs more room than the failure page: the pages shrink back
// to the window, so "Reconectar" is not left below its edge.
TEST_F(SmallScreenTest, FailurePagesButtonIsInViewAfterTheHomePage) {
    start();
    ASSERT_NE(shown<HomePage>(), nullptr);
    board->goAwayAfter(0);
    EXPECT_EQ(tick(), TickOutcome::connectionLost);
    auto* failure = shown<PaginaDeFalhaNaConexao>();
    ASSERT_NE(failure, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(wholeInView(failure->button()));
}

TEST_F(SmallScreenTest, EveryHomePageButtonCanBeScrolledIntoView) {
    start();
    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    QCoreApplication::processEvents();
    auto* scroller = app->window()->findChild<QScrollArea*>();
    for (QAbstractButton* button : home->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(home)) {
            continue;
        }
        scroller->ensureWidgetVisible(button, 0, 0);
        EXPECT_TRUE(wholeInView(button))
            << button->objectName().toStdString() << " " << button->text().toStdString();
    }
}

}  // namespace
}  // namespace qlx::ui::shell_testing
