// The history of the connected board: its writes newest first, read a page at a time off the
// window's thread as the user scrolls, exported as CSV, and a past configuration "as found"
// written back.
#pragma once

#include <QDialog>
#include <QList>

#include "app_services.h"
#include "config_profile.h"
#include "history.h"
#include "history_service.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace qlx::ui {

struct HistoryPage;  // history_page.h

class HistoryDialog : public QDialog {
    Q_OBJECT
  public:
    HistoryDialog(HistoryService& history, QString serialNumber, DialogPathChooser chooseCsvPath,
                  QWidget* parent = nullptr);

    // Reads this board's entries again, from the newest.
    void reload();
    // A page is being read.
    [[nodiscard]] bool loading() const { return loading_; }
    // The writes shown; the buttons act on these.
    [[nodiscard]] qsizetype loadedWrites() const { return writes_.size(); }
    [[nodiscard]] QTableWidget* table() const { return table_; }
    // The configuration the selected row's write found on the board, as the profile that
    // writes it back; nullopt when none is selected or it cannot be written back.
    [[nodiscard]] std::optional<ConfigProfile> selectedAsFound() const;
    // The time of the selected row's write; invalid when none is selected.
    [[nodiscard]] QDateTime selectedWriteTime() const;

  signals:
    // "Restaurar como encontrado" was pressed with this profile, found on the board at `foundAt`
    // (the selected write's time, UTC).
    void restoreRequested(const qlx::ConfigProfile& profile, const QDateTime& foundAt);

  private:
    // Asks for the page after the writes shown.
    void loadPage();
    // The chain's state of the whole local file, read on the history's reader thread.
    void readChain();
    void showPage(HistoryPage page);
    // Adds one table row of `cells`, its items pointing at write `write` (-1: a check's row).
    void addRow(const QStringList& cells, int write, const QString& toolTip = {});
    // The next page, once the table is scrolled near its end.
    void loadMoreNearTheEnd();
    void updateStatus();
    void exportCsv();
    void updateButtons();

    HistoryService& service_;
    history::History& history_;
    QString serialNumber_;
    DialogPathChooser chooseCsvPath_;
    QList<history::StoredWrite> writes_;
    qsizetype checksShown_ = 0;
    QDateTime checksFrom_;  // where the checks shown end; invalid: none shown yet
    bool loading_ = false;
    bool more_ = false;
    QString problem_;
    qint64 waiting_ = -1;  // entries waiting for the server, once counted
    // Counts the reloads, so a page asked for before one is left out.
    int generation_ = 0;
    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* chain_ = nullptr;  // "Cadeia do histórico: íntegra", or its first break
    QPushButton* exportButton_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
};

}  // namespace qlx::ui
