// A question about several things at once: a table of them above the answer buttons.
#include "list_question_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "display_text.h"
#include "question_box.h"

namespace qlx::ui {

// Builds a window-locking box from a ListQuestion (the text, the table, the buttons) and returns
// while it is still open. The answer comes later: a click stores its button's index in a shared
// integer and accepts the box, and the box's finished signal hands that integer to `answered`. The
// integer starts as the escape index, so Esc or the close button, which store nothing, report that
// one.
void listQuestionAsker(QWidget* parent, const ListQuestion& question,
                       std::function<void(int button)> answered) {
    auto* box = new QDialog(parent != nullptr ? parent->window() : nullptr);
    box->setObjectName(kListQuestionBoxName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(displayText(question.title));
    box->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(box);

    auto* text = new QLabel(displayText(question.text, LineBreaks::kept), box);
    text->setTextFormat(Qt::PlainText);  // file names
    text->setWordWrap(true);
    column->addWidget(text);

    auto* table = new QTableWidget(static_cast<int>(question.rows.size()),
                                   static_cast<int>(question.columns.size()), box);
    table->setHorizontalHeaderLabels(question.columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < question.rows.size(); ++row) {
        const QStringList& cells = question.rows[row];
        // A row need not match the headings: missing cells stay empty and surplus ones are
        // dropped, so of 5 cells under 3 columns the last two are not shown.
        for (int cell = 0; cell < cells.size() && cell < question.columns.size(); ++cell) {
            table->setItem(row, cell, new QTableWidgetItem(displayText(cells[cell])));
        }
    }
    column->addWidget(table);

    auto* buttonBox = new QDialogButtonBox(box);
    QList<QPushButton*> buttons;
    for (const QString& label : withAccessKeys(question.buttons)) {
        // An ActionRole button does not end the dialog by itself; the click handlers below do
        // that.
        buttons.append(buttonBox->addButton(label, QDialogButtonBox::ActionRole));
    }
    // value() gives null for an index outside the list, so such a defaultButton leaves the choice
    // of default to Qt.
    if (QPushButton* preferred = buttons.value(question.defaultButton)) {
        preferred->setDefault(true);
    }
    column->addWidget(buttonBox);

    // With three buttons, -1 becomes 2, the last one, while 1 stays 1.
    const int escape =
        question.escapeButton >= 0 ? question.escapeButton : static_cast<int>(buttons.size()) - 1;
    // One answer, whether a button was pressed or the box was closed.
    auto chosen = std::make_shared<int>(escape);
    for (int index = 0; index < buttons.size(); ++index) {
        QObject::connect(buttons[index], &QPushButton::clicked, box, [box, chosen, index] {
            *chosen = index;
            // accept() emits finished, so the index has to be stored before it.
            box->accept();
        });
    }
    QObject::connect(box, &QDialog::finished, box,
                     [chosen, answered = std::move(answered)] { answered(*chosen); });
    // The size hint may only enlarge the box: a hint of 700 by 300 opens at 700 by 420.
    box->resize(box->sizeHint().expandedTo(QSize(560, 420)));
    box->show();
}

}  // namespace qlx::ui
