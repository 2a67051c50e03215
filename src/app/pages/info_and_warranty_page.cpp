// The information tab and the warranty page it opens.
#include "info_and_warranty_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "default_app_bar.h"
#include "display_text.h"
#include "fitted_widgets.h"
#include "maker_contact.h"
#include "shared_styles.h"
#include "warranty_text.h"

namespace qlx::ui {

namespace {

// Builds two pages, an information tab and the warranty terms, and keeps both in step with the
// light or dark theme. Each constructor lays out its widgets once and ends by calling its painting
// method, applyTheme or writeText, which looks up the colours anew. A theme event reaches
// changeEvent, which runs the same method again, while applyingTheme_ blocks re-entry. Widths
// depend on the window or the page, so they are set in resizeEvent and not in the constructors.
// Neither page navigates by itself: they emit warrantyRequested or backRequested and leave the
// rest to the listener.
constexpr int kLogoHeight = 70;
constexpr int kContactPixelSize = 18;
constexpr int kCreditsPixelSize = 12;
constexpr int kIconSize = 24;
constexpr int kGap = 10;
constexpr int kContactGap = 48;
// Both pages use this share, but of different widths: the information column measures the window,
// the warranty text its own page.
constexpr double kColumnWidthFraction = 0.95;

// One icon-and-text pair of the contact row. The two bare pointers refer to string literals, which
// live as long as the program.
struct ContactItem {
    const char* icon;
    QString value;
    const char* objectName;
};

// changeEvent also receives font, language and enabled changes; this filter keeps those from
// causing a needless repaint.
bool isThemeEvent(const QEvent* event) {
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange ||
           event->type() == QEvent::ApplicationPaletteChange;
}

// Worked out at each call and not cached, so a repaint after a theme event gets the new colour.
QColor textColour() { return isDarkMode() ? QColor(Qt::white) : QColor(Qt::black); }

// The smaller of 95% of the window and the page's full width, so the column cannot outgrow a page
// narrower than its window. In a 1000 px window that gives 950 for a 1000 px page, but 900 for a
// 900 px page.
int columnWidth(const QWidget* page) {
    return std::min(static_cast<int>(kColumnWidthFraction * page->window()->width()),
                    page->width());
}

}  // namespace

MenuParteInformacoesGarantia::MenuParteInformacoesGarantia(QWidget* parent) : QWidget(parent) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(content);
    // Equal stretches on both sides keep the fixed-width column in the middle.
    centring->addStretch(1);
    centring->addWidget(column_);
    centring->addStretch(1);

    auto* items = new QVBoxLayout(column_);
    items->setContentsMargins(0, kGap, 0, kGap);
    items->setSpacing(kGap);

    logo_ = new QLabel(column_);
    logo_->setObjectName(QStringLiteral("fullLogo"));
    logo_->setTextFormat(Qt::PlainText);
    logo_->setFixedHeight(kLogoHeight);
    logo_->setAlignment(Qt::AlignCenter);
    items->addWidget(logo_, 0, Qt::AlignHCenter);

    auto* contacts = new QHBoxLayout;
    contacts->setSpacing(4);
    const MakerContact& maker = makerContact();
    const ContactItem contactItems[] = {
        {"icons/phone.svg", maker.telephone, "contactTelephone"},
        {"icons/email.svg", maker.email, "contactEmail"},
        {"icons/language.svg", maker.webAddress, "contactWeb"},
    };
    bool first = true;
    for (const ContactItem& item : contactItems) {
        // The wide gap goes before each item except the first, so three items get two gaps of 48
        // px and none at the row's ends.
        if (!first) {
            contacts->addSpacing(kContactGap);
        }
        first = false;
        auto* icon = new QLabel(column_);
        // The label remembers which icon it shows, so applyTheme can redraw it in another colour
        // without the contact table, which is local to this constructor.
        icon->setProperty("iconPath", QString::fromLatin1(item.icon));
        icon->setTextFormat(Qt::PlainText);
        icons_.append(icon);
        contacts->addWidget(icon);
        // The leading space sets the text off from its icon and is part of the label's text, so
        // that text is not equal to the bare contact value.
        auto* value = new QLabel(QStringLiteral(" ") + item.value, column_);
        value->setObjectName(QString::fromLatin1(item.objectName));
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont valueFont = value->font();
        valueFont.setPixelSize(kContactPixelSize);
        value->setFont(valueFont);
        contacts->addWidget(value);
    }
    items->addLayout(contacts);
    // The alignment can only be set once the row is in the column, because the layout looks the
    // row up among its own items.
    items->setAlignment(contacts, Qt::AlignHCenter);

    auto* warranty = new QPushButton(QStringLiteral("Garantia"), column_);
    warranty->setObjectName(QStringLiteral("warrantyButton"));
    warranty->setCursor(Qt::PointingHandCursor);
    warranty->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 4px;"
                       " padding: 8px 24px; font-size: %1px; color: palette(highlight);"
                       " background: transparent; }"
                       " QPushButton:pressed { background: palette(midlight); }")
            .arg(kContactPixelSize));
    connect(warranty, &QPushButton::clicked, this,
            &MenuParteInformacoesGarantia::warrantyRequested);
    items->addWidget(warranty, 0, Qt::AlignHCenter);

    auto* credits = new QLabel(
        QStringLiteral("Gráficos desenhados com Qt Charts, componente de gráficos da The Qt "
                       "Company."),
        column_);
    credits->setObjectName(QStringLiteral("credits"));
    credits->setTextFormat(Qt::PlainText);
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignCenter);
    QFont creditsFont = credits->font();
    creditsFont.setPixelSize(kCreditsPixelSize);
    credits->setFont(creditsFont);
    items->addWidget(credits);

    diagnosticLog_ = new QLabel(column_);
    diagnosticLog_->setObjectName(QStringLiteral("diagnosticLog"));
    diagnosticLog_->setTextFormat(Qt::PlainText);
    diagnosticLog_->setWordWrap(true);
    diagnosticLog_->setAlignment(Qt::AlignCenter);
    // Selectable by mouse and keyboard, so the path can be copied instead of retyped.
    diagnosticLog_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                            Qt::TextSelectableByKeyboard);
    diagnosticLog_->setFont(creditsFont);
    diagnosticLog_->hide();
    items->addWidget(diagnosticLog_);
    items->addStretch(1);

    // Needs logo_ and the filled icons_ list, so it comes after all the widgets are made; until
    // here the logo and icons are blank.
    applyTheme();
}

void MenuParteInformacoesGarantia::setDiagnosticLogPath(const QString& path) {
    diagnosticLog_->setText(displayText(QStringLiteral("Registro de diagnóstico: ") + path));
    // The test is on the path, not on the label's text, which holds the prefix even when the path
    // is empty.
    diagnosticLog_->setVisible(!path.isEmpty());
}

void MenuParteInformacoesGarantia::applyTheme() {
    // While this is set, a theme event that reaches the page during the repaint is dropped by
    // changeEvent instead of starting a second repaint inside the first.
    applyingTheme_ = true;
    const QPixmap logo(fullLogoPath());
    // A logo file that cannot be loaded gives a null pixmap, which is not scaled; the label is
    // then blank but keeps its 70 px, so nothing below it moves.
    logo_->setPixmap(logo.isNull() ? QPixmap()
                                   : logo.scaledToHeight(kLogoHeight, Qt::SmoothTransformation));
    logo_->setProperty("logoPath", fullLogoPath());
    for (QLabel* icon : std::as_const(icons_)) {
        icon->setPixmap(iconPixmap(icon->property("iconPath").toString(), kIconSize, textColour()));
    }
    applyingTheme_ = false;
}

void MenuParteInformacoesGarantia::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isThemeEvent(event) && !applyingTheme_) {
        applyTheme();
    }
}

void MenuParteInformacoesGarantia::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Runs at each resize of the page, the first one included, so the constructor needs no width
    // for the column.
    column_->setFixedWidth(columnWidth(this));
}

PaginaDeGarantia::PaginaDeGarantia(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 0, 0);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(
        QIcon(iconPixmap(QStringLiteral("icons/arrow_back.svg"), kIconSize, textColour())));
    back->setIconSize(QSize(kIconSize, kIconSize));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("Voltar"));
    connect(back, &QToolButton::clicked, this, &PaginaDeGarantia::backRequested);
    bar->addWidget(back);
    // The stretch factor 1 hands the app bar all the width the back button leaves.
    bar->addWidget(defaultAppBar(true, this), 1);
    page->addLayout(bar);

    // The platform's back actions close the page too.
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Escape)}) {
        // A shortcut works in its whole window by default, so the keys act even while the text
        // browser has the focus. Being a child of the page, it is destroyed with it.
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &PaginaDeGarantia::backRequested);
    }

    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("warrantyText"));
    text_->setFrameShape(QFrame::NoFrame);
    // Otherwise a click on a link would make the browser load its target in place of the warranty
    // text.
    text_->setOpenLinks(false);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    auto* body = new QHBoxLayout;
    body->addStretch(1);
    body->addWidget(text_);
    body->addStretch(1);
    page->addLayout(body, 1);
    // The first writing comes last because it needs text_ and finds the back button by its object
    // name.
    writeText();
}

void PaginaDeGarantia::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The text takes the keyboard, so Page Down and the arrows scroll it without a Tab first.
    text_->setFocus(Qt::OtherFocusReason);
}

// Writes the whole document again, since the text colour is passed in at writing time and a new
// theme needs another one. The back icon is redrawn for the same reason.
void PaginaDeGarantia::writeText() {
    applyingTheme_ = true;
    // Taken before the rewriting, which can move the view; on the first call it is simply 0.
    const int scrolled = text_->verticalScrollBar()->value();
    writeWarrantyText(*text_->document(), textColour());
    // The view's own cursor was pushed to the end by the writing; the reader starts at the top.
    text_->setTextCursor(QTextCursor(text_->document()));
    // Comes after the cursor is reset, as setting a cursor may scroll the view to it. A reader
    // halfway down thus keeps the place when the theme changes; the bar limits the value to its
    // range.
    text_->verticalScrollBar()->setValue(scrolled);
    // No member holds the button, so the name must match the one set in the constructor, or the
    // icon keeps its old colour.
    if (auto* back = findChild<QToolButton*>(QStringLiteral("backButton"))) {
        back->setIcon(
            QIcon(iconPixmap(QStringLiteral("icons/arrow_back.svg"), kIconSize, textColour())));
    }
    applyingTheme_ = false;
}

void PaginaDeGarantia::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isThemeEvent(event) && !applyingTheme_) {
        writeText();
    }
}

void PaginaDeGarantia::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Measured on the page itself: at 1000 px the text gets 950 and the two stretches 25 each.
    text_->setFixedWidth(static_cast<int>(kColumnWidthFraction * width()));
}

}  // namespace qlx::ui
