#include "save_record.h"

#include <QFileDialog>
#include <QSaveFile>

#include "console.h"

namespace qlx::ui {

void fileDialogPathChooser(QWidget* parent, std::function<void(const QString&)> onChosen) {
    // Parented to the window, not to a page: a page replaced meanwhile must not take the dialog.
    auto* dialog =
        new QFileDialog(parent != nullptr ? parent->window() : nullptr, kSaveDialogTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("csv (*.csv)"));
    dialog->selectFile(kProposedRecordName);
    // Non-modal: the polling and the record button stay usable while the dialog is open.
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [onChosen = std::move(onChosen)](const QString& path) {
                         if (!path.isEmpty()) {
                             onChosen(path);
                         }
                     });
    dialog->show();
}

void saveChartRecord(CsvTable table, const SavePathChooser& choosePath, QWidget* parent) {
    if (!choosePath) {
        return;
    }
    choosePath(parent,
               [table = std::move(table)](const QString& path) { writeChartRecord(path, table); });
}

bool writeChartRecord(const QString& chosenPath, const CsvTable& table) {
    const QString path = csvPathFor(chosenPath);
    QSaveFile file(path);
    const QByteArray bytes = csvText(table);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    consoleLine(QStringLiteral("Failed to save the record to ") + path + QStringLiteral(": ") +
                file.errorString());
    return false;
}

}  // namespace qlx::ui
