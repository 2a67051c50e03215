// A question about several things at once: a table of them above the answer buttons.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace qlx::ui {

// A question about several things at once, each a row of a table, answered with one button.
struct ListQuestion {
    QString title;
    QString text;
    QStringList columns;
    QList<QStringList> rows;
    QStringList buttons;
    int defaultButton = 0;
    int escapeButton = -1;  // what Esc and the box's own close stand for; -1: the last button
};

// Puts `question` to the user in a box that locks the window and calls `answered` once with
// the index of the chosen button.
using ListQuestionAsker = std::function<void(QWidget* parent, const ListQuestion& question,
                                             std::function<void(int button)> answered)>;

inline const QString kListQuestionBoxName = QStringLiteral("listQuestionBox");

// Puts `question` to the user in a box over `parent`'s window, with one table row per entry of
// `question.rows`; the window is locked until it is answered.
void listQuestionAsker(QWidget* parent, const ListQuestion& question,
                       std::function<void(int button)> answered);

}  // namespace qlx::ui
