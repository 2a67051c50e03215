// The folder dialog: where several records are saved at once.
#include "folder_dialog.h"

#include <QFileDialog>

namespace qlx::ui {

void folderDialogChooser(QWidget* parent, std::function<void(const QString&)> onChosen) {
    auto* dialog =
        new QFileDialog(parent != nullptr ? parent->window() : nullptr, kFolderDialogTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, onChosen = std::move(onChosen)](int result) {
            onChosen(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
        });
    dialog->show();
}

}  // namespace qlx::ui
