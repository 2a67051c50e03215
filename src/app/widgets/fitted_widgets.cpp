// Texts and images scaled to fill their box.
#include "fitted_widgets.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>

#include "display_text.h"
#include "shared_styles.h"

namespace qlx::ui {

namespace {

// The text is measured and laid out at this one size, and the painter then scales it to the box,
// so no search for a fitting font size is needed.
constexpr qreal kReferencePixelSize = 100.0;

}  // namespace

FittedText::FittedText(const QString& text, QWidget* parent)
    : QWidget(parent), text_(displayText(text)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FittedText::setText(const QString& text) {
    const QString shown = displayText(text);
    // Compares the text as displayed, so an input that displayText() turns into the same result
    // causes no repaint.
    if (shown == text_) {
        return;
    }
    text_ = shown;
    update();
}

void FittedText::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void FittedText::setBold(bool bold) {
    bold_ = bold;
    update();
}

void FittedText::paintEvent(QPaintEvent* /*event*/) {
    if (text_.isEmpty() || width() <= 0 || height() <= 0) {
        return;
    }
    QFont font = this->font();
    font.setPixelSize(static_cast<int>(kReferencePixelSize));
    font.setBold(bold_);
    const QFontMetricsF metrics(font);
    const QRectF bounds(0, 0, metrics.horizontalAdvance(text_), metrics.height());
    if (bounds.width() <= 0 || bounds.height() <= 0) {
        return;
    }
    // The tighter side decides. A text measuring 400 by 120 in a box of 200 by 90 gives min(0.5,
    // 0.75) = 0.5: it is drawn 200 by 60, moved down by (90 - 60) / 2 = 15.
    const qreal scale = std::min(width() / bounds.width(), height() / bounds.height());

    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText));
    painter.setFont(font);
    // Left-aligned and vertically centred, like a scaled text in a box aligned to the start.
    painter.translate(0, (height() - bounds.height() * scale) / 2.0);
    // Must follow the translation, whose offset is in widget pixels; scaling first would scale the
    // offset too.
    painter.scale(scale, scale);
    painter.drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter, text_);
}

FittedImage::FittedImage(const QString& path, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setPath(path);
}

void FittedImage::setPath(const QString& path) {
    // The same path is read again only while no picture is loaded, so setting it once more retries
    // a failed load.
    if (path == path_ && !pixmap_.isNull()) {
        return;
    }
    path_ = path;
    pixmap_ = QPixmap(path);
    update();
}

void FittedImage::setPreferredHeight(int height) {
    if (height == preferredHeight_) {
        return;
    }
    preferredHeight_ = height;
    updateGeometry();
}

QSize FittedImage::sizeHint() const {
    // A negative height means no wish, while 0 is a real one. The width of 0 asks for nothing
    // across; the expanding policy still lets the box grow.
    return preferredHeight_ < 0 ? QWidget::sizeHint() : QSize(0, preferredHeight_);
}

void FittedImage::paintEvent(QPaintEvent* /*event*/) {
    if (pixmap_.isNull()) {
        return;
    }
    // A 200 by 100 picture in a 100 by 100 box becomes 100 by 50 and starts 25 pixels down.
    const QSize fitted = pixmap_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap_);
}

// A missing or invalid file yields a fully transparent pixmap of the requested size, never a null
// one.
QPixmap iconPixmap(const QString& assetRelativePath, int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const QString path = assetPath(assetRelativePath);
    if (!QFileInfo::exists(path)) {
        return pixmap;
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return pixmap;
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // SourceIn keeps the opacity already drawn and replaces the colour: the fill shows only where
    // the icon has pixels, and its smoothed edges stay partly transparent. It must therefore come
    // after the rendering.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

}  // namespace qlx::ui
