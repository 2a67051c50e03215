// The home page's top menu: the chart-kind menu and the record button.
#include "menu_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include "chart_series.h"
#include "global_variables.h"
#include "recording_guard.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

// Builds the row of controls above the chart and ties it to the shared deviceState(). A choice in
// the chart-kind or options menu is stored there first, then the control redraws its face from
// that state, and only then is a signal emitted, so listeners already read the new value.
// Recording runs the other way: a press goes through TopMenu to the recording guard, and the
// button's face changes when registroEmAndamento does. That same change resets the gap mark, which
// refreshRecordingGaps works out from the recorded table.
constexpr int kMenuItemHeight = 48;
constexpr int kGapMarkWidth = 360;  // two lines of the gap mark, clear of the chart's menus
constexpr int kGapMarkPixelSize = 12;

// The chart's controls share one look: a thin rounded frame, which the focus ring takes over
// (the padding gives up its pixel). A menu's button draws no arrow.
QString chartControlStyle(const QString& widgetClass) {
    // The selector is the Qt base class, which also matches the subclasses here; %1 occurs twice
    // and both places are filled by the one argument.
    QString style = QStringLiteral(
                        "%1 { font-size: 16px; border: 1px solid palette(mid);"
                        " border-radius: 6px; padding: 4px 12px; }"
                        " %1:focus { border: %2; padding: 3px 11px; }")
                        .arg(widgetClass, kFocusRing);
    if (widgetClass == QLatin1String("QToolButton")) {
        style += QStringLiteral(" QToolButton::menu-indicator { image: none; }");
    }
    return style;
}

// The highlighted item is the one under the pointer or reached by the arrow keys.
QString menuItemStyle(int itemHeight, int fontSize) {
    // Sizes differ by menu: the chart kinds use 48 px rows with 16 px text, the options 32 px rows
    // with 14 px text.
    return QStringLiteral(
               "QMenu::item { min-height: %1px; padding: 0px 24px; font-size: %2px; }"
               " QMenu::item:selected { background: palette(highlight);"
               " color: palette(highlighted-text); }")
        .arg(itemHeight)
        .arg(fontSize);
}

}  // namespace

// --- Record button ---

RecordButton::RecordButton(std::function<void()> action, QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("recordButton"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        // An empty std::function would throw when called, so a button made without an action just
        // does nothing.
        if (action) {
            action();
        }
    });
    // Held in a member so that it lasts as long as the button. The listener only triggers a
    // redraw; refresh reads the value itself.
    recordingSubscription_ = deviceState().registroEmAndamento.listen([this] { refresh(); });
    refresh();
}

void RecordButton::refresh() {
    const bool recording = deviceState().registroEmAndamento.value();
    setText(recording ? QStringLiteral("Parar Registro") : QStringLiteral("Iniciar Registro"));
    const QString outline = recording ? QStringLiteral("red") : kPrimaryBlueName;
    // Border and padding add up to the same in both states, 1 + 6 = 2 + 5 vertically and 1 + 16 =
    // 2 + 15 horizontally, so the button does not change size when it gains the focus.
    setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 4px; padding: 6px 16px;"
                       " background: transparent; %2 }"
                       // The focus doubles the outline; the padding gives up the pixel.
                       " QPushButton:focus { border-width: 2px; padding: 5px 15px; }")
            .arg(outline, recording ? mainTextStyleSheet(QColor(Qt::red)) : mainTextStyleSheet()));
    setProperty("outlineColour", outline);
}

// Hands the button out as a plain QPushButton. The parent owns it; without a parent, the caller
// does.
QPushButton* botaoRegistroDeValores(std::function<void()> action, QWidget* parent) {
    return new RecordButton(std::move(action), parent);
}

// --- Chart-kind menu ---

MenuItemTipoDeGrafico::MenuItemTipoDeGrafico(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("chartKindMenu"));
    setToolTip(QString());
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setStyleSheet(chartControlStyle(QStringLiteral("QToolButton")));
    auto* menu = new QMenu(this);
    menu->setToolTipsVisible(false);
    menu->setStyleSheet(menuItemStyle(kMenuItemHeight, 16));
    const QStringList& names = listaGraficoMenu();
    for (int index = 0; index < names.size(); ++index) {
        QAction* item = menu->addAction(names[index]);
        // Each item captures its own index by value. That position in listaGraficoMenu() is what
        // choose stores, so the order of the names matters.
        connect(item, &QAction::triggered, this, [this, index] { choose(index); });
    }
    setMenu(menu);
    refresh();
}

// The state is written before the signal goes out, so a slot that reads deviceState() sees the new
// kind. Choosing the current kind again emits as well.
void MenuItemTipoDeGrafico::choose(int index) {
    deviceState().graficoSelecionado = index;
    refresh();
    emit chosen(index);
}

void MenuItemTipoDeGrafico::refresh() {
    // The name comes from shownChartKind(), not from the index just chosen, so the face follows
    // the kind on display. value() gives an empty text for an index outside the list, where
    // operator[] would be invalid.
    setText(listaGraficoMenu().value(static_cast<int>(shownChartKind())));
}

// --- Chart pause and options ---

ChartPauseButton::ChartPauseButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("chartPauseButton"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(chartControlStyle(QStringLiteral("QPushButton")));
    showPaused(false);
}

// The text names what the next press does, not the present state. The button keeps no paused flag
// and does not switch itself when clicked, so the code that pauses the chart must call this each
// time.
void ChartPauseButton::showPaused(bool paused) {
    setText(paused ? QStringLiteral("Continuar") : QStringLiteral("Pausar"));
}

ChartOptionsMenu::ChartOptionsMenu(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("chartOptionsMenu"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setStyleSheet(chartControlStyle(QStringLiteral("QToolButton")));
    auto* menu = new QMenu(this);
    menu->setStyleSheet(menuItemStyle(32, 14));
    menu->addSection(QStringLiteral("Janela"));
    const QStringList& windows = chartWindowNames();
    for (int index = 0; index < windows.size(); ++index) {
        QAction* item = menu->addAction(windows[index]);
        item->setCheckable(true);
        // The position in chartWindowNames() is cast straight to ChartWindow, so the names must
        // stand in the order of the enum's values; refresh relies on the same match in reverse.
        connect(item, &QAction::triggered, this,
                [this, index] { chooseWindow(static_cast<ChartWindow>(index)); });
        windowItems_.append(item);
    }
    menu->addSection(QStringLiteral("Eixo vertical"));
    const QStringList ranges{QStringLiteral("Ajustado às amostras"),
                             QStringLiteral("Faixa configurada")};
    for (int index = 0; index < ranges.size(); ++index) {
        QAction* item = menu->addAction(ranges[index]);
        item->setCheckable(true);
        // Position 1 is "Faixa configurada", so only that item passes true. Reordering the two
        // names would require changing this test and the two fixed positions in refresh.
        connect(item, &QAction::triggered, this,
                [this, index] { chooseConfiguredRange(index == 1); });
        rangeItems_.append(item);
    }
    menu->addSeparator();
    // The export items are joined signal to signal: the menu only announces the request, and the
    // listener does the exporting.
    connect(menu->addAction(QStringLiteral("Exportar imagem (PNG)...")), &QAction::triggered, this,
            &ChartOptionsMenu::exportImageRequested);
    connect(menu->addAction(QStringLiteral("Exportar amostras (CSV)...")), &QAction::triggered,
            this, &ChartOptionsMenu::exportSamplesRequested);
    setMenu(menu);
    refresh();
}

// Also the way for other code to change the window: state, ticks, face and signal stay in step,
// which writing deviceState() directly would not achieve.
void ChartOptionsMenu::chooseWindow(ChartWindow window) {
    deviceState().chartWindow = window;
    refresh();
    emit windowChanged();
}

void ChartOptionsMenu::chooseConfiguredRange(bool configured) {
    deviceState().chartRangeConfigured = configured;
    refresh();
    emit rangeChanged();
}

// Sets every tick from the state, because the items are in no exclusive group. Qt toggles just the
// item clicked: going from window 0 to 1 would leave both ticked, and clicking the ticked one
// would clear it. setChecked does not emit triggered, so this cannot call the choose methods
// again.
void ChartOptionsMenu::refresh() {
    const DeviceState& state = deviceState();
    const int window = static_cast<int>(state.chartWindow);
    setText(chartWindowNames().value(window));
    for (int i = 0; i < windowItems_.size(); ++i) {
        windowItems_[i]->setChecked(i == window);
    }
    rangeItems_[0]->setChecked(!state.chartRangeConfigured);
    rangeItems_[1]->setChecked(state.chartRangeConfigured);
}

// --- Top menu ---

TopMenu::TopMenu(AppServicesPtr services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    lead_ = new QWidget(this);
    row->addWidget(lead_);

    auto* label = new QLabel(QStringLiteral("Gráfico: "), this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(mainTextFont());
    row->addWidget(label);
    chartKindMenu_ = new MenuItemTipoDeGrafico(this);
    row->addWidget(chartKindMenu_);
    row->addSpacing(8);
    pauseButton_ = new ChartPauseButton(this);
    row->addWidget(pauseButton_);
    row->addSpacing(8);
    chartOptions_ = new ChartOptionsMenu(this);
    row->addWidget(chartOptions_);
    row->addStretch(1);
    recordingGapMark_ = new QLabel(this);
    recordingGapMark_->setObjectName(QStringLiteral("recordingGapMark"));
    recordingGapMark_->setTextFormat(Qt::PlainText);
    recordingGapMark_->setWordWrap(true);
    // Together with word wrap this makes a long line break instead of pushing the controls apart.
    recordingGapMark_->setMaximumWidth(kGapMarkWidth);
    recordingGapMark_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    recordingGapMark_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                         .arg(defaultEnabledBorder(false).name())
                                         .arg(kGapMarkPixelSize));
    recordingGapMark_->hide();
    row->addWidget(recordingGapMark_);
    row->addSpacing(8);
    // The button is a child of this widget, so the captured pointer stays valid for as long as the
    // button can be pressed.
    recordButton_ = botaoRegistroDeValores([this] { updateRegisteringButtonState(); }, this);
    row->addWidget(recordButton_);
    // A new recording has no gaps yet; a stopped one shows none.
    gapsSubscription_ = deviceState().registroEmAndamento.listen([this] {
        // Runs at start and stop alike. The reset comes first because the refresh scans at once if
        // a recording is running, and must not count on top of the previous recording's gaps.
        recordingGaps_ = RecordingGaps{};
        refreshRecordingGaps();
    });
}

void TopMenu::refreshRecordingGaps() {
    const DeviceState& state = deviceState();
    QString line;
    if (state.registroEmAndamento.value()) {
        // The scan must come before gaps() is read, so that the line covers the rows added since
        // the last call.
        recordingGaps_.scan(state.tabelaCSV, state.tempoDeAmostragemPLACA);
        line = recordingGapsLine(recordingGaps_.gaps(), QTimeZone::systemTimeZone());
    }
    // With no recording or nothing to report the line is empty, which clears the text and tooltip
    // and hides the mark. The tooltip repeats the line because the row's height is fixed and
    // wrapped text may not fit.
    recordingGapMark_->setText(line);
    recordingGapMark_->setToolTip(line);
    recordingGapMark_->setVisible(!line.isEmpty());
}

// Both sizes follow the window's height, not its width, and are cut to whole pixels: at 800 the
// row is 56 high and the lead 20 + 320 = 340 wide; at 1080 they are 75 and 452.
void TopMenu::applyWindowHeight(int windowHeight) {
    setFixedHeight(static_cast<int>(0.07 * windowHeight));
    lead_->setFixedWidth(static_cast<int>(20 + 0.4 * windowHeight));
}

void TopMenu::updateRegisteringButtonState() {
    // Nothing is redrawn here; the button and the gap mark follow through their listeners once
    // registroEmAndamento changes.
    services_->recordings.guard->updateRegisteringButtonState(this);
}

}  // namespace qlx::ui
