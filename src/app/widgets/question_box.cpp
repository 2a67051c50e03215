// Questions put to the user in a message box that keeps the window usable.
#include "question_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "display_text.h"

namespace qlx::ui {

// Gives button labels their Alt keys and asks a question in a message box that answers through a
// callback. messageBoxAsker() passes the labels through withAccessKeys(), which keeps their number
// and order, so a button's place in the list is its index in the question. When the box finishes,
// the clicked button is looked up in that list and its place goes to `answered`.
QStringList withAccessKeys(const QStringList& labels) {
    QString taken;
    // Letters marked by hand are collected first, so that an earlier label cannot claim one:
    // "Salvar" before "&Sair" becomes "S&alvar".
    for (const QString& label : labels) {
        const qsizetype marker = label.indexOf(QLatin1Char('&'));
        if (marker >= 0 && marker + 1 < label.size()) {
            taken += label.at(marker + 1).toLower();
        }
    }
    QStringList keyed;
    for (const QString& label : labels) {
        if (label.contains(QLatin1Char('&'))) {
            keyed.append(label);
            continue;
        }
        QString withKey = label;
        for (qsizetype index = 0; index < label.size(); ++index) {
            const QChar letter = label.at(index).toLower();
            // "Salvar" and "Sair" become "&Salvar" and "S&air". A label whose letters are all
            // taken stays without a key.
            if (letter.isLetter() && !taken.contains(letter)) {
                taken += letter;
                withKey.insert(index, QLatin1Char('&'));
                break;
            }
        }
        keyed.append(withKey);
    }
    return keyed;
}

void messageBoxAsker(QWidget* parent, const Question& question,
                     std::function<void(int button)> answered) {
    auto* box =
        new QMessageBox(question.warning ? QMessageBox::Warning : QMessageBox::Question,
                        displayText(question.title), displayText(question.text, LineBreaks::kept),
                        QMessageBox::NoButton, parent != nullptr ? parent->window() : nullptr);
    box->setTextFormat(Qt::PlainText);  // file names and the system's own error texts
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(question.locksWindow ? Qt::WindowModal : Qt::NonModal);
    QList<QAbstractButton*> buttons;
    for (const QString& text : withAccessKeys(question.buttons)) {
        buttons.append(box->addButton(text, QMessageBox::ActionRole));
    }
    const int escape =
        question.escapeButton >= 0 ? question.escapeButton : static_cast<int>(buttons.size()) - 1;
    if (auto* defaultButton = qobject_cast<QPushButton*>(buttons.value(question.defaultButton))) {
        box->setDefaultButton(defaultButton);
    }
    // Qt finds no escape button by itself among several ActionRole buttons, and Esc would then do
    // nothing.
    if (QAbstractButton* escapeButton = buttons.value(escape)) {
        box->setEscapeButton(escapeButton);
    }
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, buttons, escape, answered = std::move(answered)] {
                         // indexOf() gives -1 when no button of the list was clicked, and the
                         // escape index answers instead.
                         const auto chosen = buttons.indexOf(box->clickedButton());
                         answered(chosen >= 0 ? static_cast<int>(chosen) : escape);
                     });
    box->show();
    // A question asked as another window closes (the save dialog) must still get the keyboard,
    // or its keys go to the main window.
    box->raise();
    box->activateWindow();
}

}  // namespace qlx::ui
