// Tool tips that show text from a board, a file or a user as it is.
#include "plain_tool_tip.h"

#include <QTextDocument>

#include "display_text.h"

namespace qlx::ui {

QString plainToolTip(const QString& text) {
    const QString shown = displayText(text, LineBreaks::kept);
    // A tool tip has no plain-text setting: Qt guesses, so a text it would read as markup is
    // given as the markup of its own characters.
    return Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown) : shown;
}

}  // namespace qlx::ui
