// The save step of a recording: the file dialog and the CSV file written safely.
#pragma once

#include <QString>

#include "app_services.h"
#include "checked_save.h"
#include "csv_export.h"

class QWidget;

namespace qlx::ui {

inline const QString kSaveDialogTitle =
    QStringLiteral("Por favor, selecione ou crie um arquivo de saída:");
inline const QString kProposedRecordName = QStringLiteral("Registro_Gráfico.csv");

// The save-file dialog: non-modal, so the window goes on while it is open. Cancelling it calls
// `onChosen` with an empty path.
void fileDialogPathChooser(QWidget* parent, std::function<void(const QString&)> onChosen);

// The same dialog for a file of another kind: `filter` as "pdf (*.pdf)", `proposedName` first.
void fileDialogChooser(QWidget* parent, const QString& filter, const QString& proposedName,
                       std::function<void(const QString&)> onChosen);
// The save-file dialog for a board's report.
void pdfDialogPathChooser(QWidget* parent, std::function<void(const QString&)> onChosen);

// Writes `table` as CSV to `chosenPath` (".csv" appended when missing) with saveWholeFile, so a
// failed write leaves an existing file intact. A failure is reported on the console and, in
// words for the user (saveFailureReason), in `reason`. Returns whether the file was written.
bool writeChartRecord(const QString& chosenPath, const CsvTable& table, QString* reason = nullptr);

}  // namespace qlx::ui
