// Shows the connected board's history, exports it and offers a past configuration back.
#include "history_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "as_found_profile.h"
#include "counted_text.h"
#include "csv_export.h"
#include "display_text.h"
#include "history_export.h"
#include "history_page.h"
#include "history_rows.h"
#include "history_texts.h"
#include "save_record.h"

namespace qlx::ui {

namespace {

// Lists a board's recorded writes and checks in a table that grows page by page as the user
// scrolls. reload starts over; loadPage asks the service for a page, showPage adds its rows, and
// loadMoreNearTheEnd decides whether to ask again. writes_ holds the writes loaded so far: its
// last entry marks where the next page starts, and the table's cells carry indexes into it, which
// is how a selected row leads back to its write. Every answer is checked against generation_, so
// what was asked before a reload is dropped. Restoring only emits a signal, and exporting reads
// the history afresh.
constexpr int kWriteRole = Qt::UserRole;

}  // namespace

HistoryDialog::HistoryDialog(HistoryService& history, QString serialNumber,
                             DialogPathChooser chooseCsvPath, QWidget* parent)
    : QDialog(parent),
      service_(history),
      history_(history.history()),
      serialNumber_(std::move(serialNumber)),
      chooseCsvPath_(std::move(chooseCsvPath)) {
    setObjectName(QStringLiteral("historyDialog"));
    setWindowTitle(QStringLiteral("Histórico da placa %1%2")
                       .arg(displayText(serialNumber_),
                            history_.simulatedBoard() ? QStringLiteral(" (simulada)") : QString()));
    auto* layout = new QVBoxLayout(this);
    // The eleven columns fix the order of the cells given to addRow; a column added or moved here
    // must change in both of showPage's row lists too.
    table_ = new QTableWidget(0, 11, this);
    table_->setObjectName(QStringLiteral("historyTable"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Hora"), QStringLiteral("Campo"), QStringLiteral("Antes"),
         QStringLiteral("Enviado"), QStringLiteral("Resultado"), QStringLiteral("Estação"),
         QStringLiteral("Usuário"), QStringLiteral("Ferramenta"), QStringLiteral("Operador"),
         QStringLiteral("OS"), QStringLiteral("Motivo")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With whole rows and a single selection, all selected cells belong to one row, so the first
    // of them is enough to find the write.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    layout->addWidget(table_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("historyStatus"));
    status_->setTextFormat(Qt::PlainText);  // the database's own words, a file's name
    status_->setWordWrap(true);
    layout->addWidget(status_);
    chain_ = new QLabel(this);
    chain_->setObjectName(QStringLiteral("historyChain"));
    chain_->setTextFormat(Qt::PlainText);  // names a station and the database's own words
    chain_->setWordWrap(true);
    layout->addWidget(chain_);

    auto* buttons = new QHBoxLayout;
    exportButton_ = new QPushButton(QStringLiteral("Exportar CSV…"), this);
    exportButton_->setObjectName(QStringLiteral("historyExportButton"));
    restoreButton_ = new QPushButton(QStringLiteral("Restaurar como encontrado"), this);
    restoreButton_->setObjectName(QStringLiteral("historyRestoreButton"));
    restoreButton_->setToolTip(QStringLiteral(
        "Grava de volta na placa a configuração que a gravação selecionada encontrou"));
    auto* closeButton = new QPushButton(QStringLiteral("Fechar"), this);
    buttons->addWidget(exportButton_);
    buttons->addWidget(restoreButton_);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(exportButton_, &QPushButton::clicked, this, &HistoryDialog::exportCsv);
    connect(restoreButton_, &QPushButton::clicked, this, [this] {
        // The profile is worked out again at the click, from the row selected at that moment; with
        // none, nothing is emitted.
        if (const std::optional<ConfigProfile> profile = selectedAsFound()) {
            emit restoreRequested(*profile, selectedWriteTime());
        }
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &HistoryDialog::updateButtons);
    QScrollBar* scrollBar = table_->verticalScrollBar();
    // The value changes when the user scrolls, the range when rows are added or the dialog is
    // resized. Both can bring the end of the table into view.
    connect(scrollBar, &QScrollBar::valueChanged, this, &HistoryDialog::loadMoreNearTheEnd);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &HistoryDialog::loadMoreNearTheEnd);
    resize(900, 420);
    // Last, because it writes to the table, the labels and the buttons made above.
    reload();
}

void HistoryDialog::reload() {
    // Raised before anything is asked, so answers still on their way carry the old number. A page
    // asked for in generation 1 is ignored once this makes it 2.
    ++generation_;
    // The empty list also makes loadPage start again from the newest write.
    writes_.clear();
    checksShown_ = 0;
    checksFrom_ = QDateTime();
    table_->setRowCount(0);
    more_ = false;
    problem_.clear();
    // -1 stands for a count that is not known; updateStatus mentions only counts above 0.
    waiting_ = -1;
    loadPage();
    readChain();
    if (history_.sendsToServer()) {
        // Read after the first page, so the page is not held for it.
        service_.read(
            this,
            [](LocalRead& local) {
                // A history that could not be opened gives the same -1 as a count not read yet, so
                // the status says nothing about it.
                return local.problem.isEmpty() ? local.database.waitingEntries() : qint64{-1};
            },
            [this, generation = generation_](qint64 waiting) {
                if (generation == generation_) {
                    waiting_ = waiting;
                    updateStatus();
                }
            });
    }
    // loadPage has set loading_ by now, so an empty table reads "Carregando…" and not that there
    // are no writes.
    updateStatus();
    updateButtons();
}

// The label ends in one of three ways: not checked, with the reason; intact; or the verdict's own
// text. The first function uses only what the read hands it and returns a finished text, so the
// dialog is touched only in the second.
void HistoryDialog::readChain() {
    chain_->setText(QStringLiteral("Cadeia do histórico: conferindo…"));
    // After the first page, so the page is not held for it: the whole file is read.
    service_.read(
        this,
        [](LocalRead& local) {
            if (!local.problem.isEmpty()) {
                return QStringLiteral("Cadeia do histórico: não conferida (%1)").arg(local.problem);
            }
            QList<history::ChainEntry> entries;
            const QString problem = local.database.chainEntries(entries);
            if (!problem.isEmpty()) {
                return QStringLiteral("Cadeia do histórico: não conferida (%1)").arg(problem);
            }
            const history::ChainVerdict verdict = history::verifyChain(std::move(entries));
            return verdict.intact() ? QStringLiteral("Cadeia do histórico: íntegra")
                                    : QStringLiteral("Cadeia do histórico: ") + verdict.text;
        },
        [this, generation = generation_](const QString& text) {
            if (generation == generation_) {
                chain_->setText(displayText(text));
            }
        });
}

void HistoryDialog::loadPage() {
    HistoryPageRequest request;
    request.serialNumber = serialNumber_;
    // The writes run from newest to oldest, so the last one loaded is the oldest shown and the
    // next page continues behind it. An empty uuid asks for the first page.
    request.olderThan = writes_.isEmpty() ? QString() : writes_.last().uuid;
    request.checksBefore = checksFrom_;
    request.sendsToServer = history_.sendsToServer();
    request.simulated = history_.simulatedBoard();
    // Set before the read starts, so scrolling meanwhile cannot ask for the same page twice;
    // showPage clears it.
    loading_ = true;
    service_.read(
        this, [request](LocalRead& local) { return readHistoryPage(local, request); },
        [this, generation = generation_](HistoryPage page) {
            // A stale answer must not clear loading_ either, since by then the flag belongs to the
            // read started by the newer reload.
            if (generation == generation_) {
                showPage(std::move(page));
            }
        });
}

void HistoryDialog::showPage(HistoryPage page) {
    loading_ = false;
    problem_ = page.problem;
    // A page that came with a problem ends the paging; otherwise the table would keep asking for
    // it.
    more_ = page.more && problem_.isEmpty();
    // Worked out before the page is appended, as afterwards the counts no longer tell whether this
    // was the first one.
    const bool first = writes_.isEmpty() && checksShown_ == 0;
    // Index of the page's first new write: with 50 already loaded, rows are added from index 50
    // on.
    const auto from = static_cast<int>(writes_.size());
    writes_.append(page.writes);
    checksShown_ += page.checks.size();
    // A page without a valid time leaves the earlier limit in place, so the next request does not
    // start the checks over.
    if (page.checksFrom.isValid()) {
        checksFrom_ = page.checksFrom;
    }
    // The page's checks among its writes, newest first.
    qsizetype nextCheck = 0;
    // Adds the checks that started at or after the given time and stops at the first older one;
    // nextCheck remembers the place between calls. With writes at 12:00 and 10:00 and checks at
    // 13:00, 11:00 and 9:00, the rows come out as 13:00, 12:00, 11:00, 10:00, 9:00. This relies on
    // both lists being newest first.
    const auto addChecksFrom = [this, &page, &nextCheck](const QDateTime& notBefore) {
        for (; nextCheck < page.checks.size(); ++nextCheck) {
            const CheckRow& c = page.checks.at(nextCheck);
            if (notBefore.isValid() && c.started < notBefore) {
                return;
            }
            // A check has no earlier value and no reason, so those cells are empty. The -1 ties
            // the row to no write, which keeps the restore button disabled on it.
            addRow(
                {history::shownTime(c.started), QStringLiteral("Verificação: ") + c.stage,
                 QString(), c.points, c.verdict, c.station, c.user, c.toolVersion,
                 history::notGivenOr(c.operatorName), history::notGivenOr(c.workOrder), QString()},
                -1);
        }
    };
    for (int w = from; w < writes_.size(); ++w) {
        const history::WriteRecord& r = writes_.at(w).record;
        addChecksFrom(r.time);
        const QString correction =
            r.checkUuid.isEmpty()
                ? QString()
                : QStringLiteral("Correção de offset da verificação %1").arg(r.checkUuid);
        // One row per field, all with the same index: a write of two fields gives two rows, and
        // selecting either one leads to the whole write.
        for (const history::FieldWrite& field : r.fields) {
            addRow({history::shownTime(r.time), history::fieldName(field.field), field.before.shown,
                    field.sent.shown, history::verdictText(field), r.station, r.user,
                    r.tool + QLatin1Char(' ') + r.toolVersion, history::notGivenOr(r.operatorName),
                    history::notGivenOr(r.workOrder), history::notGivenOr(r.reason)},
                   w, correction);
        }
    }
    // An invalid time lifts the limit, so the checks older than the page's last write are added
    // too, as are all of them on a page without writes.
    addChecksFrom(QDateTime());
    if (first) {
        table_->resizeColumnsToContents();  // once: the columns stay put while the user scrolls
    }
    updateStatus();
    updateButtons();
    table_->doItemsLayout();  // the scroll bar's range as it is with this page
    loadMoreNearTheEnd();     // a page that does not fill the table asks for the next
}

// Appends one row at the end, its cells in the header's order. `write` is the row's index in
// writes_, or -1 for a check.
void HistoryDialog::addRow(const QStringList& cells, int write, const QString& toolTip) {
    const int row = table_->rowCount();
    table_->setRowCount(row + 1);
    for (int column = 0; column < cells.size(); ++column) {
        // One line per cell, whatever a board's name or a host name holds.
        auto* item = new QTableWidgetItem(displayText(cells.at(column)));
        // Stored on every cell, so the lookup works whichever column the selection lists first.
        item->setData(kWriteRole, write);
        if (!toolTip.isEmpty()) {
            item->setToolTip(toolTip);
        }
        // The table takes ownership of the item and deletes it when its rows are cleared.
        table_->setItem(row, column, item);
    }
}

void HistoryDialog::loadMoreNearTheEnd() {
    if (loading_ || !more_) {
        return;
    }
    const QScrollBar* bar = table_->verticalScrollBar();
    // Asks once no more than a screenful remains below: with a maximum of 100 and a page step of
    // 20, a value of 80 loads and 79 does not. A table that does not fill its view has a maximum
    // of 0 and so loads as well.
    if (bar->maximum() - bar->value() <= bar->pageStep()) {
        loadPage();
        updateStatus();
    }
}

// The counts are what has been loaded so far, not the board's total. With three writes and one
// check loaded and more to come, the text is "3 gravações; mais antigas ao rolar. 1 verificação."
void HistoryDialog::updateStatus() {
    const qsizetype shown = writes_.size();
    QString status;
    // A problem replaces the counts, even when earlier pages are still in the table.
    if (!problem_.isEmpty()) {
        status = QStringLiteral("O histórico não pode ser lido: ") + problem_;
    } else if (shown == 0 && checksShown_ > 0) {
        status = checksShown_ == 1 ? QStringLiteral("1 verificação.")
                                   : QStringLiteral("%1 verificações.").arg(checksShown_);
    } else if (shown == 0) {
        status = loading_ ? QStringLiteral("Carregando…")
                          : QStringLiteral("Nenhuma gravação desta placa no histórico.");
    } else {
        status = (shown == 1 ? QStringLiteral("1 gravação")
                             : QStringLiteral("%1 gravações").arg(shown)) +
                 (loading_ ? QStringLiteral("; carregando as mais antigas…")
                  : more_  ? QStringLiteral("; mais antigas ao rolar.")
                           : QStringLiteral("."));
        if (checksShown_ > 0) {
            status += checksShown_ == 1 ? QStringLiteral(" 1 verificação.")
                                        : QStringLiteral(" %1 verificações.").arg(checksShown_);
        }
    }
    // The remarks from here on are added whatever the first part says, a read problem included.
    if (history_.simulatedBoard()) {
        status += QStringLiteral(
            " Placa simulada: estas gravações estão só no histórico de demonstração, "
            "fora do histórico real.");
    }
    if (history_.sendsToServer()) {
        if (waiting_ > 0) {
            status += QStringLiteral(" %1 o servidor.")
                          .arg(counted(waiting_, QStringLiteral("entrada aguarda"),
                                       QStringLiteral("entradas aguardam")));
        }
        if (!history_.unverifiedNotice().isEmpty()) {
            status += QStringLiteral(" O envio ao servidor é sem criptografia verificada.");
        }
    }
    status_->setText(displayText(status));
}

// Gives nothing when no row is selected or the row is a check; otherwise the result is what
// asFoundProfile makes of the write. The restore button's state and its click both rest on this.
std::optional<ConfigProfile> HistoryDialog::selectedAsFound() const {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int write = selected.first()->data(kWriteRole).toInt();
    // Besides the -1 of a check, this catches an index past the end: reload empties writes_ before
    // the table, so for a moment rows can point at writes that are gone.
    if (write < 0 || write >= writes_.size()) {
        return std::nullopt;
    }
    return history::asFoundProfile(writes_.at(write));
}

// Follows the same path from selection to write as selectedAsFound, so the time sent with a
// restore belongs to the same write as its profile. Without a write the time is invalid.
QDateTime HistoryDialog::selectedWriteTime() const {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    const int write = selected.first()->data(kWriteRole).toInt();
    if (write < 0 || write >= writes_.size()) {
        return {};
    }
    return writes_.at(write).record.time;
}

void HistoryDialog::updateButtons() {
    restoreButton_->setEnabled(selectedAsFound().has_value());
    // Depends on the writes loaded, not on the selection; a list holding only checks leaves the
    // button disabled.
    exportButton_->setEnabled(!writes_.isEmpty());
}

void HistoryDialog::exportCsv() {
    const SaveDialog dialog = historyExportDialog(serialNumber_, QDateTime::currentDateTimeUtc(),
                                                  QTimeZone::systemTimeZone());
    // The chooser may answer after the dialog has been closed and deleted. The lambda therefore
    // holds a QPointer, which turns null by then, and reaches the members only through it.
    chooseCsvPath_(this, dialog, [self = QPointer<HistoryDialog>(this)](const QString& chosen) {
        // An empty path means no file was chosen; the status text then stays as it was.
        if (chosen.isEmpty() || !self) {
            return;
        }
        // Read again as it is written: the whole history of the board, however long.
        const QString path = csvPathFor(chosen);
        // The filter names only the board, so rows the user has not scrolled to are exported as
        // well.
        history::HistoryFilter filter;
        filter.serialNumber = self->serialNumber_;
        const QString problem = history::saveHistoryCsv(self->history_, filter, path);
        // Success or failure takes the place of the counts until the next updateStatus writes them
        // again.
        self->status_->setText(
            displayText(!problem.isEmpty() ? QStringLiteral("O CSV não foi gravado: ") + problem
                                           : QStringLiteral("Histórico exportado para ") + path));
    });
}

}  // namespace qlx::ui
