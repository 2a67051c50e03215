// The save step of a recording: the file dialog and the CSV file written safely.
#include "save_record.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>

#include "console.h"

namespace qlx::ui {

namespace {

bool isSystemError(const QString& systemError, std::initializer_list<int> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](int code) {
        return systemError.contains(qt_error_string(code), Qt::CaseInsensitive);
    });
}

}  // namespace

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
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, onChosen = std::move(onChosen)](int result) {
            onChosen(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
        });
    dialog->show();
}

bool writeChartRecord(const QString& chosenPath, const CsvTable& table, QString* reason) {
    const QString path = csvPathFor(chosenPath);
    QSaveFile file(path);
    const QByteArray bytes = csvText(table);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    const QString systemError = file.errorString();
    consoleLine(QStringLiteral("Failed to save the record to ") + path + QStringLiteral(": ") +
                systemError);
    if (reason != nullptr) {
        *reason = saveFailureReason(path, systemError);
    }
    return false;
}

QString saveFailureReason(const QString& path, const QString& systemError) {
    const QFileInfo target(path);
    if (target.isDir()) {
        return QStringLiteral("o caminho escolhido é uma pasta");
    }
    if (!target.absoluteDir().exists()) {
        return QStringLiteral("a pasta não existe mais");
    }
#ifdef EDQUOT
    if (isSystemError(systemError, {ENOSPC, EDQUOT})) {
#else
    if (isSystemError(systemError, {ENOSPC})) {
#endif
        return QStringLiteral("não há espaço livre no disco");
    }
    if (isSystemError(systemError, {EACCES, EPERM, EROFS})) {
        return QStringLiteral("sem permissão para gravar nesse local");
    }
    return QStringLiteral("erro de gravação (%1)").arg(systemError);
}

}  // namespace qlx::ui
