// What every file and folder dialog of the tool shares: where it lives and how it answers.
#pragma once

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace qlx::ui {

// A dialog parented to `parent`'s window, not to a page: a page replaced meanwhile must not take
// it along. It deletes itself when closed.
QFileDialog* newFileDialog(QWidget* parent, const QString& title);

// Shows the dialog without blocking and gives it the keyboard (asked for from another box, it
// must take what the user types); calls `onChosen` once, with the chosen path or with an empty
// text when the dialog was cancelled.
void showFileDialog(QFileDialog* dialog, std::function<void(const QString&)> onChosen);

}  // namespace qlx::ui
