// The file dialogs of the profile buttons.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qlx::ui {

inline const QString kProfileFilter = QStringLiteral("Perfil QLX-4200 (*.json)");
inline const QString kSaveProfileTitle = QStringLiteral("Salvar perfil");
inline const QString kOpenProfileTitle = QStringLiteral("Abrir perfil");

// Asks for a profile file to write (`forSaving`) or to read, without blocking, and calls
// `onChosen` once: with the path, or with an empty text when the question was cancelled.
using ProfilePathChooser = std::function<void(QWidget* parent, bool forSaving,
                                              std::function<void(const QString&)> onChosen)>;

// Qt's file dialog, filtered to profiles; a name typed without ".json" gets it.
void profileFileDialog(QWidget* parent, bool forSaving,
                       std::function<void(const QString&)> onChosen);

}  // namespace qlx::ui
