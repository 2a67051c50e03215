// The folder dialog: where several records are saved at once.
#include "folder_dialog.h"

#include <QFileDialog>

#include "file_dialog.h"

namespace qlx::ui {

void folderDialogChooser(QWidget* parent, std::function<void(const QString&)> onChosen) {
    QFileDialog* dialog = newFileDialog(parent, kFolderDialogTitle);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowModality(Qt::WindowModal);
    showFileDialog(dialog, std::move(onChosen));
}

}  // namespace qlx::ui
