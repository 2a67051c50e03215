// The app bar at the top of every page.
#include "default_app_bar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>

#include "display_text.h"
#include "elided_label.h"
#include "global_variables.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

// Used both for the label's fixed height and for scaling the picture, so the logo fills its label
// exactly.
constexpr int kSmallLogoHeight = 35;

}  // namespace

// Builds the row from left to right: model, optional demo word, stretch, name or spacer, stretch,
// logo. The equal stretches on both sides share the free width around the middle item.
DefaultAppBar::DefaultAppBar(bool showName, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row_ = row;
    row->setContentsMargins(16, 8, 16, 8);

    auto* model = new QLabel(QStringLiteral("QLX-4200"), this);
    model->setObjectName(QStringLiteral("appBarModel"));
    model->setTextFormat(Qt::PlainText);
    QFont titleFont = model->font();
    titleFont.setPixelSize(20);
    model->setFont(titleFont);
    row->addWidget(model);
    // An unset property reads as an invalid variant, whose toBool() is false, so the word appears
    // only when the property was set before this bar was made.
    if (const QCoreApplication* app = QCoreApplication::instance();
        app != nullptr && app->property(kDemoModeProperty).toBool()) {
        auto* demo = new QLabel(QStringLiteral("Demonstração"), this);
        demo->setObjectName(QStringLiteral("appBarDemo"));
        demo->setTextFormat(Qt::PlainText);
        // A flat word beside the title, with no frame, no hover and no focus: nothing to press.
        demo->setStyleSheet(QStringLiteral(
            "QLabel { color: palette(highlight); background: transparent; border: none;"
            " padding: 0px; font-size: 14px; font-weight: bold; font-style: italic; }"));
        demo->setFocusPolicy(Qt::NoFocus);
        demo->setAttribute(Qt::WA_Hover, false);
        row->addSpacing(12);
        row->addWidget(demo);
    }
    row->addStretch(1);

    if (showName) {
        name_ = new QLabel(this);
        name_->setObjectName(QStringLiteral("appBarName"));
        name_->setFont(titleFont);
        // The board's name as it is, on one line: never markup, nothing that reorders it.
        name_->setTextFormat(Qt::PlainText);
        auto& friendlyName = deviceState().nomeAmigavelPLACA;
        name_->setText(displayText(friendlyName.value()));
        // The listener keeps `this` and a reference to the observable, not a copy of the name, so
        // both must still exist whenever it runs. The text is also set once above, so the label
        // does not depend on a later change to be filled.
        nameSubscription_ = friendlyName.listen(
            [this, &friendlyName] { name_->setText(displayText(friendlyName.value())); });
        row->addWidget(name_);
    } else {
        // Keeps an item between the two stretches when there is no name; name_ stays null, and
        // shownName() then answers with an empty text.
        auto* spacer = new QWidget(this);
        spacer->setFixedWidth(1);
        row->addWidget(spacer);
    }
    row->addStretch(1);

    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("appBarLogo"));
    logo_->setTextFormat(Qt::PlainText);
    logo_->setFixedHeight(kSmallLogoHeight);
    row->addWidget(logo_);
    refreshLogo();
}

// Works once: a second call returns early, so the row never gets a second label or button.
void DefaultAppBar::enableOnDuty() {
    if (onDuty_ != nullptr) {
        return;
    }
    onDuty_ = new ElidedLabel(this);
    onDuty_->setObjectName(QStringLiteral("appBarOnDuty"));
    onDuty_->setMaximumWidth(320);
    // A hidden widget takes no room in the row, so the label leaves no gap until showOnDuty() has
    // a text for it.
    onDuty_->hide();
    changeOperator_ = new QPushButton(QStringLiteral("&Trocar operador"), this);
    changeOperator_->setObjectName(QStringLiteral("appBarChangeOperator"));
    changeOperator_->setFocusPolicy(Qt::StrongFocus);
    changeOperator_->setAutoDefault(false);
    connect(changeOperator_, &QPushButton::clicked, this, &DefaultAppBar::changeOperatorRequested);
    // Inserting at the logo's place pushes the logo right. With a name and no demo word the logo
    // is item 4: the label becomes 4, the button 5, the spacing 6 and the logo 7.
    const int logoAt = row_->indexOf(logo_);
    row_->insertWidget(logoAt, onDuty_);
    row_->insertWidget(logoAt + 1, changeOperator_);
    row_->insertSpacing(logoAt + 2, 12);
}

// Before enableOnDuty() the call is dropped and nothing is remembered, so the operator must be
// given again after enabling.
void DefaultAppBar::showOnDuty(const OnDuty& onDuty) {
    if (onDuty_ == nullptr) {
        return;
    }
    const QString text = onDutyText(onDuty);
    onDuty_->setFullText(text);
    onDuty_->setVisible(!text.isEmpty());
}

QString DefaultAppBar::shownOnDuty() const {
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
    // the bar's window is not yet shown.
    return onDuty_ != nullptr && !onDuty_->isHidden() ? onDuty_->fullText() : QString();
}

QString DefaultAppBar::shownName() const { return name_ != nullptr ? name_->text() : QString(); }

void DefaultAppBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshLogo();
    }
}

void DefaultAppBar::refreshLogo() {
    const QString path = smallLogoPath();
    // The path is kept even when its picture fails to load, so a palette change that gives the
    // same path does not read the file again.
    if (path == logoPath_) {
        return;
    }
    logoPath_ = path;
    const QPixmap pixmap(path);
    if (pixmap.isNull()) {
        logo_->clear();
    } else {
        logo_->setPixmap(pixmap.scaledToHeight(kSmallLogoHeight, Qt::SmoothTransformation));
    }
}

DefaultAppBar* defaultAppBar(bool showName, QWidget* parent) {
    return new DefaultAppBar(showName, parent);
}

}  // namespace qlx::ui
