#pragma once

#include <QString>

#include "app_services.h"
#include "csv_export.h"

class QWidget;

namespace qlx::ui {

inline const QString kSaveDialogTitle =
    QStringLiteral("Por favor, selecione ou crie um arquivo de saída:");
inline const QString kProposedRecordName = QStringLiteral("Registro_Gráfico.csv");

// The save-file dialog: non-modal, so the window goes on while it is open.
void fileDialogPathChooser(QWidget* parent, std::function<void(const QString&)> onChosen);

// Asks for a file through `choosePath` and writes `table` there once a path is chosen. The
// table is held by value: a recording started while the question is open cannot change it.
void saveChartRecord(CsvTable table, const SavePathChooser& choosePath, QWidget* parent);

// Writes `table` as CSV to `chosenPath` (".csv" appended when missing) through a temporary file
// renamed over the target, so a failed write leaves an existing file intact. A failure is
// reported on the console. Returns whether the file was written.
bool writeChartRecord(const QString& chosenPath, const CsvTable& table);

}  // namespace qlx::ui
