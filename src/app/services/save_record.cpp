// The save step of a recording: the file dialog and the CSV file written safely.
#include "save_record.h"

#include <QFileDialog>

#include "console.h"

namespace qlx::ui {

void fileDialogPathChooser(QWidget* parent, std::function<void(const QString&)> onChosen) {
    fileDialogChooser(parent, QStringLiteral("csv (*.csv)"), kProposedRecordName,
                      std::move(onChosen));
}

void pdfDialogPathChooser(QWidget* parent, std::function<void(const QString&)> onChosen) {
    fileDialogChooser(parent, QStringLiteral("pdf (*.pdf)"), QStringLiteral("Relatório.pdf"),
                      std::move(onChosen));
}

void fileDialogChooser(QWidget* parent, const QString& filter, const QString& proposedName,
                       std::function<void(const QString&)> onChosen) {
    // Parented to the window, not to a page: a page replaced meanwhile must not take the dialog.
    auto* dialog =
        new QFileDialog(parent != nullptr ? parent->window() : nullptr, kSaveDialogTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->selectFile(proposedName);
    // The dialog would check the name before its ending is added; the save step asks about the
    // real file instead.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // Non-modal: the polling and the record button stay usable while the dialog is open.
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, onChosen = std::move(onChosen)](int result) {
            onChosen(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
        });
    dialog->show();
    // Asked for from another box (the closing question), the dialog must take the keyboard, or
    // what the user types goes to the main window.
    dialog->raise();
    dialog->activateWindow();
}

bool writeChartRecord(const QString& chosenPath, const CsvTable& table, QString* reason) {
    const QString path = csvPathFor(chosenPath);
    const std::optional<SaveFailure> failure = saveWholeFile(path, csvText(table));
    if (!failure) {
        return true;
    }
    consoleLine(QStringLiteral("Failed to save the record to ") + path + QStringLiteral(": ") +
                failure->systemError);
    if (reason != nullptr) {
        *reason = failure->reason();
    }
    return false;
}

}  // namespace qlx::ui
