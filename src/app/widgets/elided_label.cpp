// A one-line label that shortens its text with "…" when narrow.
#include "elided_label.h"

#include <QEvent>
#include <QFontMetrics>

#include "display_text.h"
#include "plain_tool_tip.h"

namespace qlx::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

// fullText_ keeps the whole text while the label's own text() may be the shortened one. The
// explicit elide() is needed because a new text need not bring a resize.
void ElidedLabel::setFullText(const QString& text) {
    fullText_ = displayText(text);
    setToolTip(plainToolTip(fullText_));
    updateGeometry();
    elide();
}

// Measured from the whole text: measuring the shortened one would keep a narrowed label from
// asking for its width back.
QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(fullText_) + 2, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("[…]")), metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
    }
}

// Always cuts from fullText_, so a widened label regains its lost letters.
void ElidedLabel::elide() { setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, width())); }

}  // namespace qlx::ui
