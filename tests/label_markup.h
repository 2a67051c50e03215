// Whether a label shows its text as markup, as QLabel itself decides it, for the label tests.
#pragma once

#include <QLabel>
#include <QTextDocument>

namespace qlx::ui {

// Rich text always is; Qt::AutoText (a label's default) is when the text looks like markup,
// which is how "<img src=p.png>" becomes an image and "<!--" hides the rest of a line.
inline bool showsMarkup(const QLabel* label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

}  // namespace qlx::ui
