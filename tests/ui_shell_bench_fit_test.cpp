// Bench mode's band and the pages under it in a window of the laid-out size: nothing scrolls.
#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>

#include "bench_band.h"
#include "bench_mode.h"
#include "config_profile.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

struct BenchFitCase {
    const char* name;
    QSize window;
    bool keepsOldValue;  // the red band, its long text on two lines
};

class BenchFitTest : public ShellTest, public ::testing::WithParamInterface<BenchFitCase> {
  protected:
    static ConfigProfile profile() {
        ConfigProfile result;
        result.values[BoardField::input] = enumIndex(ListaIndicesDeEntrada::tipoJ);
        result.values[BoardField::samplingTime] = integer{5};
        return result;
    }

    // The window at `size` whatever the test screen holds (the offscreen screen is narrower).
    void resizeWindow(QSize size) const {
        QWidget* window = app->window();
        window->setMinimumSize(size);
        window->resize(size);
        QCoreApplication::processEvents();
        flushDeletions();
    }

    void startInBenchMode() {
        app = std::make_unique<MyApp>(config());
        app->pageFlow().startBench(profile(), false);
        const QuietConsole quiet;
        app->show();
        resizeWindow(GetParam().window);
        ASSERT_TRUE(processEventsUntil([this] { return !listQuestions.empty(); }));
        listQuestions.back().answer(0);  // "Iniciar modo bancada"
        processEventsUntil([this] {
            return qobject_cast<InitializationScreen*>(top()) == nullptr &&
                   app->pageFlow().benchMode()->turnsDone() > 0;
        });
        QCoreApplication::processEvents();
    }

    [[nodiscard]] QScrollArea* scroller() const { return app->window()->findChild<QScrollArea*>(); }

    [[nodiscard]] bool withinWindow(const QWidget* widget) const {
        const QRect inWindow(widget->mapTo(app->window(), QPoint(0, 0)), widget->size());
        return app->window()->rect().contains(inWindow);
    }

    // Every visible button of `page` in the window without scrolling, and no scroll bar shown.
    void expectWholePageInView(QWidget* page) const {
        // A new band text is laid out through the window, the scroller and the page in turn.
        QCoreApplication::processEvents();
        EXPECT_EQ(app->window()->size(), GetParam().window);
        EXPECT_FALSE(scroller()->verticalScrollBar()->isVisible());
        EXPECT_FALSE(scroller()->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(scroller()->viewport()->rect().contains(
            QRect(page->mapTo(scroller()->viewport(), QPoint(0, 0)), page->size())))
            << page->width() << " x " << page->height();
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(page)) {
                EXPECT_TRUE(withinWindow(button))
                    << button->objectName().toStdString() << " " << button->text().toStdString();
            }
        }
    }
};

TEST_P(BenchFitTest, BandHomePageAndConnectionPageFitWithoutScrolling) {
    if (GetParam().keepsOldValue) {
        board->setFault('G', Fault::keepsOldValue);
    }
    startInBenchMode();
    const BenchBand* band = app->window()->findChild<BenchBand*>();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->shade(),
              GetParam().keepsOldValue ? BenchBand::Shade::failed : BenchBand::Shade::verified);
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(withinWindow(band));

    auto* home = shown<HomePage>();
    ASSERT_NE(home, nullptr);
    expectWholePageInView(home);
    const auto* navigation = home->findChild<BottomNavigation*>();
    ASSERT_NE(navigation, nullptr);
    EXPECT_TRUE(navigation->isVisible());
    EXPECT_TRUE(withinWindow(navigation));

    // The board gone: the failure page, whose button reconnects, under the same band.
    board->goAwayAfter(0);
    {
        const QuietConsole quiet;
        EXPECT_EQ(tick(), TickOutcome::connectionLost);
    }
    flushDeletions();
    auto* failure = shown<PaginaDeFalhaNaConexao>();
    ASSERT_NE(failure, nullptr);
    expectWholePageInView(failure);
}

INSTANTIATE_TEST_SUITE_P(Windows, BenchFitTest,
                         ::testing::Values(BenchFitCase{"laidOut", {1024, 768}, false},
                                           BenchFitCase{"insideOpenboxFrame", {1022, 743}, false},
                                           BenchFitCase{
                                               "insideOpenboxFrameFailed", {1022, 743}, true}),
                         [](const ::testing::TestParamInfo<BenchFitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qlx::ui::shell_testing
