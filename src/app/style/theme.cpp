// The two palettes and the follower that keeps a window on the one the system's brightness asks.
#include "theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <memory>

#include "shared_styles.h"

namespace qlx::ui {

namespace {

// Builds the two palettes and puts one of them on a window. ThemeFollower hears of changes from
// the window's events and, from Qt 6.5, from the colour-scheme signal as well. Both routes end in
// apply(), which asks isDarkMode() and sets a palette only if the answer differs from the one last
// applied.
const QColor kLightBlueAccent(0x40, 0xC4, 0xFF);

}  // namespace

QPalette lightPalette() {
    // The style is created just to copy its standard palette, which fills the roles not set below,
    // and is deleted on return. The factory gives null for a style it cannot make; a default
    // palette then takes its place.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion != nullptr ? fusion->standardPalette() : QPalette();
    palette.setColor(QPalette::Window, QColor(0xFA, 0xFA, 0xFA));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, kPrimaryBlue);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, kPrimaryBlue);
    return palette;
}

QPalette darkPalette() {
    QPalette palette;
    const QColor window(0x30, 0x30, 0x30);
    const QColor base(0x21, 0x21, 0x21);
    const QColor text(Qt::white);
    const QColor disabledText(0x80, 0x80, 0x80);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, kLightBlueAccent);
    palette.setColor(QPalette::Light, QColor(0x5A, 0x5A, 0x5A));
    palette.setColor(QPalette::Midlight, QColor(0x4A, 0x4A, 0x4A));
    palette.setColor(QPalette::Mid, QColor(0xBD, 0xBD, 0xBD));  // outlines: near white
    palette.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, kPrimaryBlue);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, kLightBlueAccent);
    palette.setColor(QPalette::LinkVisited, kLightBlueAccent.darker(120));
    // Has to follow the calls above: setColor() without a group writes the role for every group,
    // so a later one would overwrite the disabled grey with white.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    return palette;
}

// `window` must not be null, as it is used at once. It is also the parent, so the follower is
// deleted with it.
ThemeFollower::ThemeFollower(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
                     [this] { apply(); });
#endif
    apply();
}

void ThemeFollower::apply() {
    const bool dark = isDarkMode();
    // dark_ starts as false, so without applied_ the first call on a light system would look like
    // no change and the light palette would never be set. Later, the same switch reported by both
    // signal and event sets the palette once.
    if (applied_ && dark == dark_) {
        return;
    }
    applied_ = true;
    dark_ = dark;
    // The window carries the app's palette; the application palette stays the system's, which
    // is how the brightness is read on Qt versions without a colour-scheme query.
    window_->setPalette(dark ? darkPalette() : lightPalette());
}

bool ThemeFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::ThemeChange ||
                               event->type() == QEvent::ApplicationPaletteChange)) {
        apply();
    }
    // The event is only observed, never consumed, so the window still handles it.
    return QObject::eventFilter(watched, event);
}

}  // namespace qlx::ui
