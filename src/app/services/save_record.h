// The save step of a recording: the file dialog and the CSV file written safely.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "app_services.h"
#include "checked_save.h"
#include "csv_export.h"
#include "sample_rows.h"

class QWidget;

namespace qlx::ui {

inline const QString kSaveDialogTitle =
    QStringLiteral("Por favor, selecione ou crie um arquivo de saída:");
inline const QString kProposedRecordName = QStringLiteral("Registro_Gráfico.csv");

void fileDialogPathChooserFor(QWidget* parent, const SaveDialog& dialog,
                              std::function<void(const QString&)> onChosen);

// The question before a save replaces the file `target`, which the save would replace `what`
// ("pelo registro"): "Substituir" or back to the dialog.
Question overwriteQuestion(const QString& target, const QString& what);

// `chosenPath` with "." + extension appended unless it ends with exactly that.
QString pathWithExtension(const QString& chosenPath, const QString& extension);

// The save-file dialog: non-modal, so the window goes on while it is open. Cancelling it calls
// `onChosen` with an empty path.
void fileDialogPathChooser(QWidget* parent, std::function<void(const QString&)> onChosen);

// The save-file dialog of the history of the board `serial`, exported at `now` (its local date
// in the name): "Historico_<serial>_<yyyyMMdd>.csv".
SaveDialog historyExportDialog(const QString& serial, const QDateTime& now, const QTimeZone& zone);

// The save-file dialog of the report of the board `serial`, made at `now`:
// "Relatorio_<serial>_<yyyyMMdd-HHmmss>.pdf", so that each report is a new file.
SaveDialog reportSaveDialog(const QString& serial, const QDateTime& now, const QTimeZone& zone);

// Writes `table` as CSV to `chosenPath` (".csv" appended when missing) with saveWholeFile, so a
// failed write leaves an existing file intact. A failure is reported on the console and, in
// words for the user (saveFailureReason), in `reason`. Returns whether the file was written.
bool writeChartRecord(const QString& chosenPath, const SampleRows& table,
                      QString* reason = nullptr);

}  // namespace qlx::ui
