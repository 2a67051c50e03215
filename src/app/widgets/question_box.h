// Questions put to the user in a message box that keeps the window usable.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace qlx::ui {

// A question or notice for the user, answered with one of its buttons.
struct Question {
    QString title;
    QString text;
    QStringList buttons;
    int defaultButton = 0;
    int escapeButton = -1;  // what Esc and the box's own close stand for; -1: the last button
    bool warning = false;
    bool locksWindow = false;
};

// Puts `question` to the user without blocking and calls `answered` once with the index of the
// chosen button.
using QuestionAsker = std::function<void(QWidget* parent, const Question& question,
                                         std::function<void(int button)> answered)>;

// `labels` with an Alt-letter key each ("Salvar" becomes "&Salvar"): the first letter of a label
// that no label before it took, case aside. A label that already has its "&" keeps it.
QStringList withAccessKeys(const QStringList& labels);

// Puts a question to the user in a message box over `parent`'s window; the window stays usable
// unless the question locks it.
void messageBoxAsker(QWidget* parent, const Question& question,
                     std::function<void(int button)> answered);

}  // namespace qlx::ui
