// The file dialogs of the profile buttons.
#include "profile_dialog.h"

#include <QFileDialog>

#include "file_dialog.h"

namespace qlx::ui {

// Sets up one dialog for both directions: saving accepts a name that does not exist yet, opening
// only an existing file. Every setting is made before showFileDialog() gets the dialog, and
// `onChosen` is moved away there.
void profileFileDialog(QWidget* parent, bool forSaving,
                       std::function<void(const QString&)> onChosen) {
    QFileDialog* dialog = newFileDialog(parent, forSaving ? kSaveProfileTitle : kOpenProfileTitle);
    dialog->setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(kProfileFilter);
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setWindowModality(Qt::WindowModal);
    showFileDialog(dialog, std::move(onChosen));
}

}  // namespace qlx::ui
