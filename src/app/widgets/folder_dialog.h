// The folder dialog: where several records are saved at once.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qlx::ui {

// Asks for a folder and calls `onChosen` once: with its path, or with an empty text when the
// question was cancelled. It must not block.
using FolderChooser =
    std::function<void(QWidget* parent, std::function<void(const QString&)> onChosen)>;

inline const QString kFolderDialogTitle =
    QStringLiteral("Por favor, selecione a pasta onde salvar os registros:");

// Asks for a folder over `parent`'s window, which stays locked while the dialog is open.
// Cancelling it calls `onChosen` with an empty path.
void folderDialogChooser(QWidget* parent, std::function<void(const QString&)> onChosen);

}  // namespace qlx::ui
