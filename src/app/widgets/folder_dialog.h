// The folder dialog: where several records are saved at once.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qlx::ui {

inline const QString kFolderDialogTitle =
    QStringLiteral("Por favor, selecione a pasta onde salvar os registros:");

// Asks for a folder over `parent`'s window, which stays locked while the dialog is open.
// Cancelling it calls `onChosen` with an empty path.
void folderDialogChooser(QWidget* parent, std::function<void(const QString&)> onChosen);

}  // namespace qlx::ui
