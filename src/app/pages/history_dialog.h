// The history of the connected board: its writes newest first, exported as CSV, and a past
// configuration "as found" written back.
#pragma once

#include <QDialog>
#include <QList>

#include "app_services.h"
#include "config_profile.h"
#include "history.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace qlx::ui {

class HistoryDialog : public QDialog {
    Q_OBJECT
  public:
    HistoryDialog(history::History& history, QString serialNumber, SavePathChooser chooseCsvPath,
                  QWidget* parent = nullptr);

    // Reads this board's entries again.
    void reload();
    [[nodiscard]] QTableWidget* table() const { return table_; }
    // The configuration the selected row's write found on the board, as the profile that
    // writes it back; nullopt when none is selected or it cannot be written back.
    [[nodiscard]] std::optional<ConfigProfile> selectedAsFound() const;

  signals:
    // "Restaurar como encontrado" was pressed with this profile.
    void restoreRequested(const qlx::ConfigProfile& profile);

  private:
    void exportCsv();
    void updateButtons();

    history::History& history_;
    QString serialNumber_;
    SavePathChooser chooseCsvPath_;
    QList<history::StoredWrite> writes_;
    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
};

}  // namespace qlx::ui
