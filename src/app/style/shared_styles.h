// Colours, fonts, icons and asset lookup that every page shares.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "field_validation.h"

class QLineEdit;

namespace qlx::ui {

// The primary colour of both palettes and of the blue buttons.
inline const QString kPrimaryBlueName = QStringLiteral("#2196F3");
inline const QColor kPrimaryBlue{kPrimaryBlueName};

// The frame that shows which control has the keyboard focus, for controls whose style sheet
// replaces the style's own focus frame (a style sheet border value).
inline const QString kFocusRing = QStringLiteral("2px solid palette(highlight)");

// A plain-text label (never markup) whose text has the given pixel size.
QLabel* sizedLabel(const QString& text, int pixelSize, QWidget* parent);

// Text of size 16, optionally coloured.
QFont mainTextFont();
QString mainTextStyleSheet(const QColor& colour = QColor());

// Underline of a numeric field at rest and focused: grey/blue when valid, red when not.
QColor defaultEnabledBorder(bool valid);
QColor defaultFocusedBorder(bool valid);
// Applies both borders to a line edit as its underline.
void applyUnderline(QLineEdit* field, bool valid);

// The colours of the save button's three states.
QColor buttonColour(ButtonColour colour);

// True when the system reports dark brightness (follows changes at run time).
bool isDarkMode();

// Absolute path of an asset ("logo_korvan/logo_korvan.png"), looked up beside the executable
// and in the installed data folder.
QString assetPath(const QString& relativePath);

// The full logo for the current brightness.
QString fullLogoPath();
// The small logo of the app bar for the current brightness.
QString smallLogoPath();

}  // namespace qlx::ui
