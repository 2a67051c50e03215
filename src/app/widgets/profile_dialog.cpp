// The file dialogs of the profile buttons.
#include "profile_dialog.h"

#include <QFileDialog>

namespace qlx::ui {

void profileFileDialog(QWidget* parent, bool forSaving,
                       std::function<void(const QString&)> onChosen) {
    auto* dialog = new QFileDialog(parent != nullptr ? parent->window() : nullptr,
                                   forSaving ? kSaveProfileTitle : kOpenProfileTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(kProfileFilter);
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, onChosen = std::move(onChosen)](int result) {
            onChosen(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
        });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace qlx::ui
