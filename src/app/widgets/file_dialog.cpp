// What every file and folder dialog of the tool shares.
#include "file_dialog.h"

#include <QFileDialog>

namespace qlx::ui {

QFileDialog* newFileDialog(QWidget* parent, const QString& title) {
    // Without a parent the dialog becomes a top-level window of its own.
    auto* dialog = new QFileDialog(parent != nullptr ? parent->window() : nullptr, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

void showFileDialog(QFileDialog* dialog, std::function<void(const QString&)> onChosen) {
    // finished comes for acceptance and cancelling alike, so one connection gives both answers.
    // value(0) yields an empty text if no file is selected.
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, onChosen = std::move(onChosen)](int result) {
            onChosen(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
        });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace qlx::ui
