// The window follows the system's brightness: palette, both logos and chart.
#include <QApplication>
#include <QChart>

#include "chart.h"
#include "default_app_bar.h"
#include "fitted_widgets.h"
#include "shared_styles.h"
#include "theme.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

// Walks one running window through three application palettes, light, dark and light again, and
// after each checks the dark-mode flag, the window colour, both logo paths and the chart theme.
// The screen, chart and app bar are built once, before the loop, so they have to restyle
// themselves in place. The third step shows that the way back from dark works too.
TEST_F(ShellTest, DarkSystemGivesDarkWindowWhiteLogosAndDarkChart) {
    // The palette belongs to the whole process, so it is kept here and put back at the end for the
    // tests that follow.
    const QPalette system = QApplication::palette();
    app = std::make_unique<MyApp>(config());
    auto* screen = new InitializationScreen(config());
    app->navigator()->push(screen);
    auto* chart = new SignalChart(screen);
    auto* appBar = new DefaultAppBar(true, screen);

    struct Step {
        QPalette systemPalette;
        bool dark;
        const char* logo;
        const char* smallLogo;
        QChart::ChartTheme chartTheme;
    };
    const Step steps[] = {
        {lightPalette(), false, "logo_korvan/logo_korvan_completo.png",
         "logo_korvan/logo_korvan.png", QChart::ChartThemeLight},
        {darkPalette(), true, "logo_korvan/logo_korvan_completo_branco.png",
         "logo_korvan/logo_korvan_branco.png", QChart::ChartThemeDark},
        {lightPalette(), false, "logo_korvan/logo_korvan_completo.png",
         "logo_korvan/logo_korvan.png", QChart::ChartThemeLight},
    };
    for (const Step& step : steps) {
        // What the system reports arrives as a change of the application palette.
        QApplication::setPalette(step.systemPalette);
        // Handles the events the palette change has queued before anything is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(isDarkMode(), step.dark);
        const QColor window = app->window()->palette().color(QPalette::Window);
        // Lightness runs from 0 to 255, so 128 splits dark from light without fixing an exact
        // colour.
        EXPECT_EQ(window.lightness() < 128, step.dark);
        EXPECT_EQ(screen->logo()->path(), assetPath(QString::fromUtf8(step.logo)));
        EXPECT_EQ(appBar->logoPath(), assetPath(QString::fromUtf8(step.smallLogo)));
        EXPECT_EQ(chart->chart()->theme(), step.chartTheme);
    }
    QApplication::setPalette(system);
}

}  // namespace
}  // namespace qlx::ui::shell_testing
