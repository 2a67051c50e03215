// The save step of a recording: the file dialog and the CSV file written safely.
#include "save_record.h"

#include <QFileDialog>

#include "console.h"
#include "display_text.h"
#include "file_dialog.h"
#include "proposed_file_name.h"

namespace qlx::ui {

// Turns `dialogTexts` into a save dialog and hands it, together with `onChosen`, to
// showFileDialog. This step only collects a name: nothing here writes a file or adds the extension
// to what was typed.
void fileDialogPathChooserFor(QWidget* parent, const SaveDialog& dialogTexts,
                              std::function<void(const QString&)> onChosen) {
    QFileDialog* dialog = newFileDialog(parent, dialogTexts.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which a new recording needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    // Both places take the one argument: "csv" gives "csv (*.csv)".
    dialog->setNameFilter(QStringLiteral("%1 (*.%1)").arg(dialogTexts.extension));
    dialog->selectFile(dialogTexts.proposedName);
    // The dialog would check the name before the extension is added; the save step asks about
    // the real file instead.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // Non-modal: the polling and the record button stay usable while the dialog is open.
    dialog->setWindowModality(Qt::NonModal);
    showFileDialog(dialog, std::move(onChosen));
}

void fileDialogPathChooser(QWidget* parent, std::function<void(const QString&)> onChosen) {
    fileDialogPathChooserFor(
        parent, SaveDialog{kSaveDialogTitle, kProposedRecordName, QStringLiteral("csv")},
        std::move(onChosen));
}

SaveDialog historyExportDialog(const QString& serial, const QDateTime& now, const QTimeZone& zone) {
    return SaveDialog{
        QStringLiteral("Exportar o histórico da placa %1 (CSV)").arg(displayText(serial)),
        historyExportName(serial, now, zone), QStringLiteral("csv")};
}

SaveDialog reportSaveDialog(const QString& serial, const QDateTime& now, const QTimeZone& zone) {
    return SaveDialog{
        QStringLiteral("Salvar o relatório da placa %1 (PDF)").arg(displayText(serial)),
        reportFileName(serial, now, zone), QStringLiteral("pdf")};
}

// Builds the question only; the caller asks it. Enter and Esc both stand for button 1, "Voltar",
// so the file is replaced only when button 0 is picked on purpose.
Question overwriteQuestion(const QString& target, const QString& what) {
    Question overwrite;
    overwrite.title = QStringLiteral("Substituir arquivo");
    // The two-argument arg() fills both places in one pass, so a "%2" inside the file name is left
    // as it is.
    overwrite.text = QStringLiteral(
                         "O arquivo\n%1\njá existe.\n\n"
                         "Deseja substituí-lo %2? O conteúdo atual será perdido.")
                         .arg(target, what);
    overwrite.buttons = {QStringLiteral("Substituir"), QStringLiteral("Voltar")};
    overwrite.defaultButton = 1;
    overwrite.escapeButton = 1;
    overwrite.warning = true;
    return overwrite;
}

// The comparison is case-sensitive: with "csv", "a" becomes "a.csv", "a.csv" stays, and "a.CSV"
// becomes "a.CSV.csv". An empty path would become ".csv", so a cancelled dialog has to be handled
// before this call.
QString pathWithExtension(const QString& chosenPath, const QString& extension) {
    const QString suffix = QLatin1Char('.') + extension;
    return chosenPath.endsWith(suffix, Qt::CaseSensitive) ? chosenPath : chosenPath + suffix;
}

bool writeChartRecord(const QString& chosenPath, const SampleRows& table, QString* reason) {
    const QString path = csvPathFor(chosenPath);
    // An empty optional means success; a value carries both wordings of the failure.
    const std::optional<SaveFailure> failure = saveWholeFile(path, csvText(table));
    if (!failure) {
        return true;
    }
    consoleLine(QStringLiteral("Failed to save the record to ") + path + QStringLiteral(": ") +
                failure->systemError);
    // `reason` is written only on failure, so callers must go by the returned bool and not by the
    // text.
    if (reason != nullptr) {
        *reason = failure->reason();
    }
    return false;
}

}  // namespace qlx::ui
