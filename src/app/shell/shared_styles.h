// Colours, fonts, icons, asset lookup and the app bar that every page shares.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "field_validation.h"
#include "observable.h"

class QLineEdit;

namespace qlx::ui {

// The primary colour of both palettes and of the blue buttons.
inline const QString kPrimaryBlueName = QStringLiteral("#2196F3");
inline const QColor kPrimaryBlue{kPrimaryBlueName};

// "QLX-4200", the board's friendly name (live) or an empty box, and the small logo 35 high.
class DefaultAppBar : public QWidget {
    Q_OBJECT
  public:
    explicit DefaultAppBar(bool showName, QWidget* parent = nullptr);
    [[nodiscard]] QString shownName() const;
    // Path of the small logo now shown (the light one on a dark palette).
    [[nodiscard]] QString logoPath() const { return logoPath_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void refreshLogo();

    QLabel* name_ = nullptr;
    QLabel* logo_ = nullptr;
    QString logoPath_;
    Subscription nameSubscription_;
};

// A label whose text has the given pixel size.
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
