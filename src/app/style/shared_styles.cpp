// Colours, fonts, icons and asset lookup that every page shares.
#include "shared_styles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QStandardPaths>
#include <QStyleHints>

namespace qlx::ui {

namespace {

// Supplies fonts, field underlines, button colours and asset paths through functions that keep no
// state of their own. The brightness is read afresh on each call: isDarkMode() picks the logo's
// variant, and assetPath() then looks for that name on disk. A path already handed out does not
// change with the system's brightness, so a logo on show has to be asked for again.
constexpr int kMainTextPixelSize = 16;

// Gives the #AARRGGBB form, so a translucent colour keeps its alpha in a style sheet; opaque red
// becomes #ffff0000.
QString colourName(const QColor& colour) { return colour.name(QColor::HexArgb); }

}  // namespace

QLabel* sizedLabel(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

QFont mainTextFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(kMainTextPixelSize);
    return font;
}

QString mainTextStyleSheet(const QColor& colour) {
    QString sheet = QStringLiteral("font-size: %1px;").arg(kMainTextPixelSize);
    // A default-constructed QColor is invalid, so without an argument the sheet sets the size
    // alone and the text colour stays as it was.
    if (colour.isValid()) {
        sheet += QStringLiteral(" color: %1;").arg(colourName(colour));
    }
    return sheet;
}

QColor defaultEnabledBorder(bool valid) { return valid ? QColor(Qt::gray) : QColor(Qt::red); }

QColor defaultFocusedBorder(bool valid) { return valid ? QColor(Qt::blue) : QColor(Qt::red); }

void applyUnderline(QLineEdit* field, bool valid) {
    if (field == nullptr) {
        return;
    }
    field->setProperty("underlineValid", valid);
    // Both states go into one sheet, so Qt switches the underline on focus by itself; a new call
    // is needed only when the validity changes.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid %1;"
                       " border-top-left-radius: 4px; border-top-right-radius: 4px;"
                       " background: transparent; }"
                       " QLineEdit:focus { border-bottom: 1px solid %2; }")
            .arg(colourName(defaultEnabledBorder(valid)), colourName(defaultFocusedBorder(valid))));
}

QColor buttonColour(ButtonColour colour) {
    switch (colour) {
        case ButtonColour::red:
            return QColor(Qt::red);
        case ButtonColour::green:
            return QColor(Qt::green).darker(120);
        case ButtonColour::orangeAccent:
            return QColor(0xFF, 0xAB, 0x40);
    }
    // Reached only by a value outside the three cases, as each of them returns.
    return QColor(Qt::red);
}

bool isDarkMode() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
        case Qt::ColorScheme::Dark:
            return true;
        case Qt::ColorScheme::Light:
            return false;
        // An unknown scheme is no answer, so the palette comparison below decides.
        default:
            break;
    }
#endif
    // The application palette is left to the system (the window carries the app's own), so it
    // tells the system's brightness: dark when the window colour is darker than its text.
    const QPalette system = QGuiApplication::palette();
    // Strictly darker: a window colour as light as its text counts as light mode.
    return system.color(QPalette::Window).lightness() <
           system.color(QPalette::WindowText).lightness();
}

// The first folder that holds the file wins, so the order below is the priority: a copy beside the
// executable hides an installed one. If none has it, the path in that first folder is returned
// although nothing exists there.
QString assetPath(const QString& relativePath) {
    QStringList folders;
    const QString programDir = QCoreApplication::applicationDirPath();
    folders << programDir + QStringLiteral("/assets");
#ifdef QLX_INSTALL_DATADIR
    folders << QStringLiteral(QLX_INSTALL_DATADIR) + QStringLiteral("/assets");
#endif
    // Relative to the program, so a moved installation still works: from /usr/bin it resolves to
    // /usr/share/qlx4200-toolkit/assets.
    folders << programDir + QStringLiteral("/../share/qlx4200-toolkit/assets");
    for (const QString& dataDir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << dataDir + QStringLiteral("/qlx4200-toolkit/assets");
    }
    // Programs run from a build tree (the tests) find the source tree's assets two levels up.
    folders << programDir + QStringLiteral("/../../assets");
    for (const QString& folder : folders) {
        QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + relativePath);
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    // Missing files load as empty images.
    return QDir::cleanPath(folders.first() + QLatin1Char('/') + relativePath);
}

QString fullLogoPath() {
    return assetPath(isDarkMode() ? QStringLiteral("logo_korvan/logo_korvan_completo_branco.png")
                                  : QStringLiteral("logo_korvan/logo_korvan_completo.png"));
}

QString smallLogoPath() {
    return assetPath(isDarkMode() ? QStringLiteral("logo_korvan/logo_korvan_branco.png")
                                  : QStringLiteral("logo_korvan/logo_korvan.png"));
}

}  // namespace qlx::ui
